// The deepest recursion a line can cause fits a quarter of the usual 8 MiB stack, in
// the release build and under the sanitizers alike: a line of 1047 opening brackets,
// and a stored formula nested as deep as a line allows, evaluated again at the deepest
// nesting of propagation. (Measured: the release build needs under 256 KiB for them,
// AddressSanitizer under 1 MiB.)
#include "runProgram.h"

#include <gtest/gtest.h>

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
