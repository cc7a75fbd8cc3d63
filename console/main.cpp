// The tarsk program: a console loop over standard input and standard output.
#include "console/lineInput.h"
#include "console/output.h"
#include "console/session.h"

#ifdef TARSK_LINE_EDITOR_READLINE
#include "console/lineEditor.h"
#endif

#include <cstdio>
#include <cstdlib>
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

// Memory that runs out outside every line ends the session; what it wrote goes out
// first, which allocates nothing.
tarsk::SessionEnd runFlushingOnFailure(tarsk::LineInput& input, std::ostream& out)
{
    try {
        return runConsole(input, out);
    } catch (const std::bad_alloc&) {
        out.flush();
        throw;
    }
}

int stopOutOfMemory()
{
    std::fputs("tarsk: out of memory\n", stderr);
    return 1;
}

// Whether a start is worth trying. The C++ runtime sets memory aside for exceptions as
// the program loads; when even that failed, no later failure could be thrown, and the
// runtime would abort. Room for the buffers of input and output and as much again
// means that reserve was made.
bool roomToStart()
{
    void* room = std::malloc(256 * 1024);
    std::free(room);
    return room != nullptr;
}

} // namespace

int main()
try {
    if (!roomToStart())
        return stopOutOfMemory();
    tarsk::FileOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    tarsk::LineInput input(STDIN_FILENO, out);
    switch (runFlushingOnFailure(input, out)) {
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
