#include "language/numberFormat.h"

#include "numbers/decimalText.h"

namespace tarsk {

void writeNumber(TextOutput& out, double value)
{
    char text[decimalRoom];
    const char* const end = writeDecimal(text, value, out.precision());
    // The length comes from end, so text needs no terminator.
    out.write(text, static_cast<std::size_t>(end - text));
}

void writeNumberLine(TextOutput& out, std::string_view text, double value)
{
    out << text;
    writeNumber(out, value);
    out << '\n';
}

} // namespace tarsk
