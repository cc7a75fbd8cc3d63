#include "console/descriptorInput.h"

#include "console/nonBlocking.h"

#include <cerrno>
#include <unistd.h>

namespace tarsk {

LineInput::ChunkSource descriptorChunks(int fd, TextOutput& flushBeforeWait)
{
    return [fd, &flushBeforeWait](char* buffer, std::size_t size, int& failure) -> long {
        flushBeforeWait.flush();
        for (;;) {
            const ssize_t got = ::read(fd, buffer, size);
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
