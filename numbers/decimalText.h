// Conversions between doubles and decimal text, the same bytes on every platform.
//
// Most literals and values take the quick conversions of quickDecimal.h. The others take
// std::from_chars and std::to_chars where the standard library has them for double
// (found when the build is configured), otherwise the exact conversions of
// exactDecimal.h. All round correctly and ignore the locale the program has set, so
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
