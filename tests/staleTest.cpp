// A variable is stale when a name its formula reads was stored after it: what a pass
// refused by the budget leaves behind, and nothing else. A later evaluation clears it.
#include "language/evaluate.h"
#include "language/sessionState.h"
#include "language/textOutput.h"
#include "table/variableTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarsk {
namespace {

class StaleTest : public ::testing::Test {
protected:
    void run(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            evaluateInputLine(session, line.c_str(), out, out);
    }

    // The stored variables that are stale, in table order.
    std::vector<std::string> stale() const
    {
        std::vector<std::string> names;
        for (const auto& [name, entry] : session.table)
            if (isStale(session.table, entry))
                names.push_back(name);
        return names;
    }

    SessionState session;
    StringOutput out;
};

TEST_F(StaleTest, AChainCutShortByTheBudgetIsStaleWhereItStopped)
{
    std::vector<std::string> chain = {"a0=1"};
    for (int i = 1; i < 10000; ++i)
        chain.push_back("a" + std::to_string(i) + "=a" + std::to_string(i - 1) + "+1");
    run(chain);
    EXPECT_TRUE(stale().empty());
    run({"a0=2"});
    // a0 ... a10 were evaluated again; a11 reads a10, stored after it.
    EXPECT_EQ(stale(), std::vector<std::string>{"a11"});
    EXPECT_EQ(findVariable(session.table, "a10")->value, 12.0);
    EXPECT_EQ(findVariable(session.table, "a11")->value, 12.0);
    run({"a11=a10+1"});
    EXPECT_EQ(stale(), std::vector<std::string>{"a22"});
    EXPECT_EQ(findVariable(session.table, "a21")->value, 23.0);
}

TEST_F(StaleTest, AFanOutLeavesTheReaderOfItsLastBranchStale)
{
    std::vector<std::string> lines = {"x=1"};
    for (char branch = 'a'; branch <= 'j'; ++branch)
        lines.push_back(std::string(1, branch) + "=x");
    lines.push_back("z=j");
    run(lines);
    run({"x=2"});
    EXPECT_EQ(stale(), std::vector<std::string>{"z"});
    EXPECT_EQ(findVariable(session.table, "j")->value, 2.0);
    EXPECT_EQ(findVariable(session.table, "z")->value, 1.0);
    run({"z=j"});
    EXPECT_TRUE(stale().empty());
}

TEST_F(StaleTest, WhatPropagationReachesIsNeverStale)
{
    // A name read before it was stored, a formula reading its own target, a diamond, a
    // formula replaced by one that reads other names, in any letter case.
    run({"y=Q*2", "q=3", "x=x+1", "x=x+1", "top=1", "l=top", "r=top", "d=l+r", "TOP=5",
         "w=top", "w=7", "top=6"});
    EXPECT_TRUE(stale().empty());
    EXPECT_EQ(findVariable(session.table, "y")->value, 6.0);
    EXPECT_EQ(findVariable(session.table, "d")->value, 12.0);
}

TEST_F(StaleTest, ADefaultEntryIsNotStaleAndStoresAreNumberedInOrder)
{
    run({"y=q"});
    const VariableEntry* q = findVariable(session.table, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->stored, 0u);
    EXPECT_FALSE(isStale(session.table, *q));
    const std::uint64_t before = findVariable(session.table, "y")->stored;
    run({"q=1"});
    EXPECT_GT(findVariable(session.table, "q")->stored, before);
    EXPECT_GT(findVariable(session.table, "y")->stored, findVariable(session.table, "q")->stored);
    EXPECT_EQ(session.table.lastStore(), findVariable(session.table, "y")->stored);
}

} // namespace
} // namespace tarsk
