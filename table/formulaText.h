// The text of a stored formula, shared and never changed.
//
// Propagation takes a snapshot of the formulas it is about to evaluate again, and an
// evaluated formula is stored again with the very same text. Holding the text in one
// counted block makes both of these cost a count instead of a copy of up to 1047
// characters. The count, the length and the characters share one allocation, which keeps
// a large table as small as one holding strings. tarsk has one thread, so the count is a
// plain integer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarsk {

class FormulaText {
public:
    // The empty text, which allocates nothing.
    FormulaText() noexcept = default;

    // A copy of text; as with strings, a literal or a string converts.
    FormulaText(std::string_view text);
    FormulaText(const char* text) : FormulaText(std::string_view(text)) {}
    FormulaText(const std::string& text) : FormulaText(std::string_view(text)) {}

    // Copies share the text.
    FormulaText(const FormulaText& other) noexcept;
    FormulaText(FormulaText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    FormulaText& operator=(const FormulaText& other) noexcept;
    FormulaText& operator=(FormulaText&& other) noexcept;
    ~FormulaText();

    // The NUL-terminated text; valid while this or another copy lives.
    const char* c_str() const noexcept { return block_ != nullptr ? textOf(block_) : ""; }
    std::size_t size() const noexcept { return block_ != nullptr ? block_->size : 0; }
    bool empty() const noexcept { return block_ == nullptr; }
    std::string_view view() const noexcept { return {c_str(), size()}; }
    operator std::string_view() const noexcept { return view(); }

    friend bool operator==(const FormulaText& a, std::string_view b) noexcept
    {
        return a.view() == b;
    }

private:
    // The head of the allocation; the characters and their NUL follow it. A line holds
    // at most 1047 characters and at most a dozen passes hold a snapshot at one time, so
    // 16 bits are ample for both numbers, and a formula of up to 19 characters takes the
    // allocator's smallest block. A count that reaches its largest value stays there:
    // that text is never freed, rather than freed while it is shared.
    struct Block {
        std::uint16_t count;
        std::uint16_t size;
    };

    static const char* textOf(const Block* block) noexcept
    {
        return reinterpret_cast<const char*>(block + 1);
    }

    static void share(Block* block) noexcept;
    void release() noexcept;

    Block* block_ = nullptr;
};

} // namespace tarsk
