// How deep brackets may nest: as deep as the stack has room for.
//
// Each '(' recurses through the four arithmetic rules, so the depth of brackets decides
// how much stack an evaluation needs; a line holds at most 1047 of them, and
// propagation nests at most eleven evaluations. Where the stack limit allows less than
// that, the front end sets the session's stack floor, and a bracket that would open with its frame
// below it fails with "expression nested too deeply" instead of overflowing the stack.
// The stack grows downwards on every platform tarsk is built for.
#pragma once

#include <cstdint>

namespace tarsk {

// True when there is no bound (a floor of 0), or the calling frame lies above the
// floor, the lowest address at which a bracket may still open.
inline bool roomToNest(std::uintptr_t stackFloor)
{
    return stackFloor == 0 ||
           reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) > stackFloor;
}

} // namespace tarsk
