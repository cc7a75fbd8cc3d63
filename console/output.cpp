#include "console/output.h"

#include "console/nonBlocking.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace tarsk {

namespace {

constexpr std::size_t bufferSize = 64 * 1024;

// Milliseconds of the coarse monotonic clock, read through the vDSO without a system
// call, in about ten nanoseconds (timedFlushCheck in bench/microbench.cpp); its
// resolution of a few milliseconds is ample for the timed flush.
std::int64_t millisecondsNow() noexcept
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

FileOutput::FileOutput(int fd) : fd_(fd), buffer_(new char[bufferSize])
{
    setArea(buffer_.get(), buffer_.get(), buffer_.get());
}

void FileOutput::open() noexcept
{
    pendingSince_ = millisecondsNow();
    setArea(buffer_.get(), buffer_.get(), buffer_.get() + bufferSize);
}

bool FileOutput::holdsOutputOlderThan(std::int64_t maxAge) const noexcept
{
    return !pending().empty() && millisecondsNow() - pendingSince_ >= maxAge;
}

bool FileOutput::sync()
{
    const std::string_view text = pending();
    const char* next = text.data();
    const char* const end = next + text.size();
    while (failure_ == 0 && next < end) {
        const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(end - next));
        if (written >= 0)
            next += written;
        else if (wouldBlock(errno))
            waitUntilReady(fd_, POLLOUT);
        else if (errno != EINTR)
            failure_ = errno;
    }
    // After a failure nothing more is kept: the program is about to stop.
    setArea(buffer_.get(), buffer_.get(), buffer_.get());
    return failure_ == 0;
}

bool FileOutput::overflow()
{
    if (!pending().empty() && !sync())
        return false;
    open();
    return true;
}

} // namespace tarsk
