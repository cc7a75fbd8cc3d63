// The command line: tarsk reads its statements from standard input and takes no
// arguments but the two that every command answers, --help (-h) and --version (-V).
// Any other argument is ignored, as it always was, but no longer silently: a file name
// given where a redirection was meant would otherwise leave a person at a terminal
// waiting for a session that reads the keyboard.
#pragma once

#include <string>

namespace tarsk {

// What the arguments ask for: the first of the four options decides; without one,
// the session starts.
enum class CommandLineRequest { session, help, version };

CommandLineRequest readCommandLine(int argc, const char* const* argv);

// The usage that --help writes on standard output.
extern const char usageText[];

// What --version writes: "tarsk" and the version of the project on the first line,
// then the copyright and the licence of this build (it depends on the line editor).
extern const char versionText[];

// The one line written on standard error when a session starts with arguments, such as
// "tarsk: arguments are ignored: 'f.tsk'; to run a file: tarsk < f.tsk": each argument
// between single quotes, as the shell would take it back; empty for no arguments.
std::string ignoredArgumentsNotice(int argc, const char* const* argv);

} // namespace tarsk
