// Failures of the platform end the program with status 1 and one line on standard
// error; the end of input is the one normal end, with status 0 and nothing on standard
// error.
#include "childProgram.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace tarskTest {
namespace {

// Where standard input comes from and standard output goes in one case.
struct Streams {
    const char* inputPath;  // null: some lines of text
    const char* outputPath; // null: captured, unless into the closed pipe
    bool closedPipe;
    bool ignoreBrokenPipe;
    bool closedStreams = false; // both standard input and standard output closed
};

struct FailureCase {
    const char* name;
    Streams streams;
    int exitStatus;
    int signal;
    const char* errors;
};

// Lines that would all be evaluated if the program went on after a failed write.
ProgramSetup setupFor(const Streams& streams)
{
    ProgramSetup setup;
    setup.input = "x=1\n!\n1/3\n";
    setup.inputPath = streams.inputPath != nullptr ? streams.inputPath : "";
    setup.outputPath = streams.outputPath != nullptr ? streams.outputPath : "";
    setup.outputToClosedPipe = streams.closedPipe;
    setup.ignoreBrokenPipe = streams.ignoreBrokenPipe;
    setup.closeInputAndOutput = streams.closedStreams;
    return setup;
}

const FailureCase failureCases[] = {
    {"StdoutIsDevFull", {nullptr, "/dev/full", false, false}, 1, 0,
     "tarsk: write error: No space left on device\n"},
    // Endless input: only stopping at the first failed write ends this run.
    {"StdoutIsDevFullWithEndlessInput", {"/dev/urandom", "/dev/full", false, false}, 1, 0,
     "tarsk: write error: No space left on device\n"},
    {"ClosedPipeWithSigpipeIgnored", {nullptr, nullptr, true, true}, 1, 0,
     "tarsk: write error: Broken pipe\n"},
    // With SIGPIPE at its default the signal ends the program, silently.
    {"ClosedPipeWithSigpipeDefault", {nullptr, nullptr, true, false}, -1, SIGPIPE, ""},
    {"StdinIsDirectory", {"/", nullptr, false, false}, 1, 0,
     "tarsk: read error: Is a directory\n"},
    // The banner's write fails before the first read does; both are reported.
    {"BothStreamsClosed", {nullptr, nullptr, false, false, true}, 1, 0,
     "tarsk: read error: Bad file descriptor\ntarsk: write error: Bad file descriptor\n"},
    {"EndOfInput", {nullptr, nullptr, false, false}, 0, 0, ""},
    {"EmptyInput", {"/dev/null", nullptr, false, false}, 0, 0, ""},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class PlatformFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PlatformFailure, EndsWithItsStatusAndMessage)
{
    const FailureCase& failure = GetParam();
    const ProgramRun run = runProgram(setupFor(failure.streams));
    EXPECT_EQ(run.exitStatus, failure.exitStatus);
    EXPECT_EQ(run.signal, failure.signal);
    EXPECT_EQ(run.errors, failure.errors);
}

INSTANTIATE_TEST_SUITE_P(Program, PlatformFailure, testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Before it waits for input the program has written everything so far: a read that
// fails at once still leaves the banner on standard output.
TEST(PlatformFailureOutput, BannerPrecedesReadError)
{
    ProgramSetup setup;
    setup.inputPath = "/";
    const ProgramRun run = runProgram(setup);
    EXPECT_EQ(run.output, banner);
}

TEST(PlatformFailureOutput, EndOfInputKeepsEveryLine)
{
    ProgramSetup setup;
    setup.input = "x=1\n1/3";
    const ProgramRun run = runProgram(setup);
    EXPECT_EQ(run.output, banner + ">> x= 1\n\n>> = 0.3333333333333333\n\n");
}

} // namespace
} // namespace tarskTest
