// Reading and writing descriptors that were left non-blocking.
//
// Standard input or output may come non-blocking from whoever started tarsk: a read with
// nothing to read yet, or a write to a full pipe, then fails with EAGAIN instead of
// waiting. Running out of input or room for now is not an error, so the readers and the
// writer wait with poll until the descriptor is ready, as a blocking one would have. An
// error that poll itself meets shows again in the next read or write.
#pragma once

#include <cerrno>
#include <poll.h>

namespace tarsk {

// Whether a failed read or write failed only because the descriptor would have blocked.
inline bool wouldBlock(int error) noexcept
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until fd is ready for events: POLLIN or POLLOUT.
inline void waitUntilReady(int fd, short events) noexcept
{
    pollfd descriptor{fd, events, 0};
    ::poll(&descriptor, 1, -1);
}

// Whether the other side of fd hung up: a terminal whose connection went away reads as
// empty, as at the end of input, but polls as hung up. A read of it is then a failed
// read (EIO), not the end of input.
inline bool hungUp(int fd) noexcept
{
    pollfd descriptor{fd, POLLIN, 0};
    return ::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & POLLHUP) != 0;
}

} // namespace tarsk
