// The program answers each line before it sees the next: driven through pipes, it must
// have written a line's whole output by the time it waits for more input, although its
// output is buffered. Pipes set non-blocking by the parent are waited on, not failed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Long enough for any machine; only a program that never answers waits this long.
constexpr int answerTimeoutMs = 20000;

// Which ends of the program's pipes the parent makes non-blocking.
struct Blocking {
    bool nonBlockingInput = false;
    bool nonBlockingOutput = false;
};

class PipedProgram {
public:
    explicit PipedProgram(Blocking blocking = {})
    {
        std::signal(SIGPIPE, SIG_IGN);
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            throw std::runtime_error("pipe failed");
        // Before the fork, so that no read or write of the program comes first.
        if (blocking.nonBlockingInput)
            ::fcntl(toChild[0], F_SETFL, ::fcntl(toChild[0], F_GETFL) | O_NONBLOCK);
        if (blocking.nonBlockingOutput)
            ::fcntl(fromChild[1], F_SETFL, ::fcntl(fromChild[1], F_GETFL) | O_NONBLOCK);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
                ::close(fd);
            ::execl(TARSK_PROGRAM, TARSK_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
    }
    ~PipedProgram()
    {
        closeInput();
        ::close(output_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Everything written up to the empty line that ends an answer; what came so far
    // when the program stops writing, or ends, before that.
    std::string readAnswer()
    {
        std::string answer;
        while (answer.size() < 2 || answer.compare(answer.size() - 2, 2, "\n\n") != 0) {
            pollfd ready = {output_, POLLIN, 0};
            if (::poll(&ready, 1, answerTimeoutMs) <= 0)
                break;
            char chunk[4096];
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got <= 0)
                break;
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        return answer;
    }

    void closeInput()
    {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    // Everything the program writes until it closes its output.
    std::string readToEnd()
    {
        std::string text;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got <= 0)
                return text;
            text.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Waits until the program's output pipe is full (within a page) and the program
    // sleeps, waiting for room, or has ended.
    void waitUntilOutputStalls()
    {
        const int capacity = ::fcntl(output_, F_GETPIPE_SZ);
        for (int tries = 0; tries < answerTimeoutMs; ++tries) {
            int queued = 0;
            ::ioctl(output_, FIONREAD, &queued);
            if (queued > capacity - 4096 && state() != 'R')
                return;
            ::usleep(1000);
        }
        ADD_FAILURE() << "the output pipe never filled";
    }

    // The exit status once the program has ended.
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // The scheduler's state of the program: R running, S sleeping, Z ended.
    char state() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string pid, name;
        char state = 'R';
        stat >> pid >> name >> state;
        return state;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

TEST(Pipes, EveryLineIsAnsweredBeforeTheNextIsWritten)
{
    struct Exchange {
        const char* line;
        const char* answer;
    };
    const Exchange exchanges[] = {
        {"1+1", ">> = 2\n\n"},
        {"x=5", ">> x= 5\n\n"},
        {"y=x*3", ">> y= 15\n\n"},
        {"X=2", ">> X= 2\n>> y= 6\n\n"},
        {"3 4", "  4.. end of input expected\n\n"},
        {"!", "x\t2 (X=2)\ny\t6 (y=x*3)\n\n"},
        {"", ".. identifier, number or '(' expected\n\n"},
    };
    PipedProgram program;
    EXPECT_EQ(program.readAnswer(), "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n"
                                    "print statement !, or just expression e.g. 3*(5+x)\n\n");
    for (const Exchange& exchange : exchanges) {
        SCOPED_TRACE(exchange.line);
        program.send(exchange.line);
        EXPECT_EQ(program.readAnswer(), exchange.answer);
    }
    program.closeInput();
    EXPECT_EQ(program.readAnswer(), "");
    EXPECT_EQ(program.wait(), 0);
}

// The program reaches its first read before the test writes anything, so a
// non-blocking input has nothing for it at first.
TEST(Pipes, NonBlockingInputIsWaitedFor)
{
    PipedProgram program(Blocking{true, false});
    EXPECT_EQ(program.readAnswer(), "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n"
                                    "print statement !, or just expression e.g. 3*(5+x)\n\n");
    program.send("1+1");
    EXPECT_EQ(program.readAnswer(), ">> = 2\n\n");
    program.send("2*3");
    EXPECT_EQ(program.readAnswer(), ">> = 6\n\n");
    program.closeInput();
    EXPECT_EQ(program.readAnswer(), "");
    EXPECT_EQ(program.wait(), 0);
}

// Listings fill the output pipe while the test does not read; the program waits for
// room, and every byte arrives.
TEST(Pipes, NonBlockingOutputWaitsForASlowReader)
{
    std::string formula = "long=1";
    while (formula.size() + 2 <= 1000)
        formula += "+1";
    const int listings = 500;
    PipedProgram program(Blocking{false, true});
    program.send(formula);
    std::string expected = "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n"
                           "print statement !, or just expression e.g. 3*(5+x)\n\n"
                           ">> long= 498\n\n";
    for (int i = 0; i < listings; ++i) {
        program.send("!");
        expected += "long\t498 (" + formula + ")\n\n";
    }
    program.waitUntilOutputStalls();
    program.closeInput();
    EXPECT_EQ(program.readToEnd(), expected);
    EXPECT_EQ(program.wait(), 0);
}

} // namespace
