#include "language/session.h"

#include "language/evaluate.h"
#include "language/frontEndHook.h"
#include "language/tarskParser.h"

#include <cstdio>

namespace tarsk {

namespace {

constexpr std::string_view banner =
    "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n"
    "print statement !, or just expression e.g. 3*(5+x)\n"
    "\n";

// The line that ends the output of a line the front end stopped.
constexpr std::string_view interruptNotice = "interrupted\n";

// A line over the limit is not evaluated; its diagnostic stands at its first character.
void reportLongLine(const char* line, TextOutput& out)
{
    tarskParser parser(line, out, out);
    parser.printDiagnostic(line, "line too long (more than 1047 characters)");
}

// What the abandoned line wrote goes out before the notice. Nothing here allocates.
void reportAbandonedLine(TextOutput& out)
{
    out.flush();
    lineAbandoned();
    std::fputs("tarsk: out of memory: the line was abandoned\n", stderr);
}

} // namespace

SessionEnd runSession(LineInput& input, TextOutput& out)
{
    return runSession([&input](LineBuffer& line) { return input.next(line); }, out);
}

SessionEnd runSession(const LineSource& nextLine, TextOutput& out)
{
    out << banner;
    static LineBuffer line;
    bool abandoned = false;
    for (;;) {
        const LineInput::Result read = nextLine(line);
        if (read == LineInput::Result::end)
            break;
        if (read == LineInput::Result::error)
            return SessionEnd::readFailed;
        if (read == LineInput::Result::tooLong)
            reportLongLine(line, out);
        else if (!evaluateInputLine(line, out, out)) {
            abandoned = true;
            reportAbandonedLine(out);
        }
        if (stopRequested())
            out << interruptNotice;
        out << '\n';
        flushWhenDue();
        if (!out)
            return SessionEnd::writeFailed;
    }
    out.flush();
    if (!out)
        return SessionEnd::writeFailed;
    return abandoned ? SessionEnd::linesAbandoned : SessionEnd::endOfInput;
}

} // namespace tarsk
