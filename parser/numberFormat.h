// How tarsk writes a number: general notation with the stream's precision (16
// significant digits once evaluateLine has set it), as printf's %g would, but without
// going through the stream's locale.
#pragma once

#include <ostream>

namespace tarsk {

// Writes value on out in general notation with out's precision.
void writeNumber(std::ostream& out, double value);

} // namespace tarsk
