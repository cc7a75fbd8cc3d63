// How tarsk writes a number: general notation with the stream's precision (16
// significant digits once evaluateLine has set it), as printf's %g would in the "C"
// locale, whatever locale the program has set.
#pragma once

#include "language/textOutput.h"

#include <string_view>

namespace tarsk {

// Writes value on out in general notation with out's precision.
void writeNumber(TextOutput& out, double value);

// Writes text, value as writeNumber does and a line feed: the end of a result line.
void writeNumberLine(TextOutput& out, std::string_view text, double value);

} // namespace tarsk
