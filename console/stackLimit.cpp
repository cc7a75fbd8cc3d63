#include "console/stackLimit.h"

#include "parser/nesting.h"

#include <cstddef>
#include <pthread.h>
#include <sys/resource.h>

namespace tarsk {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TARSK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARSK_ADDRESS_SANITIZER 1
#endif
#endif

// The stack the deepest evaluation needs, and what must stay free below the frame of
// the last bracket that opens: the rules under it, a diagnostic and the unwinding of
// its exception, a new variable, a signal handler. Frames under AddressSanitizer are
// about four times as large.
#ifdef TARSK_ADDRESS_SANITIZER
constexpr rlim_t deepestEvaluation = 4 * 1024 * 1024;
constexpr std::size_t belowLastBracket = 48 * 1024;
#else
constexpr rlim_t deepestEvaluation = 1024 * 1024;
constexpr std::size_t belowLastBracket = 24 * 1024;
#endif

void raiseSoftLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= deepestEvaluation)
        return;
    const bool hardAllows = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= deepestEvaluation;
    limit.rlim_cur = hardAllows ? deepestEvaluation : limit.rlim_max;
    setrlimit(RLIMIT_STACK, &limit);
}

// The lowest address of this thread's stack as far as the limit lets it grow. For the
// main thread the C library finds the top in /proc/self/maps and takes the size from
// the soft limit in force now.
bool stackBottom(std::uintptr_t& bottom)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return false;
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool found = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    bottom = reinterpret_cast<std::uintptr_t>(lowest);
    return found;
}

} // namespace

void prepareStack()
{
    raiseSoftLimit();
    std::uintptr_t bottom = 0;
    if (stackBottom(bottom))
        stackFloor = bottom + belowLastBracket;
}

} // namespace tarsk
