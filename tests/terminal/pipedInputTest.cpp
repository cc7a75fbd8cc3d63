// Standard input a pipe, standard output a terminal: the program reads the pipe as it
// reads any pipe, without the line editor, so the terminal shows the program's output
// and no echo of the lines it read.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(PipedInputAtATerminal, ReadsThePipeWithoutTheLineEditor)
{
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        ::close(input[0]);
        ::close(input[1]);
        GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
    }
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[0]);
        ::close(input[1]);
        char term[] = "TERM=xterm";
        char inputrc[] = "INPUTRC=/dev/null";
        char home[] = "HOME=/nonexistent";
        char* environment[] = {term, inputrc, home, nullptr};
        ::execle(TARSK_PROGRAM, TARSK_PROGRAM, static_cast<char*>(nullptr), environment);
        std::_Exit(127);
    }
    ::close(input[0]);
    const std::string lines = "x=2\nx*3\n";
    EXPECT_EQ(::write(input[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(input[1]);

    // Everything the program writes, until it closes the terminal (EIO) or the deadline.
    std::string transcript;
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < stop) {
        pollfd output{master, POLLIN, 0};
        if (::poll(&output, 1, 50) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(master, chunk, sizeof chunk);
        if (got <= 0)
            closed = true;
        else
            transcript.append(chunk, static_cast<std::size_t>(got));
    }
    if (!closed)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);

    EXPECT_TRUE(closed) << "the program did not end at the end of the pipe";
    EXPECT_EQ(transcript, "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \r\n"
                          "print statement !, or just expression e.g. 3*(5+x)\r\n"
                          "\r\n"
                          ">> x= 2\r\n"
                          "\r\n"
                          ">> = 6\r\n"
                          "\r\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
