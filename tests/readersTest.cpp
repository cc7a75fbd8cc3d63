// The index of readers hands out exactly what a scan of every reference in the table
// finds, in the same order, however the references were stored and replaced.
#include "language/evaluate.h"
#include "language/textOutput.h"
#include "table/readers.h"
#include "table/variableTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tarsk {
namespace {

// The keys of the variables whose references hold name, by walking the whole table.
std::vector<std::string> scanReaders(const std::string& name)
{
    std::vector<std::string> keys;
    // Keys are collected in the table's own iteration order, which is the order the index has to
    // reproduce.
    for (const auto& [key, entry] : variableTable)
        for (const std::string& reference : entry.references)
            if (compareNames(reference, name) == 0)
                keys.push_back(key);
    return keys;
}

// The same list taken from the index, reduced from pointers to keys so that it compares directly
// with the result of scanReaders.
std::vector<std::string> indexedReaders(const std::string& name)
{
    std::vector<std::string> keys;
    for (const StoredVariable* reader : readersOf(name))
        keys.push_back(reader->first);
    return keys;
}

// The table is global, so it is emptied on both sides of each test: entries left by an earlier
// test would show up as extra readers, and none are left for a later one.
class ReadersTest : public ::testing::Test {
protected:
    void SetUp() override { variableTable.clear(); }
    void TearDown() override { variableTable.clear(); }
};

// The expected order shows how names compare: '_' (95) sorts after 'A' (65) but before 'a' (97),
// so _z comes first only if letters compare as lower case. At the end, b is stored but read by no
// formula and "nothing" is not stored at all; both give an empty list.
TEST_F(ReadersTest, NamesMatchIgnoringLetterCaseInNameOrder)
{
    storeVariable("b", VariableEntry("b=X+1", 1, NameSet{"X"}));
    storeVariable("A", VariableEntry("A=x*y", 0, NameSet{"x", "y"}));
    storeVariable("c", VariableEntry("c=q", 0, NameSet{"q"}));
    storeVariable("_z", VariableEntry("_z=X", 0, NameSet{"X"}));
    const std::vector<std::string> expected = {"_z", "A", "b"};
    EXPECT_EQ(indexedReaders("x"), expected);
    EXPECT_EQ(indexedReaders("X"), expected);
    EXPECT_EQ(scanReaders("x"), expected);
    EXPECT_EQ(indexedReaders("Y"), std::vector<std::string>{"A"});
    EXPECT_TRUE(indexedReaders("b").empty());
    EXPECT_TRUE(indexedReaders("nothing").empty());
}

// y and Y are one variable, so the second store moves it from the readers of x to those of z. It
// is still listed as "y", the spelling it was first stored under.
TEST_F(ReadersTest, ReplacedReferencesLeaveTheirOldNames)
{
    storeVariable("y", VariableEntry("y=x+1", 1, NameSet{"x"}));
    storeVariable("Y", VariableEntry("Y=z", 0, NameSet{"z"}));
    EXPECT_TRUE(indexedReaders("x").empty());
    EXPECT_EQ(indexedReaders("z"), std::vector<std::string>{"y"});
    storeVariable("y", VariableEntry("y=2", 2, {}));
    EXPECT_TRUE(indexedReaders("z").empty());
    storeVariable("y", VariableEntry("y=X", 0, NameSet{"X"}));
    EXPECT_EQ(indexedReaders("x"), std::vector<std::string>{"y"});
}

// Storing under X replaces the entry of x, so there is one reader and one table entry, still
// spelled "x".
TEST_F(ReadersTest, AFormulaReadingItsOwnTargetReadsItself)
{
    storeVariable("x", VariableEntry("x=x+1", 1, NameSet{"x"}));
    storeVariable("X", VariableEntry("X=X+1", 2, NameSet{"X"}));
    EXPECT_EQ(indexedReaders("x"), std::vector<std::string>{"x"});
    EXPECT_EQ(variableTable.size(), 1u);
}

// Only y is stored explicitly, yet its reference puts Q in the table, with an empty formula and
// the spelling used in the reference. Q sorts before y and is therefore the first entry.
TEST_F(ReadersTest, ANameOnlyReadIsStoredWithTheDefaultEntry)
{
    storeVariable("y", VariableEntry("y=Q", 0, NameSet{"Q"}));
    const VariableEntry* q = findVariable("q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->formula, "");
    EXPECT_EQ(variableTable.begin()->first, "Q");
}

// Readers arriving in descending order are listed in ascending order; the list passes
// from none to one reader, to many and back as references are replaced.
TEST_F(ReadersTest, ReadersInAnyOrderOfArrivalAndDeparture)
{
    const std::vector<std::string> names = {"f9", "f7", "F5", "f3", "f1", "_f"};
    for (const std::string& name : names)
        storeVariable(name, VariableEntry(name + "=x", 0, NameSet{"x"}));
    EXPECT_EQ(indexedReaders("x"), (std::vector<std::string>{"_f", "f1", "f3", "F5", "f7", "f9"}));
    // Four of the six readers move from x to y in an order that is neither ascending nor
    // descending, so both lists have to come out sorted after removals and insertions at either
    // end and in the middle.
    for (const char* name : {"f3", "_f", "f9", "f1"})
        storeVariable(name, VariableEntry("y", 0, NameSet{"y"}));
    EXPECT_EQ(indexedReaders("x"), (std::vector<std::string>{"F5", "f7"}));
    EXPECT_EQ(indexedReaders("y"), (std::vector<std::string>{"_f", "f1", "f3", "f9"}));
    storeVariable("f7", VariableEntry("f7=1", 1, {}));
    EXPECT_EQ(indexedReaders("x"), std::vector<std::string>{"F5"});
    EXPECT_EQ(readersOf("x").size(), 1u);
    // Stored as F5 but replaced as f5: the last reader has to be found whatever its letter case,
    // or x would keep a stale one.
    storeVariable("f5", VariableEntry("f5=1", 1, {}));
    EXPECT_TRUE(indexedReaders("x").empty());
    EXPECT_EQ(readersOf("x").size(), 0u);
    storeVariable("f0", VariableEntry("f0=X", 0, NameSet{"X"}));
    EXPECT_EQ(indexedReaders("x"), std::vector<std::string>{"f0"});
}

// The 15 spellings stand for 11 variables once letter case is ignored, so many stores replace an
// entry under another spelling. The fixed seed makes a failing step reproducible.
TEST_F(ReadersTest, AnyHistoryOfStoresAgreesWithTheScan)
{
    const std::vector<std::string> names = {"a", "A1", "b", "B", "_", "c_2", "C_2", "d",
                                            "x", "X", "xy", "Xy", "z9", "_q", "q"};
    std::mt19937 random(20240601);
    // Plain modulo instead of a standard distribution, whose results may differ between libraries;
    // mt19937 itself gives the same sequence everywhere. The bound must not be zero.
    auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
    for (int step = 0; step < 2000; ++step) {
        NameSet references;
        // Draws 0 to 3 references. A name drawn twice goes into the set once, and the target
        // itself may be among them.
        for (std::size_t count = pick(4); count > 0; --count)
            references.insert(names[pick(names.size())]);
        storeVariable(names[pick(names.size())], VariableEntry("f", 0, references));
        // Every name is checked after every store, not only those just touched, so damage to an
        // unrelated list is caught at the step that caused it.
        for (const std::string& name : names) {
            SCOPED_TRACE("step " + std::to_string(step) + ", readers of " + name);
            ASSERT_EQ(indexedReaders(name), scanReaders(name));
        }
    }
}

// A formula evaluated again keeps the very text it was stored with, not a copy of it.
TEST_F(ReadersTest, AFormulaEvaluatedAgainSharesItsStoredText)
{
    StringOutput out;
    for (const char* line : {"x=1", "y = x+1 "})
        evaluateInputLine(line, out, out);
    // The address is kept because equal text alone could not tell the stored string from a copy.
    // Assigning x=2 makes y evaluate again to 3 while its text stays at this address, trailing
    // blank included.
    const char* stored = findVariable("y")->formula.c_str();
    evaluateInputLine("x=2", out, out);
    EXPECT_EQ(findVariable("y")->value, 3.0);
    EXPECT_EQ(findVariable("y")->formula.c_str(), stored);
    EXPECT_EQ(findVariable("y")->formula, "y = x+1 ");
    evaluateInputLine("y = x+1 ", out, out);
    EXPECT_EQ(findVariable("y")->formula, "y = x+1 ");
}

// The lines are entered as b, A, _z, but x=3 updates them as _z=3, A=3*2=6, b=3+1=4. One
// StringOutput serves as both output arguments, so the warning about X appears in sequence with
// the results.
TEST_F(ReadersTest, PropagationEvaluatesReadersInNameOrder)
{
    StringOutput out;
    for (const char* line : {"b=X+1", "A=x*2", "_z=x", "x=3"})
        evaluateInputLine(line, out, out);
    EXPECT_EQ(out.str(), "  X+1.. X not defined (set to 0.0)\n"
                         ">> b= 1\n"
                         ">> A= 0\n"
                         ">> _z= 0\n"
                         ">> x= 3\n"
                         ">> _z= 3\n"
                         ">> A= 6\n"
                         ">> b= 4\n");
}

} // namespace
} // namespace tarsk
