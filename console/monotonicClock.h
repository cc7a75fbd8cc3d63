// Milliseconds of the coarse monotonic clock, for deadlines of a few tens of them.
#pragma once

#include <cstdint>
#include <ctime>

namespace tarsk {

// The coarse clock is read through the vDSO without a system call, in about ten
// nanoseconds (bench/microbench.cpp); its resolution of a few milliseconds is ample for
// the timed flush.
inline std::int64_t millisecondsNow() noexcept
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace tarsk
