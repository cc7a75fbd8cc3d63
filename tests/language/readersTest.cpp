// The index of readers hands out exactly what a scan of every reference in the table
// finds, in the same order, however the references were stored and replaced.
#include "language/evaluate.h"
#include "language/sessionState.h"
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
std::vector<std::string> scanReaders(const VariableTable& table, const std::string& name)
{
    std::vector<std::string> keys;
    for (const auto& [key, entry] : table)
        for (const std::string_view reference : entry.references)
            if (compareNames(reference, name) == 0)
                keys.push_back(key);
    return keys;
}

std::vector<std::string> indexedReaders(const VariableTable& table, const std::string& name)
{
    std::vector<std::string> keys;
    if (const ReaderList* readers = readersOf(table, name))
        for (const StoredVariable* reader : *readers)
            keys.push_back(reader->first);
    return keys;
}

class ReadersTest : public ::testing::Test {
protected:
    SessionState session;
    VariableTable& table = session.table;
};

TEST_F(ReadersTest, NamesMatchIgnoringLetterCaseInNameOrder)
{
    storeVariable(table, "b", VariableEntry("b=X+1", 1, NameSet{"X"}));
    storeVariable(table, "A", VariableEntry("A=x*y", 0, NameSet{"x", "y"}));
    storeVariable(table, "c", VariableEntry("c=q", 0, NameSet{"q"}));
    storeVariable(table, "_z", VariableEntry("_z=X", 0, NameSet{"X"}));
    const std::vector<std::string> expected = {"_z", "A", "b"};
    EXPECT_EQ(indexedReaders(table, "x"), expected);
    EXPECT_EQ(indexedReaders(table, "X"), expected);
    EXPECT_EQ(scanReaders(table, "x"), expected);
    EXPECT_EQ(indexedReaders(table, "Y"), std::vector<std::string>{"A"});
    EXPECT_TRUE(indexedReaders(table, "b").empty());
    EXPECT_TRUE(indexedReaders(table, "nothing").empty());
}

TEST_F(ReadersTest, ReplacedReferencesLeaveTheirOldNames)
{
    storeVariable(table, "y", VariableEntry("y=x+1", 1, NameSet{"x"}));
    storeVariable(table, "Y", VariableEntry("Y=z", 0, NameSet{"z"}));
    EXPECT_TRUE(indexedReaders(table, "x").empty());
    EXPECT_EQ(indexedReaders(table, "z"), std::vector<std::string>{"y"});
    storeVariable(table, "y", VariableEntry("y=2", 2, {}));
    EXPECT_TRUE(indexedReaders(table, "z").empty());
    storeVariable(table, "y", VariableEntry("y=X", 0, NameSet{"X"}));
    EXPECT_EQ(indexedReaders(table, "x"), std::vector<std::string>{"y"});
}

TEST_F(ReadersTest, AFormulaReadingItsOwnTargetReadsItself)
{
    storeVariable(table, "x", VariableEntry("x=x+1", 1, NameSet{"x"}));
    storeVariable(table, "X", VariableEntry("X=X+1", 2, NameSet{"X"}));
    EXPECT_EQ(indexedReaders(table, "x"), std::vector<std::string>{"x"});
    EXPECT_EQ(table.size(), 1u);
}

TEST_F(ReadersTest, ANameOnlyReadIsStoredWithTheDefaultEntry)
{
    storeVariable(table, "y", VariableEntry("y=Q", 0, NameSet{"Q"}));
    const VariableEntry* q = findVariable(table, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->formula, "");
    EXPECT_EQ(table.begin()->first, "Q");
}

// Readers arriving in descending order are listed in ascending order; the list passes
// from none to one reader, to many and back as references are replaced.
TEST_F(ReadersTest, ReadersInAnyOrderOfArrivalAndDeparture)
{
    const std::vector<std::string> names = {"f9", "f7", "F5", "f3", "f1", "_f"};
    for (const std::string& name : names)
        storeVariable(table, name, VariableEntry(name + "=x", 0, NameSet{"x"}));
    EXPECT_EQ(indexedReaders(table, "x"), (std::vector<std::string>{"_f", "f1", "f3", "F5", "f7", "f9"}));
    for (const char* name : {"f3", "_f", "f9", "f1"})
        storeVariable(table, name, VariableEntry("y", 0, NameSet{"y"}));
    EXPECT_EQ(indexedReaders(table, "x"), (std::vector<std::string>{"F5", "f7"}));
    EXPECT_EQ(indexedReaders(table, "y"), (std::vector<std::string>{"_f", "f1", "f3", "f9"}));
    storeVariable(table, "f7", VariableEntry("f7=1", 1, {}));
    EXPECT_EQ(indexedReaders(table, "x"), std::vector<std::string>{"F5"});
    EXPECT_EQ(indexedReaders(table, "x").size(), 1u);
    storeVariable(table, "f5", VariableEntry("f5=1", 1, {}));
    EXPECT_TRUE(indexedReaders(table, "x").empty());
    EXPECT_EQ(indexedReaders(table, "x").size(), 0u);
    storeVariable(table, "f0", VariableEntry("f0=X", 0, NameSet{"X"}));
    EXPECT_EQ(indexedReaders(table, "x"), std::vector<std::string>{"f0"});
}

TEST_F(ReadersTest, AnyHistoryOfStoresAgreesWithTheScan)
{
    const std::vector<std::string> names = {"a", "A1", "b", "B", "_", "c_2", "C_2", "d",
                                            "x", "X", "xy", "Xy", "z9", "_q", "q"};
    std::mt19937 random(20240601);
    auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
    for (int step = 0; step < 2000; ++step) {
        NameSet references;
        for (std::size_t count = pick(4); count > 0; --count)
            references.insert(names[pick(names.size())]);
        storeVariable(table, names[pick(names.size())], VariableEntry("f", 0, references));
        for (const std::string& name : names) {
            SCOPED_TRACE("step " + std::to_string(step) + ", readers of " + name);
            ASSERT_EQ(indexedReaders(table, name), scanReaders(table, name));
        }
    }
}

// A formula evaluated again keeps the very text it was stored with, not a copy of it.
TEST_F(ReadersTest, AFormulaEvaluatedAgainSharesItsStoredText)
{
    StringOutput out;
    for (const char* line : {"x=1", "y = x+1 "})
        evaluateInputLine(session, line, out, out);
    const char* stored = findVariable(table, "y")->formula.c_str();
    evaluateInputLine(session, "x=2", out, out);
    EXPECT_EQ(findVariable(table, "y")->value, 3.0);
    EXPECT_EQ(findVariable(table, "y")->formula.c_str(), stored);
    EXPECT_EQ(findVariable(table, "y")->formula, "y = x+1 ");
    evaluateInputLine(session, "y = x+1 ", out, out);
    EXPECT_EQ(findVariable(table, "y")->formula, "y = x+1 ");
}

TEST_F(ReadersTest, PropagationEvaluatesReadersInNameOrder)
{
    StringOutput out;
    for (const char* line : {"b=X+1", "A=x*2", "_z=x", "x=3"})
        evaluateInputLine(session, line, out, out);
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
