// Bounds on what the environment may ask of readline before the first line.
//
// readline reads its init file (INPUTRC, else ~/.inputrc, else /etc/inputrc) and each
// file it includes with $include, without a bound: a file that includes itself made it
// recurse until the stack overflowed, and a named pipe made it wait for ever. At a
// terminal that reports no size, it takes the window's size from COLUMNS and LINES, and
// allocates and draws in proportion: 10^8 took 527 MB, 10^9 spun for ever and 2^31-1
// overflowed. So before readline starts, an init file that includes files more than a
// few levels deep, more than a few dozen files or anything but files is left out
// (INPUTRC=/dev/null for tarsk alone), after a notice on standard error, and sizes
// beyond any that a terminal can report are dropped; once readline started, the size
// it found is kept within the same bound whatever its source (the terminal's
// description too).
#pragma once

namespace tarsk {

// Before rl_initialize. Throws std::bad_alloc without the memory to read the files.
void boundEditorEnvironment();

// After rl_initialize, and after readline found the window's size again.
void boundScreenSize() noexcept;

} // namespace tarsk
