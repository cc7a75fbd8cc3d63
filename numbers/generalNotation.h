// The layout of printf's "%.*g" in the "C" locale, for digits already rounded: the
// conversions that find a double's digits share it.
#pragma once

namespace tarsk {

// Writes count significant digits, the first worth 10^exponent, as "%.*g" does with
// precision digits: scientific notation for an exponent below -4 or from precision on.
// Returns the end of what it wrote.
char* writeGeneral(char* out, const char* digits, int count, int exponent, int precision);

} // namespace tarsk
