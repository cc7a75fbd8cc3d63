// The tarsk program: a console loop over standard input and standard output.
#include "console/commandLine.h"
#include "console/descriptorInput.h"
#include "console/interruption.h"
#include "console/output.h"
#include "console/stackLimit.h"
#include "console/timedFlush.h"
#include "language/lineInput.h"
#include "language/session.h"
#include "language/textOutput.h"

#ifdef TARSK_LINE_EDITOR_READLINE
#include "console/lineEditor.h"
#include "console/readlineLibrary.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// How the session ended, with the errno of a failed read.
struct ConsoleEnd {
    tarsk::SessionEnd end;
    int readFailure;
};

bool interruptedAtTerminal(void*) noexcept
{
    return tarsk::interruptRequested != 0;
}

void flushWhenDue(void*)
{
    tarsk::flushOutputWhenDue();
}

void reportFailure(const char* what, int error)
{
    std::fprintf(stderr, "tarsk: %s error: %s\n", what, std::strerror(error));
}

#ifdef TARSK_LINE_EDITOR_READLINE
// A person at a terminal gets the line editor; piped or redirected input is read as it is.
// Without the shared library of readline, or under a stack limit too low for it, the
// terminal is read as a pipe is, after a notice: the session is the same but for the
// editing keys.
bool editsLines()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return false;
    // readline needs more stack than the rest of a session outside its deepest lines.
    const char* failure = tarsk::roomForLineEditor()
                              ? tarsk::loadReadline(tarsk::readlineLibrary)
                              : "the stack limit is too low for it";
    if (failure != nullptr)
        std::fprintf(stderr, "tarsk: line editing is off: %s\n", failure);
    return failure == nullptr;
}

ConsoleEnd runEditedSession(tarsk::Session& session, tarsk::TextOutput& out)
{
    tarsk::LineEditor editor(out, session);
    const tarsk::SessionEnd end =
        session.run([&editor](tarsk::LineBuffer& line) { return editor.next(line); }, out);
    return {end, editor.failure()};
}
#endif

ConsoleEnd runConsole(tarsk::Session& session, tarsk::TextOutput& out)
{
#ifdef TARSK_LINE_EDITOR_READLINE
    if (editsLines())
        return runEditedSession(session, out);
#endif
    tarsk::LineInput input(tarsk::descriptorChunks(STDIN_FILENO, out));
    const tarsk::SessionEnd end = session.run(input, out);
    return {end, input.failure()};
}

// Memory that runs out outside every line ends the session; what it wrote goes out
// first, which allocates nothing.
ConsoleEnd runFlushingOnFailure(tarsk::Session& session, tarsk::TextOutput& out)
{
    try {
        return runConsole(session, out);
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

// The answer to --help or --version, on standard output.
int answer(const char* text)
{
    tarsk::FileOutput out(STDOUT_FILENO);
    out << text;
    out.flush();
    if (out.failure() == 0)
        return 0;
    reportFailure("write", out.failure());
    return 1;
}

} // namespace

int main(int argc, char** argv)
try {
    if (!tarsk::prepareStack())
        return stopOutOfMemory();
    switch (tarsk::readCommandLine(argc, argv)) {
    case tarsk::CommandLineRequest::help:
        return answer(tarsk::usageText);
    case tarsk::CommandLineRequest::version:
        return answer(tarsk::versionText);
    case tarsk::CommandLineRequest::session:
        std::fputs(tarsk::ignoredArgumentsNotice(argc, argv).c_str(), stderr);
        break;
    }
    tarsk::FileOutput out(STDOUT_FILENO);
    tarsk::timeOutput(out);
    tarsk::Session session;
    session.setStackFloor(tarsk::bracketFloor());
    session.installHook({interruptedAtTerminal, flushWhenDue, nullptr, nullptr});
    if (isatty(STDOUT_FILENO))
        out.setShowsOnTerminal();
    const ConsoleEnd end = runFlushingOnFailure(session, out);
    if (end.end == tarsk::SessionEnd::endOfInput)
        return 0;
    // Each abandoned line was reported as it was abandoned.
    if (end.end == tarsk::SessionEnd::linesAbandoned)
        return 1;
    // A read can fail after a write failed unseen (both streams closed): report both.
    if (end.end == tarsk::SessionEnd::readFailed)
        reportFailure("read", end.readFailure);
    out.flush();
    if (out.failure() != 0)
        reportFailure("write", out.failure());
    return 1;
} catch (const std::bad_alloc&) {
    return stopOutOfMemory();
}
