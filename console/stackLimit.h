// Room on the stack for the deepest evaluation.
//
// The deepest evaluation a line can cause (1047 nested brackets, or a formula nested as
// deep as a line allows at the deepest pass of propagation) needs a bounded stack:
// measured at 264 KiB in the release build (the least stack limit under which every
// such line evaluates in full) and under 1 MiB under AddressSanitizer. A limit of four
// times that is asked for: when the soft limit of the stack is lower, it is raised as
// far as the hard limit allows; Linux grows the main thread's stack up to the soft
// limit in force when it grows. Then that need, with a margin, is touched at once, as
// far as the limit allows, so that no later shortage of memory can keep the stack from
// growing, and a floor keeps brackets from opening below what was touched
// (language/nesting.h), which the session is given.
#pragma once

#include <cstdint>

namespace tarsk {

// Raises the soft stack limit where needed and possible, touches the stack that the
// deepest evaluation needs, and finds the floor for brackets within it. False, with
// nothing done, when the address space has no room for that stack: the program must
// not start.
bool prepareStack();

// The floor for brackets that prepareStack found: the lowest address at which a bracket
// may still open.
std::uintptr_t bracketFloor();

// Whether the stack below the caller's frame has room for the line editor, which
// needs more than the rest of a session outside its deepest lines.
bool roomForLineEditor();

} // namespace tarsk
