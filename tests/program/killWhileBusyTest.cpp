// Output of finished lines reaches a reader while tarsk is still busy with later ones,
// so a kill does not take it along: behind a long run of slow lines, and behind one
// long line. All of the later lines' input and output fit the buffers, so only the age
// of the output can send the early result out before the input ends.
//
// The test sets the program's pace by what the program did, not by the clock: it stops
// the program (SIGSTOP) for 60 ms, longer than the flush's bound, whenever the program
// has run for another 0.5 ms of processor time since it was last let go (SIGCONT). The
// program's clock runs on while it is stopped, so the later lines, which take tens of
// milliseconds of processor time (powers of numbers such as 1.5 are slow), span many
// times that bound of its clock, however loaded the machine is. The long run of lines
// alone takes over 50 ms of processor time here.
#include "childProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A formula of name over x, 1047 characters long, whose value is x's: each term adds
// zero times a power.
std::string slowFormula(const std::string& name)
{
    std::string formula = name + "=x";
    while (formula.size() + 6 <= 1047)
        formula += "+0*x^x";
    return formula;
}

// x with nine slow formulas reading it; then the early result; then assignments to x,
// each evaluating the nine again in as many passes as a line has; then a last result.
std::string slowSession(int assignments = 500)
{
    std::string input = "x=2\n";
    // Each name appended rather than "f" + ..., which g++ 12 under the sanitizers takes
    // for an overlapping copy (-Wrestrict).
    for (int k = 1; k <= 9; ++k) {
        std::string name = "f";
        name += std::to_string(k);
        input += slowFormula(name) + "\n";
    }
    input += "1+1\n";
    // Powers of 1.5, 2.5, ... take several times as long as those of whole numbers.
    for (int k = 0; k < assignments; ++k)
        input += "x=" + std::to_string(k % 8 + 1) + ".5\n";
    return input + "7*6\n";
}

// The name of reader k of the long line: three characters, none of them x's.
std::string readerName(int k)
{
    constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwyz";
    std::string name = "a";
    name[0] = static_cast<char>('a' + k / (35 * 35));
    name += digits[k / 35 % 35];
    name += digits[k % 35];
    return name;
}

// As many readers as the long line's output leaves room for in the buffer: past the
// budget of passes each writes its echo and the notice of the refused pass.
constexpr int longLineReaders = 1150;

// x with the readers' slow formulas, and a last line that shows the table is ready;
// then, in one write, the early result, the long line that evaluates them all again,
// and a last result. The long line writes some 59 KB, which the output buffer holds.
std::string longLineSetUp()
{
    std::string input = "x=1\n";
    for (int k = 0; k < longLineReaders; ++k)
        input += slowFormula(readerName(k)) + "\n";
    return input + "ready=1\n";
}

const std::string tableReady = ">> ready= 1\n";
const std::string longLine = "1+1\nx=1.5\n7*6\n";
// The echo of the last formula that the long line evaluates again.
const std::string endOfLongLine = ">> " + readerName(longLineReaders - 1) + "= 1.5\n";

const std::string earlyResult = ">> = 2\n";
const std::string lastResult = ">> = 42\n";

// Nanoseconds that process has run on a processor, or -1 once it is gone.
long long processorTime(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/schedstat");
    long long nanoseconds = -1;
    stat >> nanoseconds;
    return stat ? nanoseconds : -1;
}

// Lets the child run for 0.5 ms of processor time in turn with 60 ms stopped, until
// stopped itself. While the child waits for input it uses no processor time, and stays
// let go.
class Throttle {
public:
    // Where onlyWhenItSleeps, the child runs under the idle policy (below), which keeps
    // its periods at 0.5 ms on a loaded machine; otherwise a period lasts at least what
    // is left of the child's slice, which paces a start under the sanitizers as well.
    // A period is period nanoseconds of the child's processor time.
    explicit Throttle(pid_t child, bool onlyWhenItSleeps = false, long long period = 500'000)
        : thread_([this, child, onlyWhenItSleeps, period] { run(child, onlyWhenItSleeps, period); })
    {
    }
    ~Throttle() { stop(); }
    Throttle(const Throttle&) = delete;
    Throttle& operator=(const Throttle&) = delete;

    // How many times it stopped the child so far.
    int stops() const { return stops_; }

    // The most processor time, in microseconds, that the child used in one of its
    // periods so far: what a failure is to be read against.
    long longestPeriod() const { return longestPeriod_; }

    // Returns once the throttle has stopped the child for the first time: from then on
    // the child runs only in the throttle's periods, whatever it is given to do.
    void waitForTheFirstStop() const
    {
        while (stops_ == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    // Leaves the child running.
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

private:
    // The throttle and the child share one processor: the child runs only while the
    // throttle sleeps, and the throttle takes the processor back when it wakes, so the
    // child's periods stay near their 0.5 ms however loaded the machine is. On a
    // processor of its own the child ran on through the throttle's late wake-ups and
    // could finish its lines before the first stop.
    static void shareOneProcessor(pid_t child)
    {
        const int processor = ::sched_getcpu();
        if (processor < 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        ::sched_setaffinity(child, sizeof one, &one);
    }

    void notePeriod(long long used)
    {
        const long microseconds = static_cast<long>(used / 1000);
        if (microseconds > longestPeriod_)
            longestPeriod_ = microseconds;
    }

    // A woken thread does not take the processor from a thread of the normal policy,
    // however low its priority, before that thread's slice has run out: on a loaded
    // machine the child's periods grew from 0.5 ms to 3 to 7 ms, and two of them take
    // the whole long line. From a thread of the idle policy the throttle takes it at once.
    static void runOnlyWhenTheThrottleSleeps(pid_t child)
    {
        sched_param none{};
        ::sched_setscheduler(child, SCHED_IDLE, &none);
    }

    void run(pid_t child, bool onlyWhenItSleeps, long long period)
    {
        shareOneProcessor(child);
        if (onlyWhenItSleeps)
            runOnlyWhenTheThrottleSleeps(child);
        long long lastLetGo = processorTime(child);
        while (running_) {
            ::kill(child, SIGSTOP);
            ++stops_;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            const long long letGo = processorTime(child);
            notePeriod(letGo - lastLetGo);
            lastLetGo = letGo;
            ::kill(child, SIGCONT);
            for (;;) {
                const long long now = processorTime(child);
                if (!running_ || now < 0 || now - letGo >= period)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        ::kill(child, SIGCONT);
    }

    std::atomic<bool> running_{true};
    std::atomic<int> stops_{0};
    // In microseconds, in a long: 32-bit machines without 8-byte atomic instructions
    // (armel, mipsel) would need libatomic for a long long.
    std::atomic<long> longestPeriod_{0};
    std::thread thread_;
};

// Waits up to 100 ms for fd to be readable, then reads into received once: a whole
// message of a socket that keeps them. False once the output ended.
bool readOnce(int fd, std::string& received, int& reads)
{
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0)
        return true;
    static char chunk[1 << 17];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0)
        return false;
    received.append(chunk, static_cast<std::size_t>(got));
    ++reads;
    return true;
}

// Reads from fd into received until it holds wanted, the output ends, or a minute has
// passed; whether wanted arrived.
bool readUntil(int fd, const std::string& wanted, std::string& received)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int reads = 0;
    while (received.find(wanted) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline || !readOnce(fd, received, reads))
            return false;
    }
    return true;
}

// Reads from fd into received what can be read without waiting.
void readWhatIsThere(int fd, std::string& received)
{
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 0) > 0) {
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return;
        received.append(chunk, static_cast<std::size_t>(got));
    }
}

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        ASSERT_GT(written, 0);
        done += static_cast<std::size_t>(written);
    }
}

TEST(KillWhileBusy, EarlyResultArrivesBeforeTheKill)
{
    if (processorTime(::getpid()) < 0)
        GTEST_SKIP() << "no processor time per process in /proc";
    const std::string input = slowSession();
    // In a pipe that holds it, written while the program is stopped.
    ASSERT_LT(input.size(), 64u * 1024) << "one read must take the whole input";
    tarskTest::ProgramSetup setup;
    setup.feedInput = true;
    setup.readOutput = true;
    // Below the test in priority, so that the throttle stops it on time.
    setup.niceness = 10;
    tarskTest::ChildProgram program(setup);
    const pid_t child = program.pid();
    const int output = program.output();

    // Given before the first stop, the input could be evaluated all at once while the
    // throttle's thread waits to be scheduled.
    Throttle throttle(child);
    throttle.waitForTheFirstStop();
    writeAll(program.input(), input);
    program.closeInput();
    std::string received;
    readUntil(output, earlyResult, received);
    const bool lastSeenWithEarly = received.find(lastResult) != std::string::npos;
    throttle.stop();
    ::kill(child, SIGTERM);
    const tarskTest::ProgramRun run = program.wait();

    EXPECT_NE(received.find(earlyResult), std::string::npos) << "the early result never came";
    EXPECT_FALSE(lastSeenWithEarly) << "the early result came only with the end of the input";
    // SIGTERM keeps its default action.
    ASSERT_NE(run.signal, 0) << "exit status " << run.exitStatus;
    EXPECT_EQ(run.signal, SIGTERM);
}

TEST(KillWhileBusy, EarlyResultArrivesWhileOneLongLineIsEvaluated)
{
    if (processorTime(::getpid()) < 0)
        GTEST_SKIP() << "no processor time per process in /proc";
    tarskTest::ProgramSetup setup;
    setup.feedInput = true;
    setup.readOutput = true;
    // Below the test in priority, so that the throttle stops it on time.
    setup.niceness = 10;
    tarskTest::ChildProgram program(setup);
    const pid_t child = program.pid();
    const int input = program.input();
    const int output = program.output();

    // The set-up writes more than a pipe holds: it is written while its output is read.
    const std::string setUp = longLineSetUp();
    std::thread writer([&] { writeAll(input, setUp); });
    std::string received;
    const bool ready = readUntil(output, tableReady, received);
    writer.join();
    std::string early;
    int stops = 0;
    long longestPeriod = 0;
    if (ready) {
        // tarsk flushed before it waited for the long line, so what it writes from now
        // on is new. One write: a single read takes the three lines.
        // As for the input above.
        Throttle throttle(child, true);
        throttle.waitForTheFirstStop();
        writeAll(input, longLine);
        if (readUntil(output, earlyResult, early))
            readWhatIsThere(output, early);
        throttle.stop();
        stops = throttle.stops();
        longestPeriod = throttle.longestPeriod();
    }
    ::kill(child, SIGTERM);
    const tarskTest::ProgramRun run = program.wait();

    ASSERT_TRUE(ready) << "the table was never ready: " << received.substr(0, 200);
    ASSERT_NE(early.find(earlyResult), std::string::npos) << "the early result never came";
    // With it came what tarsk had written out by then, which must not be all of the
    // long line's output.
    EXPECT_EQ(early.find(endOfLongLine), std::string::npos)
        << "the early result came only with the end of the long line, in "
        << early.size() << " bytes, after " << stops << " stops, the longest period "
        << longestPeriod << " us of processor time";
    ASSERT_NE(run.signal, 0) << "exit status " << run.exitStatus;
    EXPECT_EQ(run.signal, SIGTERM);
}

// The output of the long run of slow lines, standard output a socket that keeps every
// write a message of its own: it goes out each time it has waited 50 ms by the
// program's clock, which runs on while the throttle stops the program for 60 ms, so in
// about as many writes as the throttle stopped it (each of its periods of processor
// time evaluates several lines), never in fewer than a third of them.
TEST(KillWhileBusy, OutputGoesOutAsItAges)
{
    if (processorTime(::getpid()) < 0)
        GTEST_SKIP() << "no processor time per process in /proc";
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    const int room = 1 << 20;
    ::setsockopt(sockets[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    tarskTest::ProgramSetup setup;
    // Long enough for 30 periods of processor time at any speed of the program: 20,000
    // lines ended after 5 periods on an idle machine.
    setup.input = slowSession(200000);
    setup.outputDescriptor = sockets[0];
    setup.niceness = 10;
    tarskTest::ChildProgram program(setup);
    ::close(sockets[0]);

    constexpr int enoughStops = 30;
    // Periods of 5 ms: the program looks at its clock at every 16th formula, and under
    // the sanitizers 16 of these formulas take more than 0.5 ms, so that periods that
    // short would see the clock only every few stops.
    Throttle throttle(program.pid(), false, 5'000'000);
    std::string received;
    int writes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (throttle.stops() < enoughStops && std::chrono::steady_clock::now() < deadline &&
           readOnce(sockets[1], received, writes)) {
    }
    const int stops = throttle.stops();
    throttle.stop();
    ::kill(program.pid(), SIGTERM);
    program.wait();
    ::close(sockets[1]);

    EXPECT_GE(stops, enoughStops) << "the session ended after " << stops << " stops";
    EXPECT_GE(writes * 3, stops) << writes << " writes while the program was stopped " << stops << " times";
}

} // namespace
