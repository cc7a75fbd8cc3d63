#include "language/decimalText.h"

#ifdef TARSK_PORTABLE_DECIMAL
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#else
#include <algorithm>
#include <charconv>
#include <cmath>
#endif

namespace tarsk {

#ifdef TARSK_PORTABLE_DECIMAL

namespace {

// The longest literal the grammar accepts, with room for its NUL.
constexpr int literalRoom = 64;

// Runs convert with the "C" locale as this thread's locale, then restores the locale that
// was in use. newlocale hands out a static object for "C"; should it fail all the same,
// the program's locale stays, which leaves LC_NUMERIC at "C" unless someone set it.
template <class Convert>
auto inCLocale(Convert convert)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0))
        return convert();
    const locale_t previous = uselocale(cLocale);
    auto result = convert();
    uselocale(previous);
    return result;
}

} // namespace

double readDecimal(const char* first, const char* last)
{
    // strtod needs a terminated text; a literal is short, which the caller has checked.
    char text[literalRoom];
    const auto length = static_cast<std::size_t>(last - first);
    const std::size_t kept = length < literalRoom - 1 ? length : literalRoom - 1;
    std::memcpy(text, first, kept);
    text[kept] = '\0';
    // Beyond the range strtod gives HUGE_VAL, +infinity; below it 0.
    return inCLocale([&text] { return std::strtod(text, nullptr); });
}

char* writeDecimal(char* first, double value, int precision)
{
    const int written = inCLocale(
        [=] { return std::snprintf(first, decimalRoom, "%.*g", precision, value); });
    return first + (written < 0 ? 0 : written < decimalRoom ? written : decimalRoom - 1);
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
