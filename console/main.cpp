// The tarsk program: a console loop over standard input and standard output.
#include "console/lineInput.h"
#include "console/output.h"
#include "console/session.h"

#ifdef TARSK_LINE_EDITOR_READLINE
#include "console/lineEditor.h"
#endif

#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>
#include <unistd.h>

namespace {

int stopOnFailure(const char* what, int error)
{
    std::fprintf(stderr, "tarsk: %s error: %s\n", what, std::strerror(error));
    return 1;
}

#ifdef TARSK_LINE_EDITOR_READLINE
// A person at a terminal gets the line editor; piped or redirected input is read as it is.
bool atTerminal()
{
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

tarsk::SessionEnd runEditedSession(std::ostream& out)
{
    tarsk::LineEditor editor(out);
    return tarsk::runSession([&editor](tarsk::LineBuffer& line) { return editor.next(line); }, out);
}
#endif

tarsk::SessionEnd runConsole(tarsk::LineInput& input, std::ostream& out)
{
#ifdef TARSK_LINE_EDITOR_READLINE
    if (atTerminal())
        return runEditedSession(out);
#endif
    return tarsk::runSession(input, out);
}

// Memory ran out outside every line. Only the start allocates there, before anything
// is written, so no output is lost.
int stopOutOfMemory()
{
    std::fputs("tarsk: out of memory\n", stderr);
    return 1;
}

} // namespace

int main()
try {
    tarsk::FileOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    tarsk::LineInput input(STDIN_FILENO, out);
    switch (runConsole(input, out)) {
    case tarsk::SessionEnd::readFailed:
        return stopOnFailure("read", input.failure());
    case tarsk::SessionEnd::writeFailed:
        return stopOnFailure("write", standardOutput.failure());
    case tarsk::SessionEnd::linesAbandoned:
        return 1; // each line was reported as it was abandoned
    case tarsk::SessionEnd::endOfInput:
        break;
    }
    return 0;
} catch (const std::bad_alloc&) {
    return stopOutOfMemory();
}
