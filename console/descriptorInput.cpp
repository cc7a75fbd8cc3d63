#include "console/descriptorInput.h"

#include "console/nonBlocking.h"

#include <cerrno>
#include <unistd.h>

namespace tarsk {

LineInput::ChunkSource descriptorChunks(int fd, TextOutput& flushBeforeWait)
{
    // A pipe's writer that is gone polls as hung up too, at its plain end of input.
    const bool terminal = ::isatty(fd) != 0;
    return [fd, terminal, &flushBeforeWait](char* buffer, std::size_t size, int& failure) -> long {
        flushBeforeWait.flush();
        for (;;) {
            const ssize_t got = ::read(fd, buffer, size);
            if (got == 0 && terminal && hungUp(fd)) {
                failure = EIO;
                return -1;
            }
            if (got >= 0)
                return got;
            if (wouldBlock(errno))
                waitUntilReady(fd, POLLIN);
            else if (errno != EINTR) {
                failure = errno;
                return -1;
            }
        }
    };
}

} // namespace tarsk
