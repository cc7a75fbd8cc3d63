// Splitting input into lines.
//
// A line is the text up to a line feed, which is consumed but not kept; a last line
// without one counts too. Lines hold at most maxLineLength characters: a longer line is
// reported as such and skipped up to and including its line feed. The text comes from
// memory or, in chunks, from a source that the front end supplies (the console's reads
// standard input).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace tarsk {

// The longest line that is evaluated, in characters.
constexpr std::size_t maxLineLength = 1047;

// Room for the longest line and its terminating NUL.
using LineBuffer = char[maxLineLength + 1];

class LineInput {
public:
    enum class Result { line, tooLong, end, error };

    // Fills buffer with up to size bytes and returns how many: 0 at the end of input,
    // -1 after a failed read, with the errno in failure.
    using ChunkSource = std::function<long(char* buffer, std::size_t size, int& failure)>;

    // Reads chunks from source.
    explicit LineInput(ChunkSource source);

    // Reads from data held in memory.
    explicit LineInput(std::string_view data);

    // The next line into buffer, NUL-terminated. For tooLong the buffer holds the
    // line's first maxLineLength characters and the rest of that line is skipped.
    Result next(LineBuffer& buffer);

    // The errno of a failed read, or 0.
    int failure() const { return failure_; }

private:
    bool refill();
    Result skipRestOfLine();

    ChunkSource source_;
    int failure_ = 0;
    // Left unfilled, as a read fills it: a start touches only the pages a read does.
    std::unique_ptr<char[]> storage_;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
};

// The same length rule for a line that was read whole by other means (the line editor):
// line with the text in buffer, or tooLong with its first maxLineLength characters.
LineInput::Result fitLine(std::string_view text, LineBuffer& buffer);

} // namespace tarsk
