// Evaluating texts: a typed line, or any text such as a stored formula.
#pragma once

#include "language/textOutput.h"

namespace tarsk {

struct SessionState;

// Evaluates one typed line with a fresh budget of propagation passes. False when memory
// ran out: the line was abandoned where the allocation failed, and what it wrote and
// every assignment it stored by then stay, each stored whole.
bool evaluateInputLine(SessionState& session, const char* line, TextOutput& out, TextOutput& err);

// Evaluates one NUL-terminated text as a statement with a parser of its own; a fatal
// diagnostic ends this evaluation only.
void evaluateLine(SessionState& session, const char* line, TextOutput& out, TextOutput& err);

} // namespace tarsk
