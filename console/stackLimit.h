// Room on the stack for the deepest evaluation.
//
// The deepest evaluation a line can cause (1047 nested brackets, or a formula nested as
// deep as a line allows at the deepest pass of propagation) needs a bounded stack:
// measured at under 256 KiB in the release build and under 1 MiB under
// AddressSanitizer, and asked for here with a margin of four. When the soft limit of
// the stack is lower, it is raised as far as the hard limit allows; Linux grows the
// main thread's stack up to the soft limit in force when it grows. Whatever is left
// short, a floor keeps brackets from opening too deep (language/nesting.h).
#pragma once

namespace tarsk {

// Raises the soft stack limit where needed and possible, and sets the floor for
// brackets from the stack the program then has.
void prepareStack();

} // namespace tarsk
