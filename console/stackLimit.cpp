#include "console/stackLimit.h"

#include "language/nesting.h"

#include <cstddef>
#include <cstring>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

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

// The lowest address the main thread's stack may grow to under the soft limit in
// force. The kernel counts the limit from the top of the stack, where it put the
// program's file name, above the environment and the arguments. (Asking the C library
// for the thread's stack reads /proc/self/maps and costs some 150 KiB of peak memory.)
bool stackBottom(std::uintptr_t& bottom)
{
    rlimit limit{};
    const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || name == nullptr)
        return false;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t end =
        reinterpret_cast<std::uintptr_t>(name) + std::strlen(name) + 1 + sizeof(void*);
    const std::uintptr_t top = (end + page - 1) / page * page;
    if (limit.rlim_cur >= top)
        return false;
    bottom = top - limit.rlim_cur;
    return true;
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
