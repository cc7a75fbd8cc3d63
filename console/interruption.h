// Ctrl-C while a line is being evaluated.
//
// At a terminal with the line editor, SIGINT only sets interruptRequested, which the
// console's hook hands to the engine (language/frontEndHook.h). Propagation looks at it
// before each formula it would evaluate and stops there, so a long computation ends
// early with every variable as a spent budget leaves it: stored, consistent, some
// readers not yet evaluated again. The session then writes the notice and the line
// editor throws away what was typed ahead. Elsewhere SIGINT keeps its default action and
// nothing sets the flag.
#pragma once

#include <csignal>

namespace tarsk {

// Set by the SIGINT handler; cleared by the line editor when it waits for a new line.
inline volatile std::sig_atomic_t interruptRequested = 0;

} // namespace tarsk
