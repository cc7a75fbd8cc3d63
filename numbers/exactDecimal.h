// Conversions between doubles and decimal text by exact integer arithmetic, for standard
// libraries without std::from_chars and std::to_chars for double. Both round correctly,
// ties to even, and need nothing of the C library: no locale, no long double (which some
// targets only emulate, at a large cost in code).
//
// A double m·2^q and a decimal text d·10^e are compared, or a double's digits found, as
// whole numbers of up to 2,624 bits on the stack (natural.h). Of a longer literal the
// first 769 significant digits are compared and the rest only for whether one of them is
// not 0, which decides as all of them would: time linear in its length, room fixed.
#pragma once

namespace tarsk {

// The double nearest to the decimal text [first, last) of any length, which holds
// digits, at most one '.', and an optional exponent ('e' or 'E', a sign, digits):
// +infinity beyond the largest double, 0 below half the smallest subnormal.
double readDecimalExactly(const char* first, const char* last);

// Writes value at first as printf's "%.*g" does in the "C" locale, with precision
// significant digits (taken as 1 to 17), and returns the end of what it wrote: at most
// 24 characters ("inf" and "nan" with their signs for the others).
char* writeDecimalExactly(char* first, double value, int precision);

} // namespace tarsk
