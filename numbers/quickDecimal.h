// Quick conversions between doubles and decimal text for the numbers most lines hold:
// literals of up to 19 significant digits (more where the rest cannot change the
// double) worth 10^-27 to 10^55 a unit, and values written with up to 17 digits from
// 1e-12 to about 1e38. They work in whole numbers of 64 and 128 bits (a literal's digits
// times a power of five of 128 bits from a table) and round correctly, ties to even;
// where one cannot decide, it says so, and the caller converts some other way. Where
// the compiler has no 128-bit integers, only the literals that one operation on doubles
// rounds are read quickly, and nothing is written.
#pragma once

namespace tarsk {

// Stores at value the double nearest to the decimal text [first, last), which holds
// digits, at most one '.' and an optional exponent, and returns true; false, with value
// left alone, where the literal is beyond these means.
bool readDecimalQuickly(const char* first, const char* last, double& value);

// As readDecimalQuickly for a literal without an exponent, read in the pass that finds
// its end: digits with at most one '.' among or after them, from first up to a byte
// that is neither (a NUL will do). Returns the end of the literal; nullptr, with value
// left alone, where the literal has no digit, goes on with an exponent mark, or is
// beyond these means.
const char* readLiteralQuickly(const char* first, double& value);

// Writes value at first as printf's "%.*g" does in the "C" locale, with precision (1 to
// 17) significant digits, and returns the end of what it wrote; nullptr, with nothing
// written, for zero, infinities, NaNs and values beyond these means.
char* writeDecimalQuickly(char* first, double value, int precision);

} // namespace tarsk
