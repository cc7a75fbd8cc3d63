// Evaluating texts: a typed line, or any text such as a stored formula.
#pragma once

#include "language/textOutput.h"

#include <string>

namespace tarsk {

struct SessionState;

// Evaluates one typed line with a fresh budget of propagation passes. False when memory
// ran out: the line was abandoned where the allocation failed, and what it wrote and
// every assignment it stored by then stay, each stored whole.
bool evaluateInputLine(SessionState& session, const char* line, TextOutput& out, TextOutput& err);

// Evaluates one NUL-terminated text as a statement with a parser of its own; a fatal
// diagnostic ends this evaluation only. variable names the variable whose stored
// formula the text is, null for the typed line.
void evaluateLine(SessionState& session, const char* line, TextOutput& out, TextOutput& err,
                  const std::string* variable = nullptr);

} // namespace tarsk
