// The program answers each line before it sees the next: driven through pipes, it must
// have written a line's whole output by the time it waits for more input, although its
// output is buffered. Pipes set non-blocking by the parent are waited on, not failed.
#include "childProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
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
    explicit PipedProgram(Blocking blocking = {}) : program_(setupFor(blocking))
    {
        std::signal(SIGPIPE, SIG_IGN);
    }

    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        const ssize_t written = ::write(program_.input(), text.data(), text.size());
        ASSERT_EQ(written, static_cast<ssize_t>(text.size()));
    }

    // Everything written up to the empty line that ends an answer; what came so far
    // when the program stops writing, or ends, before that.
    std::string readAnswer()
    {
        std::string answer;
        while (answer.size() < 2 || answer.compare(answer.size() - 2, 2, "\n\n") != 0) {
            pollfd ready = {program_.output(), POLLIN, 0};
            if (::poll(&ready, 1, answerTimeoutMs) <= 0)
                break;
            char chunk[4096];
            const ssize_t got = ::read(program_.output(), chunk, sizeof chunk);
            if (got <= 0)
                break;
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        return answer;
    }

    void closeInput() { program_.closeInput(); }

    // Everything the program writes until it closes its output.
    std::string readToEnd() { return tarskTest::readToEnd(program_.output()); }

    // Waits until the program sleeps with output queued in its pipe, twice in a row with
    // the same bytes queued, or has ended. Once every line was sent it has nothing else
    // to wait for than room in the pipe, which is full then: by its count of buffers, not
    // necessarily of bytes, as the program's timed flushes may leave buffers part full
    // (on a slow machine they are many).
    void waitUntilOutputStalls()
    {
        int before = -1;
        for (int tries = 0; tries < answerTimeoutMs; ++tries) {
            int queued = 0;
            ::ioctl(program_.output(), FIONREAD, &queued);
            const char now = state();
            if (now == 'Z' || (now == 'S' && queued > 0 && queued == before))
                return;
            before = now == 'S' ? queued : -1;
            ::usleep(1000);
        }
        ADD_FAILURE() << "the program never stalled on its output";
    }

    // The exit status once the program has ended.
    int wait() { return program_.wait().exitStatus; }

private:
    // Pipes both ways, set non-blocking before the fork so that no read or write of
    // the program comes first. The program inherits SIGPIPE ignored, as from this test.
    static tarskTest::ProgramSetup setupFor(Blocking blocking)
    {
        tarskTest::ProgramSetup setup;
        setup.feedInput = true;
        setup.readOutput = true;
        setup.nonBlockingInput = blocking.nonBlockingInput;
        setup.nonBlockingOutput = blocking.nonBlockingOutput;
        setup.ignoreBrokenPipe = true;
        return setup;
    }

    // The scheduler's state of the program: R running, S sleeping, Z ended.
    char state() const
    {
        std::ifstream stat("/proc/" + std::to_string(program_.pid()) + "/stat");
        std::string pid, name;
        char state = 'R';
        stat >> pid >> name >> state;
        return state;
    }

    tarskTest::ChildProgram program_;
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
