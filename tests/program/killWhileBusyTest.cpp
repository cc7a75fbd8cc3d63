// Output of finished lines reaches a reader while tarsk is still busy with later ones,
// so a kill does not take it along: behind a long run of slow lines, and behind one
// long line. The later lines are made slow by stopping the program most of the time
// (SIGSTOP and SIGCONT in turn), as a loaded machine would; all of their input and
// output fit the buffers, so only the age of the output can send the early result out
// before the input ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// x with nine formulas reading it, each of 1047 characters; then the early result;
// then assignments to x, each evaluating the nine again; then a last result.
std::string slowSession()
{
    std::string input = "x=1\n";
    for (int k = 1; k <= 9; ++k) {
        // Appended piece by piece: g++ 12 warns wrongly on "f" + std::to_string(k).
        std::string formula = "f";
        formula += std::to_string(k);
        formula += "=x";
        while (formula.size() + 5 <= 1047)
            formula += "*2^.5";
        input += formula + "\n";
    }
    input += "1+1\n";
    for (int k = 2; k < 182; ++k) {
        input += "x=";
        input += std::to_string(k);
        input += "\n";
    }
    return input + "7*6\n";
}

// x with 900 formulas reading it, each of 1047 characters whose value is x's, and a
// last line that shows the table is ready; then, in one write, the early result, the
// long line that evaluates the 900 formulas again, and a last result. The long line
// writes some 51 KB, which the output buffer holds.
std::string longLineSetUp()
{
    std::string input = "x=1\n";
    for (int k = 1; k <= 900; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "f%04d", k);
        std::string formula = name;
        formula += "=x";
        while (formula.size() + 4 <= 1047)
            formula += "+x-x";
        input += formula + "\n";
    }
    return input + "ready=1\n";
}

const std::string tableReady = ">> ready= 1\n";
const std::string longLine = "1+1\nx=2\n7*6\n";
// The echo of the last formula that the long line evaluates again.
const std::string endOfLongLine = ">> f0900= 2\n";

const std::string earlyResult = ">> = 2\n";
const std::string lastResult = ">> = 42\n";

// Runs for 1 ms in every 31 until stopped.
class Throttle {
public:
    explicit Throttle(pid_t child) : thread_([this, child] { run(child); }) {}
    ~Throttle() { stop(); }
    Throttle(const Throttle&) = delete;
    Throttle& operator=(const Throttle&) = delete;

    // Leaves the child running.
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run(pid_t child)
    {
        while (running_) {
            ::kill(child, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ::kill(child, SIGCONT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::atomic<bool> running_{true};
    std::thread thread_;
};

// Reads from fd into received until it holds wanted, the output ends, or a minute has
// passed; whether wanted arrived.
bool readUntil(int fd, const std::string& wanted, std::string& received)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received.find(wanted) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        received.append(chunk, static_cast<std::size_t>(got));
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
    const std::string input = slowSession();
    ASSERT_LT(input.size(), 64u * 1024) << "one read must take the whole input";
    char path[] = "/tmp/tarsk-slow-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    ::unlink(path);
    ASSERT_EQ(::write(file, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ASSERT_EQ(::lseek(file, 0, SEEK_SET), 0);
    int output[2];
    ASSERT_EQ(::pipe(output), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(file, STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::execl(TARSK_PROGRAM, TARSK_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(file);
    ::close(output[1]);

    Throttle throttle(child);
    std::string received;
    readUntil(output[0], earlyResult, received);
    const bool lastSeenWithEarly = received.find(lastResult) != std::string::npos;
    throttle.stop();
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(output[0]);

    EXPECT_NE(received.find(earlyResult), std::string::npos) << "the early result never came";
    EXPECT_FALSE(lastSeenWithEarly) << "the early result came only with the end of the input";
    // SIGTERM keeps its default action.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(KillWhileBusy, EarlyResultArrivesWhileOneLongLineIsEvaluated)
{
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(input[1]);
        ::close(output[0]);
        ::execl(TARSK_PROGRAM, TARSK_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);

    // The set-up writes less than a pipe holds, so it can be written before it is read.
    writeAll(input[1], longLineSetUp());
    std::string received;
    const bool ready = readUntil(output[0], tableReady, received);
    std::string early;
    if (ready) {
        // tarsk flushed before it waited for the long line, so what it writes from now
        // on is new. One write: a single read takes the three lines.
        Throttle throttle(child);
        writeAll(input[1], longLine);
        if (readUntil(output[0], earlyResult, early))
            readWhatIsThere(output[0], early);
        throttle.stop();
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(input[1]);
    ::close(output[0]);

    ASSERT_TRUE(ready) << "the table was never ready: " << received.substr(0, 200);
    ASSERT_NE(early.find(earlyResult), std::string::npos) << "the early result never came";
    // With it came what tarsk had written out by then, which must not be all of the
    // long line's output.
    EXPECT_EQ(early.find(endOfLongLine), std::string::npos)
        << "the early result came only with the end of the long line, in "
        << early.size() << " bytes";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
