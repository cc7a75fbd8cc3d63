// Standard input a pipe, standard output a terminal: the program reads the pipe as it
// reads any pipe, without the line editor, so the terminal shows the program's output
// and no echo of the lines it read.
#include "terminalProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

TEST(PipedInputAtATerminal, ReadsThePipeWithoutTheLineEditor)
{
    tarskTest::TerminalSetup setup;
    setup.pipeInput = true;
    tarskTest::TerminalProgram program;
    if (!program.start(setup))
        GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
    const std::string lines = "x=2\nx*3\n";
    EXPECT_EQ(::write(program.input(), lines.data(), lines.size()),
              static_cast<ssize_t>(lines.size()));
    program.closeInput();

    // Everything the program writes, until it closes the terminal (EIO) or the deadline.
    const bool closed = program.readUntilClosed();
    if (!closed)
        program.stop();
    EXPECT_TRUE(closed) << "the program did not end at the end of the pipe";
    EXPECT_EQ(program.transcript(), "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \r\n"
                                    "print statement !, or just expression e.g. 3*(5+x)\r\n"
                                    "\r\n"
                                    ">> x= 2\r\n"
                                    "\r\n"
                                    ">> = 6\r\n"
                                    "\r\n");
    EXPECT_EQ(program.exitStatus(), 0);
}

} // namespace
