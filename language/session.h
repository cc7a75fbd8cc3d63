// The session loop of both front ends: the banner, then every line of input evaluated in
// turn, a line over the limit reported and a line that ran out of memory abandoned.
#pragma once

#include "language/lineInput.h"
#include "language/textOutput.h"

#include <functional>

namespace tarsk {

// How a session ended: at the end of input, or on a failed read or write. At the end of
// input after one or more lines were abandoned for want of memory: linesAbandoned.
enum class SessionEnd { endOfInput, readFailed, writeFailed, linesAbandoned };

// Writes the banner, then evaluates every line of input, each line's output followed by
// an empty line, until input ends or reading or writing fails.
SessionEnd runSession(LineInput& input, TextOutput& out);

// Where the session takes its lines from: fills the buffer as LineInput::next does.
using LineSource = std::function<LineInput::Result(LineBuffer&)>;

// The same session over any source of lines, such as the line editor at a terminal.
SessionEnd runSession(const LineSource& nextLine, TextOutput& out);

} // namespace tarsk
