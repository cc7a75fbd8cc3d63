// A paste at a terminal: the lines of a long paste written into a pseudo-terminal as a
// terminal writes them, with tarsk reading it, against the same paste into cat, which
// only copies each line back. Prints
//   - the wall time of a paste of 100,000 lines into tarsk over the same into cat,
//   - tarsk's CPU time per line for 80,000 lines over that for 10,000, which is 1 when
//     nothing a line costs grows with the lines before it,
//   - how long after a Ctrl-C in the middle of a paste tarsk answers a new line,
//   - how much more memory tarsk holds at its peak after a pasted line of 20 MiB,
// each against its target. With --collapse it prints instead tarsk's CPU time for a
// paste of 20,000 lines over that for the same lines read from a file, measured in the
// same run, so that the machine's speed and load cancel out, and fails (status 1) on a
// collapse, where the ratio is more than ten times what it is on the machine of
// HACKING.md's figures; noise never comes near that.
//
//   tarsk_paste [--collapse] path/to/tarsk
//
// The paste is written as fast as the terminal takes it while its output is read; a
// paste is over when the output of its last line has arrived. Times are the least of a
// few runs, the runs of tarsk and cat taking turns.
#include "bench/measure.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int runs = 3;
constexpr char lastName[] = "end_of_paste";
constexpr char probeLine[] = "probe_after_interrupt";

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Assignments over 100 variables, an expression reading two of them every fourth line,
// then the line that marks the end.
std::string pasteOf(long lines)
{
    std::string text;
    char line[64];
    for (long i = 0; i < lines; ++i) {
        if (i % 4 == 3)
            std::snprintf(line, sizeof line, "v%ld*2+v%ld\r", i % 100, (i * 7) % 100);
        else
            std::snprintf(line, sizeof line, "v%ld=%ld/8\r", i % 100, i);
        text += line;
    }
    return text + lastName + "=1\r";
}

// Counts the occurrences of a text in a stream read in chunks.
class Watch {
public:
    explicit Watch(std::string text) : text_(std::move(text)) {}

    void feed(std::string_view chunk)
    {
        received_ += chunk.size();
        last_.append(chunk);
        if (last_.size() > 400)
            last_.erase(0, last_.size() - 400);
        tail_.append(chunk);
        for (std::size_t at = tail_.find(text_); at != std::string::npos;
             at = tail_.find(text_, at + text_.size()))
            ++count_;
        if (tail_.size() >= text_.size())
            tail_.erase(0, tail_.size() - text_.size() + 1);
    }
    int count() const { return count_; }
    // The last bytes that arrived, to show when the output stalls.
    const std::string& last() const { return last_; }
    std::size_t received() const { return received_; }

private:
    std::size_t received_ = 0;
    std::string last_;
    std::string text_;
    std::string tail_;
    int count_ = 0;
};

struct Terminal {
    pid_t child = -1;
    int master = -1;
};

Terminal start(const char* program)
{
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    Terminal terminal;
    terminal.child = forkpty(&terminal.master, nullptr, nullptr, &size);
    if (terminal.child < 0) {
        std::perror("tarsk_paste: forkpty");
        std::exit(2);
    }
    if (terminal.child == 0) {
        char term[] = "TERM=xterm";
        char inputrc[] = "INPUTRC=/dev/null";
        char home[] = "HOME=/nonexistent";
        char lang[] = "LANG=C.UTF-8";
        char* environment[] = {term, inputrc, home, lang, nullptr};
        ::execle(program, program, static_cast<char*>(nullptr), environment);
        std::_Exit(127);
    }
    ::fcntl(terminal.master, F_SETFL, ::fcntl(terminal.master, F_GETFL) | O_NONBLOCK);
    return terminal;
}

// Reads what the terminal has for at most the wait; false once the program closed it.
bool readOutput(const Terminal& terminal, Watch& watch, int waitMs)
{
    pollfd output{terminal.master, POLLIN, 0};
    if (::poll(&output, 1, waitMs) <= 0)
        return true;
    char chunk[65536];
    const ssize_t got = ::read(terminal.master, chunk, sizeof chunk);
    if (got > 0)
        watch.feed({chunk, static_cast<std::size_t>(got)});
    return got > 0 || (got < 0 && errno == EAGAIN);
}

// Waits until the program reads the terminal with canonical mode off, as the line
// editor does, or a second has passed (a program that reads lines never turns it off).
void waitUntilRaw(const Terminal& terminal, Watch& watch)
{
    const auto started = Clock::now();
    termios modes{};
    while (secondsSince(started) < 1 && ::tcgetattr(terminal.master, &modes) == 0 &&
           (modes.c_lflag & ICANON) != 0)
        readOutput(terminal, watch, 5);
}

// Writes text while reading the output, until all is written.
void writeAll(const Terminal& terminal, Watch& watch, std::string_view text)
{
    while (!text.empty()) {
        pollfd both{terminal.master, POLLIN | POLLOUT, 0};
        ::poll(&both, 1, 100);
        if ((both.revents & POLLOUT) != 0) {
            const ssize_t put = ::write(terminal.master, text.data(), std::min<std::size_t>(text.size(), 4096));
            if (put > 0)
                text.remove_prefix(static_cast<std::size_t>(put));
        }
        if ((both.revents & POLLIN) != 0)
            readOutput(terminal, watch, 0);
    }
}

// Ends the program with Ctrl-D on an empty line and returns its CPU seconds.
double finish(const Terminal& terminal, Watch& watch)
{
    waitUntilRaw(terminal, watch);
    writeAll(terminal, watch, "\x04");
    while (readOutput(terminal, watch, 100)) {
    }
    int status = 0;
    rusage usage{};
    ::wait4(terminal.child, &status, 0, &usage);
    ::close(terminal.master);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct PasteCost {
    double wallSeconds;
    double cpuSeconds;
};

// The paste is over when the output of its last line has come and nothing more comes
// for a while: tarsk answers the last line with its echo line, cat copies it (the
// terminal's own echo of it may come before, or be lost when the output backs up).
// The time is that of the last output.
// Reads the output until it stops, 0.2 s after the text watched for came, and returns
// the time of its last byte; ends the benchmark when nothing came for 10 s before it.
Clock::time_point awaitLastOutput(const Terminal& terminal, Watch& done, const char* program)
{
    auto lastOutput = Clock::now();
    while (secondsSince(lastOutput) < (done.count() > 0 ? 0.2 : 10)) {
        const std::size_t before = done.received();
        if (!readOutput(terminal, done, 20))
            break;
        if (done.received() != before)
            lastOutput = Clock::now();
    }
    if (done.count() == 0) {
        std::fprintf(stderr, "tarsk_paste: %s stalled before the end of the paste; its last output:\n%s\n",
                     program, done.last().c_str());
        std::exit(1);
    }
    return lastOutput;
}

PasteCost paste(const char* program, bool isCat, const std::string& text)
{
    const Terminal terminal = start(program);
    Watch done(std::string(isCat ? "" : ">> ") + lastName + (isCat ? "=1\r\n" : "= 1\r\n"));
    waitUntilRaw(terminal, done);
    const auto started = Clock::now();
    writeAll(terminal, done, text);
    const auto lastOutput = awaitLastOutput(terminal, done, program);
    const double wall = std::chrono::duration<double>(lastOutput - started).count();
    return {wall, finish(terminal, done)};
}

// Seconds from a Ctrl-C halfway through a paste of lines until tarsk answers a new
// line, written again every 50 ms (an interrupt throws away what was typed ahead).
double interruptPaste(const char* program, const std::string& text)
{
    const Terminal terminal = start(program);
    Watch answered(std::string(probeLine) + " not defined");
    waitUntilRaw(terminal, answered);
    writeAll(terminal, answered, std::string_view(text).substr(0, text.size() / 2));
    writeAll(terminal, answered, "\x03");
    const auto interrupted = Clock::now();
    double waited = 0;
    while (answered.count() == 0 && waited < 30) {
        writeAll(terminal, answered, std::string(probeLine) + "\r");
        const auto sent = Clock::now();
        while (answered.count() == 0 && secondsSince(sent) < 0.05)
            readOutput(terminal, answered, 10);
        waited = secondsSince(interrupted);
    }
    finish(terminal, answered);
    return waited;
}

// The most memory the process held resident, in KiB, from /proc; 0 if unknown.
long residentPeakKiB(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// How many MiB more tarsk held resident at its peak once it answered the line after a
// pasted line of 20 MiB, thousands of times the longest line it evaluates, than before.
double longLineGrowthMiB(const char* tarsk)
{
    const Terminal terminal = start(tarsk);
    Watch done(std::string(">> ") + lastName + "= 1\r\n");
    waitUntilRaw(terminal, done);
    const long before = residentPeakKiB(terminal.child);
    writeAll(terminal, done, std::string(20 << 20, '1') + "\r" + lastName + "=1\r");
    awaitLastOutput(terminal, done, tarsk);
    const long after = residentPeakKiB(terminal.child);
    finish(terminal, done);
    return static_cast<double>(after - before) / 1024;
}

bool printTarget(const char* what, double figure, const char* target, bool holds)
{
    std::printf("    %s: %.2f (target %s: %s)\n", what, figure, target, holds ? "holds" : "MISSED");
    return holds;
}

PasteCost cheapest(const char* program, bool isCat, const std::string& text)
{
    PasteCost best = paste(program, isCat, text);
    for (int run = 1; run < runs; ++run) {
        const PasteCost next = paste(program, isCat, text);
        best.wallSeconds = std::min(best.wallSeconds, next.wallSeconds);
        best.cpuSeconds = std::min(best.cpuSeconds, next.cpuSeconds);
    }
    return best;
}

// tarsk's CPU time for a paste of 20,000 lines over that for the same lines read from a
// file, each the least of a few runs, against ten times its usual value; whether it
// holds.
bool pasteHoldsAgainstReading(const char* tarsk)
{
    constexpr double usual = 18;
    const std::string text = pasteOf(20'000);
    std::string lines = text;
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    char path[] = "/tmp/tarsk_paste.XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        std::perror("tarsk_paste: mkstemp");
        std::exit(2);
    }
    ::close(fd);
    std::ofstream(path) << lines;
    const tarsk::bench::Cost reading = tarsk::bench::bestOf(runs, {tarsk}, path);
    ::unlink(path);
    const PasteCost pasted = cheapest(tarsk, false, text);
    if (!reading.succeeded) {
        std::fprintf(stderr, "tarsk_paste: %s failed reading the lines from a file\n", tarsk);
        std::exit(2);
    }
    const double ratio = pasted.cpuSeconds / reading.cpuSeconds;
    std::printf("tarsk CPU s for 20000 lines: pasted %.4f, read from a file %.4f\n", pasted.cpuSeconds,
                reading.cpuSeconds);
    return printTarget("pasted over read from a file", ratio, "at most 180, ten times the usual",
                       ratio <= 10 * usual);
}

} // namespace

int main(int argc, char** argv)
{
    const bool collapse = argc == 3 && std::strcmp(argv[1], "--collapse") == 0;
    if (argc != 2 && !collapse) {
        std::fprintf(stderr, "usage: %s [--collapse] path/to/tarsk\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGPIPE, SIG_IGN);
    const char* tarsk = argv[argc - 1];
    if (collapse)
        return pasteHoldsAgainstReading(tarsk) ? 0 : 1;
    const char* cat = "/bin/cat";

    const std::string longPaste = pasteOf(100'000);
    double tarskWall = 1e9;
    double catWall = 1e9;
    for (int run = 0; run < runs; ++run) {
        tarskWall = std::min(tarskWall, paste(tarsk, false, longPaste).wallSeconds);
        catWall = std::min(catWall, paste(cat, true, longPaste).wallSeconds);
    }
    std::printf("paste of 100000 lines at a pseudo-terminal, wall s: tarsk %.3f, cat %.3f\n",
                tarskWall, catWall);
    bool held = printTarget("tarsk over cat", tarskWall / catWall, "at most 2",
                            tarskWall <= 2 * catWall);

    const PasteCost short_ = cheapest(tarsk, false, pasteOf(10'000));
    const PasteCost long_ = cheapest(tarsk, false, pasteOf(80'000));
    const double perShort = short_.cpuSeconds / 10'000;
    const double perLong = long_.cpuSeconds / 80'000;
    std::printf("tarsk CPU per pasted line, us: %.2f at 10000 lines, %.2f at 80000\n",
                perShort * 1e6, perLong * 1e6);
    held = printTarget("at 80000 over at 10000", perLong / perShort, "at most 1.3",
                       perLong <= 1.3 * perShort) && held;

    const double answer = interruptPaste(tarsk, longPaste);
    std::printf("Ctrl-C halfway through the paste of 100000 lines\n");
    held = printTarget("seconds until a new line is answered", answer, "at most 0.5",
                       answer <= 0.5) && held;
    const double growth = longLineGrowthMiB(tarsk);
    std::printf("a pasted line of 20 MiB, then a line\n");
    held = printTarget("MiB more held at the peak", growth, "at most 4", growth <= 4) && held;
    std::printf("%s\n", held ? "all targets hold" : "some target MISSED");
    return 0;
}
