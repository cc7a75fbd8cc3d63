/*
 * Slow paths of the streams: a full area gets room through the virtual overflow, and after one
 * failure neither overflow nor sync runs again.
 */
#include "language/textOutput.h"

namespace tarsk {

void TextOutput::flush()
{
    if (!failed_ && !sync())
        failed_ = true;
}

bool TextOutput::makeRoom()
{
    if (!failed_ && !overflow())
        failed_ = true;
    return !failed_;
}

void TextOutput::writeInParts(const char* text, std::size_t size)
{
    while (size > 0) {
        // A 300-byte write to a new string stream copies 256 bytes, grows, then copies 44.
        if (next_ == end_ && !makeRoom())
            return;
        const std::size_t room = static_cast<std::size_t>(end_ - next_);
        const std::size_t part = size < room ? size : room;
        std::memcpy(next_, text, part);
        next_ += part;
        text += part;
        size -= part;
    }
}

void StringOutput::clear() noexcept
{
    setArea(storage_.data(), storage_.data(), storage_.data() + storage_.size());
}

bool StringOutput::overflow()
{
    // Read before the resize, which may move the text and leave the area's pointers dangling.
    const std::size_t written = size();
    storage_.resize(storage_.size() < 128 ? 256 : 2 * storage_.size());
    char* begin = storage_.data();
    setArea(begin, begin + written, begin + storage_.size());
    return true;
}

} // namespace tarsk
