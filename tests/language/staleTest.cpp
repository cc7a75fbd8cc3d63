// A value is stale when it was computed from a value that is stale or out of date: what
// a pass that the budget refused, or that was stopped, leaves behind, with everything
// downstream of it, and nothing else. Evaluating a formula again clears its mark unless
// it read a stale value.
#include "language/evaluate.h"
#include "language/frontEndHook.h"
#include "language/sessionState.h"
#include "language/textOutput.h"
#include "table/variableTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarsk {
namespace {

using Names = std::vector<std::string>;

// The name a<i>, put together so that no compiler sees an overlapping copy in it.
std::string link(int i)
{
    std::string name = "a";
    name += std::to_string(i);
    return name;
}

// The names a<first> to a<last>.
Names chainNames(int first, int last)
{
    Names names;
    for (int i = first; i <= last; ++i)
        names.push_back(link(i));
    return names;
}

// a0=1, then a<i>=a<i-1>+1 up to a<last>.
std::vector<std::string> chain(int last)
{
    std::vector<std::string> lines = {"a0=1"};
    for (int i = 1; i <= last; ++i)
        lines.push_back(link(i) + "=" + link(i - 1) + "+1");
    return lines;
}

class StaleTest : public ::testing::Test {
protected:
    void run(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            evaluateInputLine(session, line.c_str(), out, out);
    }

    // The stored variables that are stale, in table order.
    Names stale() const
    {
        Names names;
        for (const auto& [name, entry] : session.table)
            if (isStale(entry))
                names.push_back(name);
        // The table's count of its marks goes with them.
        EXPECT_EQ(session.table.staleCount(), names.size());
        return names;
    }

    double value(const char* name) { return findVariable(session.table, name)->value; }
    const VariableEntry* find(const char* name) { return findVariable(session.table, name); }

    SessionState session;
    StringOutput out;
};

TEST_F(StaleTest, AChainCutShortByTheBudgetIsStaleFromWhereItStoppedToItsEnd)
{
    run(chain(40));
    EXPECT_TRUE(stale().empty());
    run({"a0=2"});
    // a0 ... a10 were evaluated again; a11 reads a10, stored after it, and a12 ... a40
    // were computed from a11.
    EXPECT_EQ(stale(), chainNames(11, 40));
    EXPECT_EQ(value("a10"), 12.0);
    EXPECT_EQ(value("a11"), 12.0);
    EXPECT_EQ(value("a40"), 41.0);
    run({"a11=a10+1"});
    EXPECT_EQ(stale(), chainNames(22, 40));
    EXPECT_EQ(value("a21"), 23.0);
    run({"a22=a21+1", "a33=a32+1"});
    EXPECT_TRUE(stale().empty());
    EXPECT_EQ(value("a40"), 42.0);
}

TEST_F(StaleTest, AFanOutLeavesTheDownstreamOfItsLastBranchStale)
{
    // z reads the last branch, y and k are downstream of z, and v reads both a branch
    // evaluated in time and z, which it met before z was left behind.
    std::vector<std::string> lines = {"x=1"};
    for (char branch = 'a'; branch <= 'j'; ++branch)
        lines.push_back(std::string(1, branch) + "=x");
    run(lines);
    run({"z=j", "y=z+1", "k=y", "v=a+z", "u=a"});
    run({"x=2"});
    EXPECT_EQ(stale(), (Names{"k", "v", "y", "z"}));
    EXPECT_EQ(value("j"), 2.0);
    EXPECT_EQ(value("z"), 1.0);
    EXPECT_EQ(value("v"), 3.0);
    run({"z=j"});
    EXPECT_TRUE(stale().empty());
    EXPECT_EQ(value("k"), 3.0);
    EXPECT_EQ(value("v"), 4.0);
}

TEST_F(StaleTest, AFormulaThatReadsAStaleValueStaysStaleWhenEvaluatedAgain)
{
    run(chain(20));
    run({"a0=2", "b=a15*2", "c=1", "a15=a14+c"});
    // a15 read a14, still stale: it stays stale, and so do its readers.
    EXPECT_EQ(stale(), (Names{"a11", "a12", "a13", "a14", "a15", "a16", "a17", "a18", "a19",
                              "a20", "b"}));
    run({"a15=c", "b=c"});
    EXPECT_EQ(stale(), chainNames(11, 14));
}

TEST_F(StaleTest, FormulasThatReadEachOtherAreBothStaleWhenTheBudgetStopsThem)
{
    run({"a=b+1", "b=a+1"});
    EXPECT_EQ(value("a"), 11.0);
    EXPECT_EQ(value("b"), 12.0);
    EXPECT_EQ(stale(), (Names{"a", "b"}));
}

bool alwaysStop(void*) noexcept
{
    return true;
}

TEST_F(StaleTest, APassStoppedByTheFrontEndLeavesWhatItDidNotReachStale)
{
    run({"x=1", "p=x", "q=x", "r=q", "s=1"});
    FrontEndHook hook;
    hook.stopRequested = alwaysStop;
    session.installHook(hook);
    run({"x=2"});
    EXPECT_EQ(stale(), (Names{"p", "q", "r"}));
    EXPECT_EQ(value("p"), 1.0);
    session.installHook({});
    run({"x=3"});
    EXPECT_TRUE(stale().empty());
    EXPECT_EQ(value("r"), 3.0);
}

TEST_F(StaleTest, WhatPropagationReachesIsNeverStale)
{
    // A name read before it was stored, a formula reading its own target, a diamond, a
    // formula replaced by one that reads other names, in any letter case.
    run({"y=Q*2", "q=3", "x=x+1", "x=x+1", "top=1", "l=top", "r=top", "d=l+r", "TOP=5",
         "w=top", "w=7", "top=6"});
    EXPECT_TRUE(stale().empty());
    EXPECT_EQ(value("y"), 6.0);
    EXPECT_EQ(value("d"), 12.0);
}

TEST_F(StaleTest, ADefaultEntryIsNotStaleAndStoresAreNumberedInOrder)
{
    run({"y=q"});
    const VariableEntry* q = find("q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->stored, 0u);
    EXPECT_FALSE(isStale(*q));
    const std::uint64_t before = find("y")->stored;
    run({"q=1"});
    EXPECT_GT(find("q")->stored, before);
    EXPECT_GT(find("y")->stored, find("q")->stored);
    EXPECT_EQ(session.table.lastStore(), find("y")->stored);
}

} // namespace
} // namespace tarsk
