// The diagnostic line, shared by warnings and fatal errors.
//
// An excerpt copies bytes of the line. On a terminal a control byte among them would
// act (an escape sequence can clear the screen or move the cursor), so the front end
// that knows its stream shows on a terminal marks it once, and diagnostics on a marked
// stream write each control byte other than tab (1 to 31, and 127) as a caret and a
// character: ^[ for escape, ^? for delete. And where the three bytes of an excerpt would
// end inside a UTF-8 character, which a terminal would show as a replacement sign, the
// excerpt on a marked stream goes on to the character's end. Unmarked streams get
// exactly the bytes as they are.
#include "language/sessionState.h"
#include "language/tarskParser.h"

namespace tarsk {

namespace {

bool isControlByte(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

// The excerpt with each control byte as a caret and the byte with bit 6 flipped:
// 0x1b becomes ^[, 0x7f becomes ^?.
void writeWithCarets(TextOutput& err, const char* excerpt, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(excerpt[i]);
        if (isControlByte(byte))
            err << '^' << static_cast<char>(byte ^ 0x40);
        else
            err << excerpt[i];
    }
}

bool isContinuationByte(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The bytes of the UTF-8 character that byte begins: 2 to 4 after a lead byte, else 1.
std::size_t characterLength(unsigned char byte)
{
    if (byte >= 0xc2 && byte <= 0xdf)
        return 2;
    if (byte >= 0xe0 && byte <= 0xef)
        return 3;
    if (byte >= 0xf0 && byte <= 0xf4)
        return 4;
    return 1;
}

// The length of an excerpt of length bytes that ends after a whole character: longer
// when its last character is cut short and the bytes that complete it follow. A
// character that is malformed anyway is cut where it was.
std::size_t wholeCharacters(const char* excerpt, std::size_t length)
{
    std::size_t lead = length;
    while (lead > 0 && isContinuationByte(static_cast<unsigned char>(excerpt[lead - 1])))
        --lead;
    if (lead == 0)
        return length;
    const std::size_t end = lead - 1 + characterLength(static_cast<unsigned char>(excerpt[lead - 1]));
    std::size_t whole = length;
    while (whole < end && isContinuationByte(static_cast<unsigned char>(excerpt[whole])))
        ++whole;
    return whole == end ? end : length;
}

// The longest run of spaces written in one call; a column is written in such runs.
constexpr std::string_view spaceRun = "                                                                ";

void writeColumn(TextOutput& err, std::size_t column)
{
    for (; column > spaceRun.size(); column -= spaceRun.size())
        err.write(spaceRun.data(), spaceRun.size());
    err.write(spaceRun.data(), column);
}

} // namespace

void tarskParser::printDiagnostic(const char* position, DiagnosticId id, std::string_view subject)
{
    writeColumn(err, static_cast<std::size_t>(position - lineStart));
    std::size_t excerpt = 0;
    while (excerpt < 3 && position[excerpt] != '\0')
        ++excerpt;
    if (err.showsOnTerminal())
        writeWithCarets(err, position, wholeCharacters(position, excerpt));
    else
        err.write(position, excerpt);
    err << ".. " << subject << kindOf(id).text << '\n';
}

void SessionState::keepDiagnostic(const std::string* variable, std::size_t column,
                                  DiagnosticId id, std::string_view subject) noexcept
{
    try {
        diagnostics.push_back({lineNumber, variable != nullptr ? *variable : std::string(), column,
                               id, std::string(subject)});
    } catch (...) {
        diagnosticsLost = true;
    }
}

void tarskParser::report(const char* position, DiagnosticId id, std::string_view subject)
{
    printDiagnostic(position, id, subject);
    const auto column = static_cast<std::size_t>(position - lineStart);
    session.noteDiagnostic(variable, column, id, subject);
}

bool tarskParser::warn(const char* position, DiagnosticId id, std::string_view subject)
{
    report(position, id, subject);
    return true;
}

bool tarskParser::fail(const char* position, DiagnosticId id)
{
    failedAt = position;
    failure = id;
    throw tarskParserException();
}

} // namespace tarsk
