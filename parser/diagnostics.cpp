// The diagnostic line, shared by warnings and fatal errors.
#include "parser/tarskParser.h"

namespace tarsk {

namespace {

// The longest run of spaces written in one call; a column is written in such runs.
constexpr std::string_view spaceRun = "                                                                ";

void writeColumn(std::ostream& err, std::size_t column)
{
    for (; column > spaceRun.size(); column -= spaceRun.size())
        err.write(spaceRun.data(), static_cast<std::streamsize>(spaceRun.size()));
    err.write(spaceRun.data(), static_cast<std::streamsize>(column));
}

} // namespace

void tarskParser::printDiagnostic(const char* position, std::string_view message)
{
    writeColumn(err, static_cast<std::size_t>(position - lineStart));
    std::size_t excerpt = 0;
    while (excerpt < 3 && position[excerpt] != '\0')
        ++excerpt;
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
