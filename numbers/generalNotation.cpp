#include "numbers/generalNotation.h"

#include <algorithm>
#include <cstdlib>

namespace tarsk {

char* writeGeneral(char* out, const char* digits, int count, int exponent, int precision)
{
    if (exponent < -4 || exponent >= precision) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude >= 100)
            *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
        return out;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    // The whole part: its digits, then zeros where the digits end before the point.
    const int whole = std::min(count, exponent + 1);
    out = std::copy(digits, digits + whole, out);
    out = std::fill_n(out, exponent + 1 - whole, '0');
    if (count > exponent + 1) {
        *out++ = '.';
        out = std::copy(digits + exponent + 1, digits + count, out);
    }
    return out;
}

} // namespace tarsk
