// The output text streams that the rules write results, listings and diagnostics on.
//
// A stream collects bytes in a put area that the concrete stream provides. When the
// area is full, the stream's overflow makes room: a file writes the area out
// (the console's file output), a string grows. flush hands on whatever the area holds. Unlike
// the standard streams these set up no locale, which a start of the program would pay
// for although nothing here uses one: numbers are written in the "C" locale's notation
// whatever the program's locale (language/numberFormat.h).
//
// A stream that could not take its text is failed from then on: it drops what is
// written, and converts to false. Writes cost a comparison and a copy, so a rule may
// write in as many pieces as reads well.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tarsk {

class TextOutput {
public:
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    void write(const char* text, std::size_t size)
    {
        if (size > static_cast<std::size_t>(end_ - next_)) {
            writeInParts(text, size);
            return;
        }
        // An empty text may come without a pointer (an empty string_view's), which
        // memcpy must not be given even for no bytes.
        if (size != 0)
            std::memcpy(next_, text, size);
        next_ += size;
    }

    TextOutput& operator<<(std::string_view text)
    {
        write(text.data(), text.size());
        return *this;
    }

    TextOutput& operator<<(char c)
    {
        if (next_ != end_ || makeRoom())
            *next_++ = c;
        return *this;
    }

    // Hands on what the stream holds; a failure fails the stream.
    void flush();

    // False once the stream failed to take its text.
    explicit operator bool() const noexcept { return !failed_; }

    // Significant digits of the numbers written on the stream.
    int precision() const noexcept { return precision_; }
    void precision(int digits) noexcept { precision_ = digits; }

    // Whether the text shows on a terminal; diagnostics then write the control bytes of
    // their excerpts in caret notation and end them after a whole UTF-8 character
    // (language/diagnostics.cpp).
    bool showsOnTerminal() const noexcept { return terminal_; }
    void setShowsOnTerminal() noexcept { terminal_ = true; }

protected:
    TextOutput() = default;
    virtual ~TextOutput() = default;

    // Makes [begin, end) the put area, its bytes up to next already written.
    void setArea(char* begin, char* next, char* end) noexcept
    {
        begin_ = begin;
        next_ = next;
        end_ = end;
    }

    // What the area holds.
    std::string_view pending() const noexcept
    {
        return {begin_, static_cast<std::size_t>(next_ - begin_)};
    }

private:
    // Makes room in the area for at least one more byte (with setArea); false when the
    // stream cannot take more.
    virtual bool overflow() = 0;

    // Hands on what the area holds; false when that failed.
    virtual bool sync() = 0;

    bool makeRoom();
    void writeInParts(const char* text, std::size_t size);

    // An empty area until the concrete stream sets one, never a null pointer.
    char none_ = 0;
    char* begin_ = &none_;
    char* next_ = &none_;
    char* end_ = &none_;
    bool failed_ = false;
    bool terminal_ = false;
    int precision_ = 6;
};

// A stream that keeps all it is given in memory, for the page and the tests; growing it
// may throw std::bad_alloc.
class StringOutput : public TextOutput {
public:
    StringOutput() = default;

    std::string_view view() const noexcept { return pending(); }
    std::string str() const { return std::string(pending()); }
    std::size_t size() const noexcept { return pending().size(); }

    // Forgets what was written.
    void clear() noexcept;

private:
    bool overflow() override;
    bool sync() override { return true; }

    // The written text, then room for more.
    std::string storage_;
};

} // namespace tarsk
