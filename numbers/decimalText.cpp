#include "numbers/decimalText.h"

#include "numbers/quickDecimal.h"

#ifdef TARSK_PORTABLE_DECIMAL
#include "numbers/exactDecimal.h"
#else
#include <algorithm>
#include <charconv>
#include <cmath>
#endif

namespace tarsk {

namespace {

#ifdef TARSK_PORTABLE_DECIMAL

double readOtherwise(const char* first, const char* last)
{
    return readDecimalExactly(first, last);
}

char* writeOtherwise(char* first, double value, int precision)
{
    return writeDecimalExactly(first, value, precision);
}

#else

double readOtherwise(const char* first, const char* last)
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

char* writeOtherwise(char* first, double value, int precision)
{
    return std::to_chars(first, first + decimalRoom, value, std::chars_format::general, precision)
        .ptr;
}

#endif

} // namespace

// Not inlined: the grammar's recursive rules call it, and its frame would widen theirs,
// which the depth of brackets multiplies.
[[gnu::noinline]] double readDecimal(const char* first, const char* last)
{
    double value = 0.0;
    return readDecimalQuickly(first, last, value) ? value : readOtherwise(first, last);
}

char* writeDecimal(char* first, double value, int precision)
{
    char* const end = writeDecimalQuickly(first, value, precision);
    return end != nullptr ? end : writeOtherwise(first, value, precision);
}

} // namespace tarsk
