#include "language/session.h"

#include "language/evaluate.h"
#include "language/tarskParser.h"
#include "table/nameCompletion.h"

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
void reportLongLine(SessionState& session, const char* line, TextOutput& out)
{
    tarskParser parser(session, line, out, out);
    parser.report(line, DiagnosticId::lineTooLong);
}

// What the abandoned line wrote goes out before the notice. Nothing here allocates.
void reportAbandonedLine(const SessionState& session, TextOutput& out)
{
    out.flush();
    session.lineAbandoned();
    std::fputs("tarsk: out of memory: the line was abandoned\n", stderr);
}

} // namespace

SessionEnd Session::run(LineInput& input, TextOutput& out)
{
    return run([&input](LineBuffer& line) { return input.next(line); }, out);
}

SessionEnd Session::run(const LineSource& nextLine, TextOutput& out)
{
    out << banner;
    LineBuffer& line = state_.line;
    state_.lineNumber = 0;
    state_.diagnostics.clear();
    state_.diagnosticsLost = false;
    bool abandoned = false;
    for (;;) {
        const LineInput::Result read = nextLine(line);
        ++state_.lineNumber;
        if (read == LineInput::Result::end)
            break;
        if (read == LineInput::Result::error)
            return SessionEnd::readFailed;
        if (read == LineInput::Result::tooLong)
            reportLongLine(state_, line, out);
        else if (!evaluateInputLine(state_, line, out, out)) {
            abandoned = true;
            reportAbandonedLine(state_, out);
        }
        if (state_.stopRequested())
            out << interruptNotice;
        out << '\n';
        state_.flushWhenDue();
        if (!out)
            return SessionEnd::writeFailed;
    }
    out.flush();
    if (!out)
        return SessionEnd::writeFailed;
    return abandoned ? SessionEnd::linesAbandoned : SessionEnd::endOfInput;
}

std::vector<std::string> Session::namesBeginningWith(std::string_view prefix) const
{
    return tarsk::namesBeginningWith(state_.table, prefix);
}

} // namespace tarsk
