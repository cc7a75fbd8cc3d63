#include "parser/numberFormat.h"

#include <charconv>

namespace tarsk {

void writeNumber(std::ostream& out, double value)
{
    // Room for a sign, 17 digits, a point, and an exponent of up to "e-308".
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                       static_cast<int>(out.precision()));
    out.write(text, written.ptr - text);
}

} // namespace tarsk
