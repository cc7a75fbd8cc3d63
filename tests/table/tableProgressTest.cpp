// The table's stretches of work that grow with it call the progress hook at least once
// in every progressStep names rehashed or readers visited, so that a front end can
// write out waiting output during them: the growth of the name index, and the snapshot
// of a name's readers.
#include "table/progress.h"
#include "table/readerSnapshot.h"
#include "table/variableTable.h"

#include <gtest/gtest.h>

#include <string>

namespace tarsk {
namespace {

void countProgress(void* calls)
{
    ++*static_cast<int*>(calls);
}

class TableProgressTest : public ::testing::Test {
protected:
    void SetUp() override { table.reportProgressTo({countProgress, &progressCalls}); }

    int progressCalls = 0;
    VariableTable table;
};

std::string nameOf(int k)
{
    // Appended rather than "n" + ..., which g++ 12 under the sanitizers takes for an
    // overlapping copy (-Wrestrict).
    std::string name = "n";
    name += std::to_string(k);
    return name;
}

// The index holds at most half as many names as it has cells; the store that finds it
// full rehashes every name into twice the cells.
TEST_F(TableProgressTest, GrowthOfTheNameIndexReportsProgress)
{
    constexpr int names = 1 << 16;
    for (int k = 0; k < names; ++k)
        storeVariable(table, nameOf(k), VariableEntry(nameOf(k) + "=1", 1, {}));
    // The index has grown to 2^17 cells by now, and at every doubling before: the
    // cells rehashed add up to about 2^17.
    EXPECT_GE(progressCalls, (1 << 17) / static_cast<int>(progressStep) - 2);
    const int before = progressCalls;
    // The next store that needs a new cell doubles 2^17 cells: 32 steps of work.
    for (int k = names; k < names + 4; ++k)
        storeVariable(table, nameOf(k), VariableEntry(nameOf(k) + "=1", 1, {}));
    EXPECT_GE(progressCalls - before, (1 << 17) / static_cast<int>(progressStep) - 1);
}

TEST_F(TableProgressTest, SnapshotOfManyReadersReportsProgress)
{
    constexpr int readers = 50000;
    for (int k = 0; k < readers; ++k)
        storeVariable(table, nameOf(k), VariableEntry(nameOf(k) + "=x", 0, NameSet{"x"}));
    progressCalls = 0;
    const ReaderSnapshot snapshot(table, "x");
    ASSERT_EQ(snapshot.size(), static_cast<std::size_t>(readers));
    EXPECT_GE(progressCalls, readers / static_cast<int>(progressStep));
}

} // namespace
} // namespace tarsk
