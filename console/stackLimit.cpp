#include "console/stackLimit.h"

#include <alloca.h>
#include <cstddef>
#include <cstdlib>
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

// The stack limit asked for, with a margin of four over what the deepest evaluation
// needs; the stack touched at start, that need with a margin; and what must stay free
// below the frame of the last bracket that opens: the rules under it, a diagnostic and
// the unwinding of its exception, a new variable, a signal handler. Frames under
// AddressSanitizer are about four times as large.
// What the line editor needs below the session's frame: reading the terminal's
// description takes it some 110 KiB (it crashed under hard limits of 104 KiB and less,
// and ran under 112 KiB), asked for here with a margin.
#ifdef TARSK_ADDRESS_SANITIZER
constexpr std::size_t lineEditorNeed = 768 * 1024;
#else
constexpr std::size_t lineEditorNeed = 192 * 1024;
#endif

// s390x's frames are about four times as large too, each with its register save area
// of 160 bytes: the deepest line needs 778 KiB there, against 230 KiB on x86-64, 246 KiB
// on arm64, 213 KiB on i386, 147 KiB on armhf and 158 KiB on armel. Those of ppc64el,
// mips64el, mipsel and riscv64 are up to twice as large: 332, 400, 299 and 368 KiB.
#ifdef __s390x__
constexpr std::size_t machineScale = 4;
#elif defined(__powerpc64__) || defined(__mips__) || defined(__riscv)
constexpr std::size_t machineScale = 2;
#else
constexpr std::size_t machineScale = 1;
#endif
#ifdef TARSK_ADDRESS_SANITIZER
constexpr rlim_t deepestEvaluation = machineScale * 4 * 1024 * 1024;
constexpr std::size_t touchedAtStart = machineScale * 1536 * 1024;
constexpr std::size_t belowLastBracket = machineScale * 48 * 1024;
#else
constexpr rlim_t deepestEvaluation = machineScale * 1024 * 1024;
constexpr std::size_t touchedAtStart = machineScale * 384 * 1024;
constexpr std::size_t belowLastBracket = machineScale * 24 * 1024;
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
    // The stack grows by whole pages: a page that reaches below the limit is refused.
    bottom = (top - limit.rlim_cur + page - 1) / page * page;
    return true;
}

// The lowest address the stack may grow to, once prepareStack found a limit; else 0.
std::uintptr_t limitedBottom = 0;

// The lowest address at which a bracket may still open, once prepareStack found it.
std::uintptr_t floorForBrackets = 0;

// Extends the stack from just below the caller's frame down to bottom now: a write to
// its lowest page makes the kernel grow the stack's mapping over the whole area at once,
// counted against the limits of the stack and of the address space then, and never
// shrunk. The pages in between come as they are used, like any page of the stack;
// writing each of them at start cost a one-line run a tenth of its time. The lowest
// address written to.
[[gnu::noinline]] std::uintptr_t touchStackDownTo(std::uintptr_t bottom)
{
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // Room for this frame and the alignment of the area.
    constexpr std::uintptr_t slack = 1024;
    if (here < bottom + 2 * slack)
        return here;
    const std::size_t size = here - slack - bottom;
    auto* area = static_cast<volatile char*>(alloca(size));
    area[0] = 0;
    return reinterpret_cast<std::uintptr_t>(area);
}

} // namespace

// The stack the deepest evaluation needs is touched at start, while memory can still be
// had: once the heap has used up a limit of the address space, the stack could no
// longer grow, and a deep line would end the program. Brackets open only within it.
bool prepareStack()
{
    // Whether a start is worth trying, before anything is allocated or touched. The C++
    // runtime sets memory aside for exceptions as the program loads; when even that
    // failed, no later failure could be thrown, and the runtime would abort. Under a
    // limit of the address space with no room left for the stack, touching it would
    // crash. Room for that stack means neither can happen (the runtime's reserve is a
    // fraction of it); the allocator finds it out without harm. The stack may have to
    // grow past what the frame's address suggests by a few pages, so the room asked for
    // is more than is touched. Buffers that find no room after it fail as any later
    // allocation does. The volatile keeps the compiler from dropping the pair of calls
    // (clang does).
    void* volatile room = std::malloc(touchedAtStart + 64 * 1024);
    std::free(room);
    if (room == nullptr)
        return false;
    raiseSoftLimit();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    std::uintptr_t bottom = here - touchedAtStart;
    std::uintptr_t limited = 0;
    if (stackBottom(limited)) {
        limitedBottom = limited;
        if (limited > bottom)
            bottom = limited;
    }
    floorForBrackets = touchStackDownTo(bottom) + belowLastBracket;
    return true;
}

std::uintptr_t bracketFloor()
{
    return floorForBrackets;
}

bool roomForLineEditor()
{
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return limitedBottom == 0 || (here > limitedBottom && here - limitedBottom >= lineEditorNeed);
}

} // namespace tarsk
