// How tarsk writes a number: general notation with the stream's precision (16
// significant digits once evaluateLine has set it), as printf's %g would, but without
// going through the stream's locale.
#pragma once

#include <ostream>
#include <string_view>

namespace tarsk {

// Writes value on out in general notation with out's precision.
void writeNumber(std::ostream& out, double value);

// Writes text, value as writeNumber does and a line feed, in one write: a result line
// ends most lines of a script, and each write of a stream costs its checks again.
void writeNumberLine(std::ostream& out, std::string_view text, double value);

} // namespace tarsk
