// Moving back by a word over one long word at the line editor: the word of n letters is
// typed, the cursor is at its end; then M-b (backward-word) or, to compare, Ctrl-A
// (beginning-of-line), then a letter and Enter, which give the same over-long line.
// Prints tarsk's CPU time for those keys after each, for n of 100,000, 200,000 and
// 400,000 letters, and what M-b adds over Ctrl-A. When moving by a word costs the same
// for every letter, what it adds doubles with n; it was four times as much for twice
// the letters.
//
//   tarsk_word_motion
//
// Where no pseudo-terminal can be opened it says so and exits with status 0.
#include "terminalProgram.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr char banner[] = "print statement !, or just expression e.g. 3*(5+x)\r\n\r\n";

// The CPU seconds the process has spent, from its entry in /proc; -1 when unread.
double cpuSeconds(pid_t process)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(") ");
    if (end == std::string::npos)
        return -1;
    // After the name: the state (field 3), ..., utime (14) and stime (15).
    std::size_t at = end + 2;
    for (int field = 3; field < 14 && at != std::string::npos; ++field)
        at = stat.find(' ', at) + 1;
    unsigned long user = 0;
    unsigned long system = 0;
    if (at == 0 || std::sscanf(stat.c_str() + at, "%lu %lu", &user, &system) != 2)
        return -1;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The CPU seconds tarsk spends on the keys typed after a word of the given letters, up
// to the report of the over-long line; -1 when the run failed.
double costOf(std::size_t letters, const char* keys)
{
    tarskTest::TerminalProgram program;
    tarskTest::TerminalSetup setup;
    if (!program.start(setup)) {
        std::printf("no pseudo-terminal: nothing measured\n");
        std::exit(0);
    }
    if (!program.waitFor(banner) || !program.waitUntilCanonicalModeEnds() ||
        !program.typeWhileReading(std::string(letters, 'w')))
        return -1;
    // The whole word is shown once its last letter is, at the end of its row.
    while (program.readFor(std::chrono::milliseconds(200)) && program.queuedOutput() > 0) {
    }
    const double before = cpuSeconds(program.pid());
    if (!program.type(keys) || !program.waitFor(".. line too long"))
        return -1;
    const double after = cpuSeconds(program.pid());
    program.type("\x04");
    program.exitStatus();
    return after - before;
}

} // namespace

int main()
{
    std::printf("%10s %12s %12s %12s\n", "letters", "M-b (s)", "Ctrl-A (s)", "M-b adds");
    for (std::size_t letters : {100000, 200000, 400000}) {
        const double word = costOf(letters, "\x1b" "bx\r");
        const double line = costOf(letters, "\x01x\r");
        if (word < 0 || line < 0) {
            std::printf("%10zu: the run failed\n", letters);
            return 1;
        }
        std::printf("%10zu %12.2f %12.2f %12.2f\n", letters, word, line, word - line);
    }
    return 0;
}
