// Random keys at a pseudo-terminal, as a hostile user types them: printable text,
// every control key but the few that end, freeze or stop a session by design (SIGQUIT
// from Ctrl-\ and Ctrl-D end it, Ctrl-S holds its output, Ctrl-Z stops it), escape
// sequences of a terminal's keys, Meta and Ctrl-X combinations, bytes of other
// encodings, long words.
// After each batch of keys, Ctrl-C and a probe line whose result must come: a crash, a
// freeze, a lost or merged line, an exit by anything but Ctrl-D, or a terminal left in
// other modes, is a finding. A finding is shrunk to fewer batches, replayed in fresh
// sessions, and printed with the seed; the program then exits with status 1.
//
//   tarsk_key_fuzzer seconds [seed]
//
// Where no pseudo-terminal can be opened, or in a build without the line editor, it
// says so and exits with status 0.
#include "terminalProgram.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view banner = "print statement !, or just expression e.g. 3*(5+x)\r\n\r\n";

// Keys that a terminal sends for its own keys.
constexpr const char* terminalKeys[] = {
    "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H", "\x1b[F", "\x1b[1~", "\x1b[2~",
    "\x1b[3~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1bOP", "\x1bOQ", "\x1b[1;5C",
    "\x1b[1;5D", "\x1b[200~", "\x1b[201~", "\x1b[", "\x1bO", "\x1b"};

constexpr char textKeys[] = "0123456789abcxyzXYZ_+-*/^()=!. \t";

std::size_t pick(std::mt19937& random, std::size_t count)
{
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// A control key, not Ctrl-C (typed after each batch), Ctrl-S, Ctrl-\, Ctrl-Z, which
// stops a job (here tarsk runs as no shell's job; the job tests stop it), nor Ctrl-D,
// which at an empty line ends the session (each session ends so): the Ctrl-C after it
// would come once tarsk gave SIGINT its default action back, as it ends.
char controlKey(std::mt19937& random)
{
    char key = 0;
    do
        key = static_cast<char>(pick(random, 32));
    while (key == 0x03 || key == 0x04 || key == 0x13 || key == 0x1c || key == 0x1a);
    return key;
}

std::string randomKey(std::mt19937& random)
{
    const auto pick = [&random](std::size_t count) { return ::pick(random, count); };
    switch (pick(10)) {
    case 0:
    case 1:
        return std::string(1, controlKey(random));
    case 2:
        return terminalKeys[pick(std::size(terminalKeys))];
    case 3:
        return std::string("\x1b") + static_cast<char>(0x20 + pick(0x5f));
    case 4:
        return std::string("\x18") +
               (pick(2) == 0 ? controlKey(random) : static_cast<char>(0x20 + pick(0x5f)));
    case 5:
        return pick(20) == 0 ? std::string(200 + pick(2000), 'w')
                             : std::string(1, static_cast<char>(0x80 + pick(0x80)));
    case 6:
        return "\r";
    case 7:
        return "\x7f";
    default:
        return std::string(1, textKeys[pick(sizeof textKeys - 1)]);
    }
}

std::string randomBatch(std::mt19937& random)
{
    std::string keys;
    const int count = std::uniform_int_distribution<int>(1, 30)(random);
    for (int i = 0; i < count; ++i)
        keys += randomKey(random);
    return keys;
}

// The keys as C string text, for the report.
std::string quoted(const std::string& keys)
{
    std::string text;
    char escape[8];
    for (unsigned char c : keys) {
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            text += static_cast<char>(c);
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        }
    }
    return '"' + text + '"';
}

std::string errorsIn(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(file);
    }
    return text;
}

// One session: the batches typed in turn, each followed by Ctrl-C and a probe. Returns
// an empty string when the session held, else what went wrong.
class Session {
public:
    explicit Session(const std::string& errorPath) : errorPath_(errorPath) {}

    bool start()
    {
        tarskTest::TerminalSetup setup;
        setup.errorPath = errorPath_;
        // Under LeakSanitizer, what readline itself leaks is no finding.
        setup.environment = {std::string("LSAN_OPTIONS=suppressions=") + TARSK_READLINE_LEAKS};
        return program_.start(setup);
    }

    std::string run(const std::vector<std::string>& batches)
    {
        if (!program_.waitFor(banner))
            return "no banner";
        for (const std::string& batch : batches) {
            program_.type(batch);
            if (std::string fault = probe(); !fault.empty())
                return fault;
            if (ended_)
                return endFault();
        }
        program_.type("\x03");
        program_.waitFor("^C\r\n");
        program_.type("\x04");
        if (program_.exitStatus() != 0 && !program_.closed())
            return "Ctrl-D did not end the session";
        ended_ = true;
        return endFault();
    }

private:
    // Ctrl-C, then a line whose result must come; once more if the line was thrown away
    // with keys typed ahead of the Ctrl-C. Ctrl-D among the keys may have ended the
    // session at an empty line.
    std::string probe()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            program_.type("\x03");
            if (!program_.waitFor("^C\r\n") && program_.closed()) {
                ended_ = true;
                return {};
            }
            const std::string sum = std::to_string(1000000 + probes_++);
            program_.type(sum + "+1\r");
            if (program_.waitFor(">> = " + std::to_string(std::stol(sum) + 1) + "\r\n"))
                return {};
            if (program_.closed()) {
                ended_ = true;
                return {};
            }
        }
        const std::string& shown = program_.transcript();
        return "no answer to a probe line (a freeze or a lost line); the terminal showed, "
               "last: " +
               quoted(shown.substr(shown.size() < 400 ? 0 : shown.size() - 400));
    }

    // What is wrong with how the session ended.
    std::string endFault()
    {
        const int status = program_.exitStatus();
        const int signal = program_.endingSignal();
        if (signal != 0)
            return "ended by signal " + std::to_string(signal);
        if (status != 0)
            return "ended with status " + std::to_string(status);
        termios now{};
        if (program_.modes(now) && now.c_lflag != program_.modesAtStart().c_lflag)
            return "the terminal's modes were not given back";
        return {};
    }

    std::string errorPath_;
    tarskTest::TerminalProgram program_;
    bool ended_ = false;
    long probes_ = 0;
};

// Runs the batches in a fresh session: what went wrong, or empty.
std::string replay(const std::vector<std::string>& batches, const std::string& errorPath,
                   std::string& errors)
{
    Session session(errorPath);
    if (!session.start())
        return {};
    std::string fault = session.run(batches);
    errors = errorsIn(errorPath);
    return fault;
}

// Leaves out one batch at a time while the session still goes wrong; each try is
// replayed a few times, as a fault may depend on timing. A freeze costs each replay
// the deadlines of its probes, so shrinking stops after a few minutes.
std::vector<std::string> shrink(std::vector<std::string> batches, const std::string& errorPath)
{
    const auto until = Clock::now() + std::chrono::minutes(3);
    std::string errors;
    for (std::size_t at = batches.size(); at-- > 0 && Clock::now() < until;) {
        std::vector<std::string> fewer = batches;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(at));
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!replay(fewer, errorPath, errors).empty()) {
                batches = fewer;
                break;
            }
        }
    }
    return batches;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: tarsk_key_fuzzer seconds [seed]\n", stderr);
        return 2;
    }
    if (!TARSK_HAS_LINE_EDITOR) {
        std::printf("built without a line editor: nothing fuzzed\n");
        return 0;
    }
    const auto until = Clock::now() + std::chrono::seconds(std::atol(argv[1]));
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                                   : static_cast<unsigned>(::getpid() ^ ::time(nullptr));
    std::mt19937 random(seed);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string errorPath = "/tmp/tarsk-key-fuzzer-" + std::to_string(::getpid());
    long sessions = 0;
    long batchesTyped = 0;
    while (Clock::now() < until) {
        std::vector<std::string> batches;
        const int count = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < count; ++i)
            batches.push_back(randomBatch(random));
        Session session(errorPath);
        if (!session.start()) {
            std::printf("no pseudo-terminal: nothing fuzzed\n");
            return 0;
        }
        const std::string fault = session.run(batches);
        ++sessions;
        batchesTyped += count;
        if (fault.empty())
            continue;
        std::printf("finding (seed %u, session %ld): %s\n", seed, sessions, fault.c_str());
        std::printf("standard error:\n%s\n", errorsIn(errorPath).c_str());
        const std::vector<std::string> fewest = shrink(batches, errorPath);
        std::printf("shrunk to %zu of %d batches, each followed by Ctrl-C and a probe line:\n",
                    fewest.size(), count);
        for (const std::string& batch : fewest)
            std::printf("  %s\n", quoted(batch).c_str());
        std::remove(errorPath.c_str());
        return 1;
    }
    std::remove(errorPath.c_str());
    std::printf("seed %u: %ld sessions, %ld batches of keys, no finding\n", seed, sessions,
                batchesTyped);
    return 0;
}
