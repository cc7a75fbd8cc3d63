// A whole run of a program at a pseudo-terminal, as a person at a terminal starts it:
// one line typed, its result awaited, then the end of input.
#pragma once

#include "bench/measure.h"

#include <string>
#include <vector>

namespace tarsk::bench {

// Starts command (looked up on PATH) at a new pseudo-terminal of 80 by 24 in a fixed
// environment (TERM=xterm, no init file, no home), types line and Return, waits for
// result and a line end in the output and for the line editor to read keys again, types
// Ctrl-D and waits for the program to end.
// The wall time runs from the start to the end of the program; a run that has not
// ended within five seconds is killed and counts as failed.
Cost runAtTerminal(const std::vector<std::string>& command, const std::string& line,
                   const std::string& result);

} // namespace tarsk::bench
