/*
 * Hands out lines from a window, next_ to end_, that lies over the caller's memory or over a chunk
 * buffer. Lines are copied out up to their line feed, and an empty window is refilled on the way,
 * so a line may span chunks. Of an overlong line the start is kept and skipRestOfLine drops the
 * remainder.
 */
#include "language/lineInput.h"

#include <cstring>
#include <utility>

namespace tarsk {

namespace {

constexpr std::size_t readSize = 64 * 1024;

} // namespace

LineInput::LineInput(ChunkSource source)
    : source_(std::move(source)), storage_(new char[readSize])
{
    // The empty window makes the first call of next read a chunk.
    next_ = end_ = storage_.get();
}

// Keeps pointers into data without copying it, so the text must outlive this object.
LineInput::LineInput(std::string_view data) : next_(data.data()), end_(data.data() + data.size())
{
}

// False at end of input or on a failed read; failure_ tells the two apart.
bool LineInput::refill()
{
    if (!source_)
        return false;
    const long got = source_(storage_.get(), readSize, failure_);
    if (got <= 0)
        return false;
    next_ = storage_.get();
    end_ = next_ + got;
    return true;
}

LineInput::Result LineInput::skipRestOfLine()
{
    for (;;) {
        // Input may end before a line feed comes; the line still counts as tooLong then, unless a
        // read failed.
        if (next_ == end_ && !refill())
            return failure_ != 0 ? Result::error : Result::tooLong;
        const void* feed = std::memchr(next_, '\n', static_cast<std::size_t>(end_ - next_));
        if (feed != nullptr) {
            next_ = static_cast<const char*>(feed) + 1;
            return Result::tooLong;
        }
        next_ = end_;
    }
}

LineInput::Result LineInput::next(LineBuffer& buffer)
{
    std::size_t length = 0;
    bool tookAny = false;
    for (;;) {
        if (next_ == end_ && !refill()) {
            buffer[length] = '\0';
            if (failure_ != 0)
                return Result::error;
            // Text without a final line feed is a line too; end means that this call found no
            // bytes at all.
            return tookAny ? Result::line : Result::end;
        }
        const void* feed = std::memchr(next_, '\n', static_cast<std::size_t>(end_ - next_));
        const char* stop = feed != nullptr ? static_cast<const char*>(feed) : end_;
        const auto available = static_cast<std::size_t>(stop - next_);
        tookAny = true;
        // With 1000 characters already held, 47 more fit exactly; of 48, the first 47 are kept and
        // the last is skipped.
        if (length + available > maxLineLength) {
            const std::size_t fits = maxLineLength - length;
            std::memcpy(buffer + length, next_, fits);
            buffer[maxLineLength] = '\0';
            next_ += fits;
            return skipRestOfLine();
        }
        std::memcpy(buffer + length, next_, available);
        length += available;
        if (feed != nullptr) {
            next_ = stop + 1;
            buffer[length] = '\0';
            return Result::line;
        }
        next_ = end_;
    }
}

LineInput::Result fitLine(std::string_view text, LineBuffer& buffer)
{
    const bool tooLong = text.size() > maxLineLength;
    const std::size_t kept = tooLong ? maxLineLength : text.size();
    text.copy(buffer, kept);
    buffer[kept] = '\0';
    return tooLong ? LineInput::Result::tooLong : LineInput::Result::line;
}

} // namespace tarsk
