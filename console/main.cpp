// The tarsk program: a console loop over standard input and standard output.
#include "console/lineInput.h"
#include "console/output.h"
#include "console/session.h"
#include "console/stackLimit.h"
#include "parser/diagnostics.h"

#ifdef TARSK_LINE_EDITOR_READLINE
#include "console/lineEditor.h"
#endif

#include <cstdio>
#include <cstring>
#include <ostream>
#include <unistd.h>

namespace {

// How the session ended, with the errno of a failed read.
struct ConsoleEnd {
    tarsk::SessionEnd end;
    int readFailure;
};

void reportFailure(const char* what, int error)
{
    std::fprintf(stderr, "tarsk: %s error: %s\n", what, std::strerror(error));
}

#ifdef TARSK_LINE_EDITOR_READLINE
// A person at a terminal gets the line editor; piped or redirected input is read as it is.
bool atTerminal()
{
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

ConsoleEnd runEditedSession(std::ostream& out)
{
    tarsk::LineEditor editor(out);
    const tarsk::SessionEnd end =
        tarsk::runSession([&editor](tarsk::LineBuffer& line) { return editor.next(line); }, out);
    return {end, editor.failure()};
}
#endif

ConsoleEnd runConsole(std::ostream& out)
{
#ifdef TARSK_LINE_EDITOR_READLINE
    if (atTerminal())
        return runEditedSession(out);
#endif
    tarsk::LineInput input(STDIN_FILENO, out);
    const tarsk::SessionEnd end = tarsk::runSession(input, out);
    return {end, input.failure()};
}

} // namespace

int main()
{
    tarsk::prepareStack();
    tarsk::FileOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    if (isatty(STDOUT_FILENO))
        tarsk::showControlBytesAsCarets(out);
    const ConsoleEnd end = runConsole(out);
    if (end.end == tarsk::SessionEnd::endOfInput)
        return 0;
    // A read can fail after a write failed unseen (both streams closed): report both.
    if (end.end == tarsk::SessionEnd::readFailed)
        reportFailure("read", end.readFailure);
    out.flush();
    if (standardOutput.failure() != 0)
        reportFailure("write", standardOutput.failure());
    return 1;
}
