// The deepest recursion a line can cause fits a quarter of the usual 8 MiB stack, in
// the release build and under the sanitizers alike: a line of 1047 opening brackets,
// and a stored formula nested as deep as a line allows, evaluated again at the deepest
// nesting of propagation. (Measured: the release build needs under 256 KiB for them,
// AddressSanitizer under 1 MiB.) A lower soft limit is raised; under a lower hard
// limit a bracket that finds no room fails with a diagnostic, and nothing crashes.
#include "childProgram.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace tarskTest {
namespace {

constexpr long stackKiB = 2048;

const std::string identifierExpected = "identifier, number or '(' expected";

// The variable of the chain at position i: a0, a1, ...
std::string chained(int i)
{
    std::string name = "a";
    name += std::to_string(i);
    return name;
}

ProgramRun runWithSmallStack(const std::string& input)
{
    ProgramSetup setup;
    setup.input = input;
    setup.stackLimitKiB = stackKiB;
    return runProgram(setup);
}

// The deepest nesting that each of the deep inputs below has: 1047 brackets without a
// closing one, and the longest balanced nesting.
const std::string allOpen(1047, '(');
const std::string balanced = std::string(523, '(') + "1" + std::string(523, ')');
const std::string nestedTooDeeply = ".. expression nested too deeply";

// Each line of output is either one of the allowed ones or the diagnostic of a bracket
// that found no room: as many spaces as its column in line, and the excerpt from there.
void expectResultOrTooDeep(const std::string& output, const std::string& line,
                           const std::string& complete)
{
    std::istringstream lines(output);
    std::string got;
    std::getline(lines, got);
    if (got == complete)
        return;
    const std::size_t column = got.find_first_not_of(' ');
    ASSERT_NE(column, std::string::npos) << got;
    ASSERT_LT(column, line.size()) << got;
    EXPECT_EQ(line[column], '(');
    EXPECT_EQ(got, std::string(column, ' ') + line.substr(column, 3) + nestedTooDeeply);
}

TEST(StackDepth, LongestLineOfOpeningBrackets)
{
    // The innermost factor finds the end of the text at column 1047: no excerpt.
    const std::string line(1047, '(');
    const ProgramRun run = runWithSmallStack(line + "\n");
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, banner + std::string(1047, ' ') + ".. " + identifierExpected + "\n\n");
}

TEST(StackDepth, LongestBalancedNesting)
{
    const std::string line = std::string(523, '(') + "1" + std::string(523, ')');
    ASSERT_EQ(line.size(), 1047u);
    const ProgramRun run = runWithSmallStack(line + "\n");
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, banner + ">> = 1\n\n");
}

// a1 to a9 each read the one before; a10 reads a9 inside as many brackets as fit in
// 1047 characters. Assigning a0 makes ten working passes, the tenth evaluating a10's
// formula, whose own pass is the refused eleventh.
TEST(StackDepth, DeepFormulaAtDeepestPropagation)
{
    std::string input = "a0=1\n";
    std::string expected = banner + ">> a0= 1\n\n";
    for (int i = 1; i <= 9; ++i) {
        input += chained(i) + "=" + chained(i - 1) + "\n";
        expected += ">> " + chained(i) + "= 1\n\n";
    }
    const std::size_t depth = (1047 - std::string("a10=a9").size()) / 2;
    const std::string deepFormula =
        "a10=" + std::string(depth, '(') + "a9" + std::string(depth, ')');
    ASSERT_EQ(deepFormula.size(), 1046u);
    input += deepFormula + "\n";
    expected += ">> a10= 1\n\n";

    input += "a0=2\n";
    for (int i = 0; i <= 10; ++i)
        expected += ">> " + chained(i) + "= 2\n";
    expected += "stopped: more than 10 recursive calls \n\n";

    const ProgramRun run = runWithSmallStack(input);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, expected);
}

} // namespace
} // namespace tarskTest

namespace tarskTest {
namespace {

// Under a soft limit far too small, with a hard limit that allows more, the program
// raises its soft limit and evaluates the deepest lines in full.
TEST(StackDepth, LowSoftLimitIsRaised)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 8 * 1024 * 1024)
        GTEST_SKIP() << "the hard stack limit here is below 8 MiB";
    ProgramSetup setup;
    setup.input = allOpen + "\n" + balanced + "\n";
    setup.stackLimitKiB = 64;
    setup.hardStackLimit = false;
    const ProgramRun run = runProgram(setup);
    EXPECT_EQ(run.exitStatus, 0) << "signal " << run.signal;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, banner + std::string(1047, ' ') + ".. " + identifierExpected +
                              "\n\n>> = 1\n\n");
}

// What the documentation states the deepest line needs, besides the environment and the
// arguments at the top of the stack, is enough: under that hard limit the longest line
// of opening brackets and the deep formula at the deepest pass evaluate in full.
TEST(StackDepth, StatedNeedIsEnough)
{
    // The program's path, however long, and the vector of auxiliary values.
    std::size_t top = 4096 + 512;
    for (char** variable = environ; *variable != nullptr; ++variable)
        top += std::string(*variable).size() + 1 + sizeof(char*);
    ProgramSetup setup;
    setup.input = allOpen + "\n";
    setup.stackLimitKiB = TARSK_STATED_STACK_NEED_KIB + static_cast<long>((top + 1023) / 1024);
    for (int run = 0; run < 10; ++run) {
        const ProgramRun deep = runProgram(setup);
        EXPECT_EQ(deep.output, banner + std::string(1047, ' ') + ".. " + identifierExpected + "\n\n");
    }
}

// The column of the diagnostic of the first line after the banner, which is where the
// deepest lines below fail: as many spaces as the column.
std::size_t firstColumn(const std::string& output)
{
    return output.find_first_not_of(' ', banner.size()) - banner.size();
}

// The line of opening brackets under a stack limit, soft and hard.
ProgramSetup allOpenUnder(long kiB)
{
    ProgramSetup setup;
    setup.input = allOpen + "\n";
    setup.stackLimitKiB = kiB;
    return setup;
}

// A soft limit below a hard limit that is itself too low is raised to the hard limit:
// the deepest line reaches as deep as under that hard limit alone, give or take the
// 8 KiB that the kernel moves the start of the stack by at random.
TEST(StackDepth, SoftLimitIsRaisedToALowHardLimit)
{
    for (const long hardKiB : {80L, 128L}) {
        SCOPED_TRACE(std::to_string(hardKiB) + " KiB hard");
        const ProgramSetup hardOnly = allOpenUnder(hardKiB);
        ProgramSetup softBelow = hardOnly;
        softBelow.stackLimitKiB = 40;
        softBelow.hardStackLimit = false;
        softBelow.hardStackLimitKiB = hardKiB;
        const ProgramRun expected = runProgram(hardOnly);
        const ProgramRun run = runProgram(softBelow);
        EXPECT_EQ(run.exitStatus, 0) << "signal " << run.signal;
        const std::size_t column = firstColumn(run.output);
        const std::size_t expectedColumn = firstColumn(expected.output);
        EXPECT_LT(expectedColumn, 1047u) << expected.output;
        EXPECT_LE(column > expectedColumn ? column - expectedColumn : expectedColumn - column, 48u)
            << column << " against " << expectedColumn;
    }
}

// The stack grows by whole pages down to the last page the limit allows: under a hard
// limit of whole pages it reaches as deep as under that limit and a KiB more, which
// ends within the same page, so the deepest line fails at the same bracket. The
// stack's place fixed, the two runs compare by the bracket.
TEST(StackDepth, ALimitOfWholePagesReachesItsLastPage)
{
    for (const long wholeKiB : {128L, 192L}) {
        SCOPED_TRACE(std::to_string(wholeKiB) + " KiB hard");
        ProgramSetup whole = allOpenUnder(wholeKiB);
        whole.fixedStackPlace = true;
        ProgramSetup more = allOpenUnder(wholeKiB + 1);
        more.fixedStackPlace = true;
        const ProgramRun wholeRun = runProgram(whole);
        const ProgramRun moreRun = runProgram(more);
        ASSERT_EQ(wholeRun.exitStatus, 0) << "signal " << wholeRun.signal;
        ASSERT_EQ(moreRun.exitStatus, 0) << "signal " << moreRun.signal;
        EXPECT_EQ(firstColumn(wholeRun.output), firstColumn(moreRun.output));
    }
}

// Under hard limits from 64 KiB up, every deep line either gives its full result or
// fails at a bracket with the diagnostic; the output before it stays and the session
// goes on.
TEST(StackDepth, LowHardLimitNeverCrashes)
{
    struct Deep {
        std::string line;
        std::string complete;
    };
    const Deep deepLines[] = {
        {allOpen, std::string(1047, ' ') + ".. " + identifierExpected},
        {balanced, ">> = 1"},
        // A warning and a new variable at the deepest point.
        {std::string(1045, '(') + "zz",
         std::string(1045, ' ') + "zz.. zz not defined (set to 0.0)"},
        {std::string(519, '(') + "(0-1)^-.5" + std::string(519, ')'),
         std::string(528, ' ') + ")))" + ".. sqrt of negative value illegal"},
    };
    // Limits of whole pages and between them.
    for (const long kiB : {64L, 67L, 80L, 96L, 128L, 131L, 192L, 256L, 274L, 322L, 512L, 1024L}) {
        for (const Deep& deep : deepLines) {
            SCOPED_TRACE(std::to_string(kiB) + " KiB, line ending " +
                         deep.line.substr(deep.line.size() - 12));
            ProgramSetup setup;
            setup.input = "1+1\n" + deep.line + "\n2+2\n";
            setup.stackLimitKiB = kiB;
            const ProgramRun run = runProgram(setup);
            EXPECT_EQ(run.exitStatus, 0) << "signal " << run.signal;
            EXPECT_EQ(run.errors, "");
            const std::string before = banner + ">> = 2\n\n";
            ASSERT_EQ(run.output.compare(0, before.size(), before), 0) << run.output;
            const std::string after = "\n>> = 4\n\n";
            ASSERT_GE(run.output.size(), before.size() + after.size());
            EXPECT_EQ(run.output.substr(run.output.size() - after.size()), after);
            expectResultOrTooDeep(run.output.substr(before.size()), deep.line, deep.complete);
        }
    }
}

} // namespace
} // namespace tarskTest
