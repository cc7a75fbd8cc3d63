/*
 * Formats a number in a stack buffer at the output's current precision and writes the finished
 * characters as one block.
 */
#include "parser/numberFormat.h"

#include "parser/decimalText.h"

namespace tarsk {

namespace {

constexpr std::size_t numberRoom = decimalRoom;

char* formatNumber(char* first, TextOutput& out, double value)
{
    return writeDecimal(first, value, out.precision());
}

} // namespace

void writeNumber(TextOutput& out, double value)
{
    char text[numberRoom];
    out.write(text, static_cast<std::size_t>(formatNumber(text, out, value) - text));
}

void writeNumberLine(TextOutput& out, std::string_view text, double value)
{
    out << text;
    // One character more than numberRoom leaves a place for the line feed after the number.
    char line[numberRoom + 1];
    char* end = formatNumber(line, out, value);
    *end++ = '\n';
    out.write(line, static_cast<std::size_t>(end - line));
}

} // namespace tarsk
