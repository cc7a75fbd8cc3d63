#include "parser/numberFormat.h"

#include "parser/decimalText.h"

#include <cstring>

namespace tarsk {

namespace {

constexpr std::size_t numberRoom = decimalRoom;

char* formatNumber(char* first, std::ostream& out, double value)
{
    return writeDecimal(first, value, static_cast<int>(out.precision()));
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
