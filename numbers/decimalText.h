// Conversions between doubles and decimal text, the same bytes on every platform.
//
// Where the standard library converts doubles with std::from_chars and std::to_chars
// (found when the build is configured), they are used; otherwise the exact conversions
// of exactDecimal.h. Both round correctly and ignore the locale the program has set, so
// the decimal point is always a full stop.
#pragma once

namespace tarsk {

// The double nearest to the decimal text [first, last), which holds digits, at most one
// '.', and an optional exponent: a value beyond the double range gives +infinity, one
// too small for the smallest subnormal gives 0.
double readDecimal(const char* first, const char* last);

// Room that writeDecimal needs: a sign, 17 digits, a point and an exponent "e-308".
constexpr int decimalRoom = 32;

// Writes value at first in general notation with precision significant digits, as
// printf's "%.*g" does in the "C" locale, and returns the end of what it wrote; first
// has room for decimalRoom characters.
char* writeDecimal(char* first, double value, int precision);

} // namespace tarsk
