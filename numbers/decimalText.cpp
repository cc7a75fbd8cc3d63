#include "numbers/decimalText.h"

#ifdef TARSK_PORTABLE_DECIMAL
#include "numbers/exactDecimal.h"
#else
#include <algorithm>
#include <charconv>
#include <cmath>
#endif

namespace tarsk {

#ifdef TARSK_PORTABLE_DECIMAL

double readDecimal(const char* first, const char* last)
{
    return readDecimalExactly(first, last);
}

char* writeDecimal(char* first, double value, int precision)
{
    return writeDecimalExactly(first, value, precision);
}

#else

double readDecimal(const char* first, const char* last)
{
    double result = 0.0;
    const auto converted = std::from_chars(first, last, result);
    if (converted.ec == std::errc::result_out_of_range) {
        // from_chars leaves the result alone on a range error; tell the two cases apart
        // by the exponent's sign (a literal carries no sign of its own).
        const char* mark = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny = mark != last && mark + 1 != last && mark[1] == '-';
        result = tiny ? 0.0 : HUGE_VAL;
    }
    return result;
}

char* writeDecimal(char* first, double value, int precision)
{
    return std::to_chars(first, first + decimalRoom, value, std::chars_format::general, precision)
        .ptr;
}

#endif

} // namespace tarsk
