// Random keys at a pseudo-terminal, as a hostile user types them, to tarsk run as a job
// of an interactive shell (dash -i): printable text, every control key but the few that
// end or freeze a session by design (SIGQUIT from Ctrl-\ and Ctrl-D end it, Ctrl-S
// holds its output), escape sequences of a terminal's keys, Meta and Ctrl-X
// combinations, bytes of other encodings, long words; Ctrl-Z among them stops tarsk,
// and fg at the shell's prompt continues it.
// After each batch of keys, Ctrl-C and a probe line whose result must come: a crash, a
// freeze, a lost or merged line, an exit by anything but Ctrl-D, a stop that leaves the
// shell's terminal in other modes than the shell's, a Ctrl-Z that does not stop tarsk or
// an fg that does not continue it, is a finding. A finding is shrunk to fewer batches,
// replayed in fresh sessions, and printed with the seed; the program then exits with
// status 1.
//
//   tarsk_key_fuzzer seconds [seed]
//
// Where no pseudo-terminal can be opened, there is no /bin/dash, or in a build without
// the line editor, it says so and exits with status 0.
#include "terminalProgram.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* shell = "/bin/dash";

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

// A control key, not Ctrl-C (typed after each batch), Ctrl-S, Ctrl-\, nor Ctrl-D,
// which at an empty line ends the session (each session ends so): the Ctrl-C after it
// would come once tarsk gave SIGINT its default action back, as it ends.
char controlKey(std::mt19937& random)
{
    char key = 0;
    do
        key = static_cast<char>(pick(random, 32));
    while (key == 0x03 || key == 0x04 || key == 0x13 || key == 0x1c);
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

using tarskTest::fileText;
using tarskTest::processFile;

// Whether the process is in the state, as /proc shows it (T: stopped); false once it
// has ended and its parent has reaped it.
bool inState(pid_t process, char wanted)
{
    const std::string stat = processFile(process, "stat");
    const std::size_t state = stat.rfind(") ");
    return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] == wanted;
}

// Whether the process sleeps in a poll (where the kernel does not tell where a process
// sleeps, whether it sleeps at all).
bool sleepsInPoll(pid_t process)
{
    const std::string where = processFile(process, "wchan");
    return inState(process, 'S') &&
           (where.empty() || where == "0" || where.find("poll") != std::string::npos);
}

bool ended(pid_t process)
{
    return ::kill(process, 0) != 0 || inState(process, 'Z');
}

bool sameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// One session: tarsk started as a job of an interactive shell (dash -i), the batches
// typed in turn, each followed by Ctrl-C and a probe; Ctrl-Z among the keys stops tarsk,
// and fg at the shell's prompt continues it, as a person does; at the end Ctrl-D, and
// exit at the shell's prompt, whose status is tarsk's. Returns an empty string when the
// session held, else what went wrong.
class Session {
public:
    explicit Session(const std::string& errorPath) : errorPath_(errorPath) {}

    bool start()
    {
        tarskTest::TerminalSetup setup;
        setup.program = shell;
        setup.arguments = {"-i"};
        // Under LeakSanitizer, what readline itself leaks is no finding.
        setup.environment = {std::string("LSAN_OPTIONS=suppressions=") + TARSK_READLINE_LEAKS,
                             std::string("PS1=$ ")};
        return program_.start(setup);
    }

    // How many times Ctrl-Z stopped tarsk and fg continued it.
    long stops() const { return stops_; }

    std::string run(const std::vector<std::string>& batches)
    {
        if (!program_.waitFor("$ ") || !program_.modes(shellModes_))
            return "no prompt of the shell";
        // (Built by appending: g++ 12 with link-time optimisation warns falsely of an
        // overflow in the operator+ of a string and a literal.)
        std::string command(tarskTest::tarskProgram());
        command.append(" 2>").append(errorPath_).append("\r");
        program_.type(command);
        if (!program_.waitFor(banner))
            return "no banner";
        job_ = program_.foregroundGroup();
        if (job_ <= 0 || job_ == program_.pid())
            return "tarsk did not start as the shell's job";
        for (const std::string& batch : batches) {
            if (std::string fault = typeStoppingAndContinuing(batch); !fault.empty())
                return fault;
            if (std::string fault = probe(); !fault.empty())
                return fault;
            if (ended(job_))
                return endFault();
        }
        program_.type("\x03");
        program_.waitFor("^C\r\n");
        program_.type("\x04");
        if (!waitUntil([this] { return ended(job_) && atTheShell(); }))
            return "Ctrl-D did not end tarsk";
        return endFault();
    }

private:
    // Waits, under a deadline, until the condition holds, reading the terminal meanwhile
    // so that nothing stalls on its output.
    template <typename Condition>
    bool waitUntil(Condition condition)
    {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (Clock::now() >= until)
                return false;
            program_.readFor(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool atTheShell() const { return program_.foregroundGroup() == program_.pid(); }

    // The terminal is in tarsk's modes, not in canonical mode.
    bool ownModes() const
    {
        unsigned modes = 0;
        return program_.localModes(modes) && (modes & ICANON) == 0;
    }

    // tarsk waits for keys in its own modes, every key typed read and taken by the line
    // editor, so that Ctrl-Z stops it (in canonical mode, while a line is evaluated, the
    // driver takes a Ctrl-Z after Ctrl-V as text, and the line editor turns the signal
    // keys off for a moment at Ctrl-V or Ctrl-Q, also in the middle of keys it has read)
    // and leaves no key for the shell to read.
    bool waitingForKeys() const
    {
        return ownModes() && program_.readAllTyped() && sleepsInPoll(job_);
    }

    // Types the keys up to each Ctrl-Z in turn; once tarsk has read them, Ctrl-Z, which
    // must stop it and give the shell its terminal in the shell's modes; then fg at the
    // shell's prompt, which must continue it, and the keys after the Ctrl-Z once tarsk
    // has set its own modes again.
    // (Not inlined: g++ 12 with link-time optimisation warns falsely of an overread in
    // the strings it returns.)
    [[gnu::noinline]] std::string typeStoppingAndContinuing(std::string_view keys)
    {
        for (std::size_t stop; (stop = keys.find('\x1a')) != std::string_view::npos;) {
            program_.type(keys.substr(0, stop));
            keys.remove_prefix(stop + 1);
            if (!waitUntil([this] { return waitingForKeys(); }))
                return "tarsk did not read the keys typed before a Ctrl-Z";
            // After a key that quotes the next (Ctrl-V, Ctrl-Q) the line editor takes
            // Ctrl-Z as text, the terminal's signal keys off meanwhile.
            unsigned modes = 0;
            const bool quoted = program_.localModes(modes) && (modes & ISIG) == 0;
            program_.type("\x1a");
            if (quoted)
                continue;
            if (!waitUntil([this] { return inState(job_, 'T') && atTheShell(); }))
                return "Ctrl-Z did not stop tarsk";
            termios now{};
            if (!program_.modes(now) || !sameModes(now, shellModes_))
                return "a stop left the shell's terminal in other modes";
            program_.type("\x15" "fg\r");
            // Keys typed before tarsk has set its modes again would meet the terminal in
            // the shell's, where the driver edits them: Ctrl-V there quotes the next key,
            // a Ctrl-C too, which then stops nothing.
            if (!waitUntil([this] { return !inState(job_, 'T') && !atTheShell() && ownModes(); }))
                return "fg did not continue tarsk";
            ++stops_;
        }
        program_.type(keys);
        return {};
    }

    // Once tarsk waits for keys, Ctrl-C, which must end the line being typed; then a line
    // whose result must come. Where the last key quotes the next, a space first, which
    // the line editor takes as text. A tarsk that has ended is a finding at the end of
    // the session.
    std::string probe()
    {
        if (!waitUntil([this] { return waitingForKeys() || ended(job_); }))
            return unanswered("tarsk did not wait for keys after a batch");
        unsigned modes = 0;
        if (!ended(job_) && program_.localModes(modes) && (modes & ISIG) == 0) {
            program_.type(" ");
            if (!waitUntil([this] { return waitingForKeys() || ended(job_); }))
                return unanswered("tarsk did not read the key after one that quotes the next");
        }
        const std::size_t from = program_.transcript().size();
        program_.type("\x03");
        if (!waitUntil([this, from] { return shownAfter(from, "^C\r\n") || ended(job_); }))
            return unanswered("Ctrl-C did not end the line");
        if (!waitUntil([this] { return waitingForKeys() || ended(job_); }))
            return unanswered("tarsk did not wait for keys after Ctrl-C");
        if (ended(job_))
            return {};
        const long sum = 1000000 + probes_++;
        std::string line = std::to_string(sum);
        program_.type(line.append("+1\r"));
        std::string result = ">> = ";
        if (program_.waitFor(result.append(std::to_string(sum + 1)).append("\r\n")) || ended(job_))
            return {};
        return unanswered("no answer to a probe line (a freeze or a lost line)");
    }

    bool shownAfter(std::size_t from, std::string_view text) const
    {
        return program_.transcript().find(text, from) != std::string::npos;
    }

    // Where tarsk is: its state and wait as /proc shows them, the terminal's mode, and
    // whether keys typed wait unread.
    std::string whereTarskIs() const
    {
        const std::string stat = processFile(job_, "stat");
        const std::size_t state = stat.rfind(") ");
        std::string text("tarsk in state ");
        text.append(state != std::string::npos && state + 2 < stat.size() ? stat.substr(state + 2, 1)
                                                                          : std::string("?"));
        text.append(", waiting in ").append(processFile(job_, "wchan"));
        text.append(ownModes() ? ", the terminal in its own modes" : ", the terminal in canonical mode");
        return text.append(program_.readAllTyped() ? ", every key read" : ", keys unread");
    }

    // The fault, with where tarsk is and the end of what the terminal showed.
    std::string unanswered(const char* fault) const
    {
        const std::string& shown = program_.transcript();
        std::string text(fault);
        return text.append(" (").append(whereTarskIs()).append("); the terminal showed, last: ")
            .append(quoted(shown.substr(shown.size() < 400 ? 0 : shown.size() - 400)));
    }

    // What is wrong with how tarsk ended: back at the shell's prompt, the terminal must
    // be in the shell's modes, and the shell's exit gives tarsk's status.
    std::string endFault()
    {
        if (!waitUntil([this] { return atTheShell(); }))
            return "the shell did not get its terminal back";
        termios now{};
        const bool modesKept = program_.modes(now) && sameModes(now, shellModes_);
        program_.type("exit\r");
        const int status = program_.exitStatus();
        if (status > 128)
            return "ended by signal " + std::to_string(status - 128);
        if (status != 0)
            return "ended with status " + std::to_string(status);
        if (!modesKept)
            return "the terminal's modes were not given back";
        return {};
    }

    std::string errorPath_;
    tarskTest::TerminalProgram program_;
    termios shellModes_{};
    pid_t job_ = -1;
    long probes_ = 0;
    long stops_ = 0;
};

// Runs the batches in a fresh session: what went wrong, or empty.
std::string replay(const std::vector<std::string>& batches, const std::string& errorPath,
                   std::string& errors)
{
    Session session(errorPath);
    if (!session.start())
        return {};
    std::string fault = session.run(batches);
    errors = fileText(errorPath);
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
    if (::access(shell, X_OK) != 0) {
        std::printf("no %s: nothing fuzzed\n", shell);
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
    long stops = 0;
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
        stops += session.stops();
        batchesTyped += count;
        if (fault.empty())
            continue;
        std::printf("finding (seed %u, session %ld): %s\n", seed, sessions, fault.c_str());
        std::printf("standard error:\n%s\n", fileText(errorPath).c_str());
        const std::vector<std::string> fewest = shrink(batches, errorPath);
        std::printf("shrunk to %zu of %d batches, each followed by Ctrl-C and a probe line:\n",
                    fewest.size(), count);
        for (const std::string& batch : fewest)
            std::printf("  %s\n", quoted(batch).c_str());
        std::remove(errorPath.c_str());
        return 1;
    }
    std::remove(errorPath.c_str());
    std::printf("seed %u: %ld sessions, %ld batches of keys, %ld stops and fg, no finding\n", seed,
                sessions, batchesTyped, stops);
    return 0;
}
