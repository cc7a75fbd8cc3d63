// The command line: --help and --version answer on standard output and end the run;
// every other argument is ignored after one line on standard error, and the session is
// the one that no arguments give.
#include "childProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarskTest {
namespace {

// Statements that a swallowed argument must not change.
constexpr char lines[] = "x=2\nx*3\n";
const std::string session = banner + ">> x= 2\n\n>> = 6\n\n";

ProgramRun runWith(std::vector<std::string> arguments, std::string outputPath = "")
{
    ProgramSetup setup;
    setup.arguments = std::move(arguments);
    setup.input = lines;
    setup.outputPath = std::move(outputPath);
    return runProgram(setup);
}

struct Answer {
    std::vector<std::string> arguments;
    bool help; // the usage, otherwise the version
};

const Answer answers[] = {
    {{"--help"}, true},
    {{"-h"}, true},
    {{"--version"}, false},
    {{"-V"}, false},
    // The first of the options decides, wherever it stands, and nothing else is said.
    {{"f.tsk", "--version", "--help"}, false},
    {{"--bogus", "-h"}, true},
};

TEST(CommandLine, HelpAndVersionAnswerWithoutASession)
{
    for (const Answer& answer : answers) {
        SCOPED_TRACE(::testing::PrintToString(answer.arguments));
        const ProgramRun run = runWith(answer.arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.errors, "");
        if (answer.help) {
            EXPECT_EQ(run.output.rfind("Usage: tarsk [-h | --help | -V | --version]\n", 0), 0u)
                << run.output;
            for (const char* part : {"standard input", "Ctrl-D on an empty line"})
                EXPECT_NE(run.output.find(part), std::string::npos) << part;
            EXPECT_TRUE(run.output.ends_with("\n\nEverything else is in the manual page: man tarsk\n"))
                << run.output;
        } else {
            // The GNU form: name and version alone on the first line, the copyright,
            // the licence of this build, and the disclaimer.
            EXPECT_EQ(run.output.rfind("tarsk " TARSK_VERSION "\n"
                                       "Copyright (C) 2026 The tarsk developers\n"
                                       "License " TARSK_BUILD_LICENCE ": ",
                                       0),
                      0u)
                << run.output;
            EXPECT_TRUE(run.output.ends_with(
                "\nThis is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n"))
                << run.output;
        }
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails)
{
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const ProgramRun run = runWith({option}, "/dev/full");
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors, "tarsk: write error: No space left on device\n");
    }
}

struct Ignored {
    std::vector<std::string> arguments;
    const char* notice;
};

const Ignored ignored[] = {
    {{"f.tsk"}, "tarsk: arguments are ignored: 'f.tsk'; to run a file: tarsk < f.tsk\n"},
    // Each argument quoted for the shell; the hint names the first that is no option,
    // quoted only where the shell needs it.
    {{"-x", "my sums.tsk", "b"},
     "tarsk: arguments are ignored: '-x' 'my sums.tsk' 'b'; to run a file: "
     "tarsk < 'my sums.tsk'\n"},
    {{"it's"}, "tarsk: arguments are ignored: 'it'\\''s'; to run a file: tarsk < 'it'\\''s'\n"},
    {{"--bogus", ""}, "tarsk: arguments are ignored: '--bogus' ''; to run a file: tarsk < ''\n"},
    {{"--", "--verbose"},
     "tarsk: arguments are ignored: '--' '--verbose'; to run a file: tarsk < file\n"},
    // Unquoted: letters, digits and the punctuation a shell takes as it is, to the
    // ends of each range; quoted: the bytes just beyond them.
    {{"AZaz09%+,-./:=@_"},
     "tarsk: arguments are ignored: 'AZaz09%+,-./:=@_'; to run a file: tarsk < AZaz09%+,-./:=@_\n"},
    {{"["}, "tarsk: arguments are ignored: '['; to run a file: tarsk < '['\n"},
    {{"`"}, "tarsk: arguments are ignored: '`'; to run a file: tarsk < '`'\n"},
    {{"{"}, "tarsk: arguments are ignored: '{'; to run a file: tarsk < '{'\n"},
    // A control byte cannot reach a terminal through the notice.
    {{"\x1b[2J"}, "tarsk: arguments are ignored: '^[[2J'; to run a file: tarsk < '^[[2J'\n"},
};

TEST(CommandLine, OtherArgumentsAreIgnoredAfterOneNotice)
{
    for (const Ignored& run : ignored) {
        SCOPED_TRACE(::testing::PrintToString(run.arguments));
        const ProgramRun result = runWith(run.arguments);
        EXPECT_EQ(result.errors, run.notice);
        EXPECT_EQ(result.output, session);
        EXPECT_EQ(result.exitStatus, 0);
    }
}

TEST(CommandLine, NoArgumentsNoNotice)
{
    const ProgramRun run = runWith({});
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, session);
    EXPECT_EQ(run.exitStatus, 0);
}

} // namespace
} // namespace tarskTest
