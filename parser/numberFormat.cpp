#include "parser/numberFormat.h"

#include <charconv>
#include <cstring>

namespace tarsk {

namespace {

// Room for a sign, 17 digits, a point, and an exponent of up to "e-308".
constexpr std::size_t numberRoom = 32;

char* formatNumber(char* first, std::ostream& out, double value)
{
    return std::to_chars(first, first + numberRoom, value, std::chars_format::general,
                         static_cast<int>(out.precision()))
        .ptr;
}

} // namespace

void writeNumber(std::ostream& out, double value)
{
    char text[numberRoom];
    out.write(text, formatNumber(text, out, value) - text);
}

void writeNumberLine(std::ostream& out, std::string_view text, double value)
{
    // The callers' texts are short constants; a longer one goes ahead on its own.
    constexpr std::size_t textRoom = 16;
    char line[textRoom + numberRoom + 1];
    if (text.size() > textRoom) {
        out << text;
        text = {};
    }
    std::memcpy(line, text.data(), text.size());
    char* end = formatNumber(line + text.size(), out, value);
    *end++ = '\n';
    out.write(line, end - line);
}

} // namespace tarsk
