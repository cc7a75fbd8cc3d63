// The diagnostic line, shared by warnings and fatal errors.
#include "parser/diagnostics.h"

#include "parser/tarskParser.h"

namespace tarsk {

namespace {

// The slot of a stream's word that marks it for caret notation.
const int caretSlot = std::ios_base::xalloc();

bool isControlByte(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

// The excerpt with each control byte as a caret and the byte with bit 6 flipped:
// 0x1b becomes ^[, 0x7f becomes ^?.
void writeWithCarets(std::ostream& err, const char* excerpt, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(excerpt[i]);
        if (isControlByte(byte))
            err << '^' << static_cast<char>(byte ^ 0x40);
        else
            err << excerpt[i];
    }
}

// The longest run of spaces written in one call; a column is written in such runs.
constexpr std::string_view spaceRun = "                                                                ";

void writeColumn(std::ostream& err, std::size_t column)
{
    for (; column > spaceRun.size(); column -= spaceRun.size())
        err.write(spaceRun.data(), static_cast<std::streamsize>(spaceRun.size()));
    err.write(spaceRun.data(), static_cast<std::streamsize>(column));
}

} // namespace

void showControlBytesAsCarets(std::ostream& stream)
{
    stream.iword(caretSlot) = 1;
}

void tarskParser::printDiagnostic(const char* position, std::string_view message)
{
    writeColumn(err, static_cast<std::size_t>(position - lineStart));
    std::size_t excerpt = 0;
    while (excerpt < 3 && position[excerpt] != '\0')
        ++excerpt;
    if (err.iword(caretSlot) != 0)
        writeWithCarets(err, position, excerpt);
    else
        err.write(position, static_cast<std::streamsize>(excerpt));
    err << ".. " << message << '\n';
}

bool tarskParser::warn(const char* position, std::string_view message)
{
    printDiagnostic(position, message);
    return true;
}

bool tarskParser::fail(const char* position, std::string_view message)
{
    printDiagnostic(position, message);
    throw tarskParserException();
}

} // namespace tarsk
