// Reading standard input one line at a time.
//
// A line is the text up to a line feed, which is consumed but not kept; a last line
// without one counts too. Lines hold at most maxLineLength characters: a longer line is
// reported as such and skipped up to and including its line feed. Before every read
// that may block, the output stream is flushed, so whoever waits on tarsk has seen
// everything it wrote (while input keeps tarsk busy, console/timedFlush.h bounds how
// long output waits). A non-blocking descriptor is waited on with poll: running out of
// input for now is not an error.
#pragma once

#include "parser/textOutput.h"

#include <cstddef>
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

    // Reads from a file descriptor, flushing flushBeforeWait before each read.
    LineInput(int fd, TextOutput& flushBeforeWait);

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

    int fd_ = -1;
    TextOutput* flushBeforeWait_ = nullptr;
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
