// The order of names and the letter case a stored key keeps.
#include "table/names.h"
#include "table/variableTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarsk {
namespace {

TEST(CompareNames, OrdersIdentifierCharactersFoldingLetterCase)
{
    const std::vector<std::string> ascending = {"_a", "a", "a1", "a_", "ab", "B", "c"};
    for (std::size_t i = 0; i < ascending.size(); ++i)
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(ascending[i] + " vs " + ascending[j]);
            const int result = compareNames(ascending[i], ascending[j]);
            EXPECT_EQ(result < 0, i < j);
            EXPECT_EQ(result == 0, i == j);
        }
}

TEST(CompareNames, SameNameInAnyLetterCase)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"x", "X", 0},     {"Alpha", "aLPHA", 0}, {"a", "ab", -1},   {"zeta", "z", 1},
        {"_", "A", -1},    {"Z_", "z0", 1},       {"", "a", -1},     {"\xe9", "z", 1},
        {"[", "a", -1},    {"[", "A", -1},        {"@", "a", -1},
        // Long names, whose shared prefix is passed over several bytes at a time: the
        // letter case differs at byte 0, 7, 8, 15, 16 or the last byte, alone or next
        // to a byte that differs after folding.
        {"abcdefghijklmnopq", "Abcdefghijklmnopq", 0},
        {"abcdefghijklmnopq", "abcdefgHijklmnopq", 0},
        {"abcdefghijklmnopq", "abcdefghIjklmnopq", 0},
        {"abcdefghijklmnopq", "abcdefghijklmnoPq", 0},
        {"abcdefghijklmnopq", "abcdefghijklmnopQ", 0},
        {"abcdefghijklmnopqrstu", "ABCDEFGHIJKLMNOPQRSTU", 0},
        {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrstU", 0},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwX", 0},
        {"abcdefghijklmnopq", "Bbcdefghijklmnopq", -1},
        {"abcdefghijklmnopq", "abcdefgIijklmnopq", -1},
        {"abcdefghijklmnopq", "abcdefghHjklmnopq", 1},
        {"abcdefghijklmnopq", "abcdefghijklmnoQq", -1},
        {"abcdefghijklmnopq", "abcdefghijklmnopP", 1},
        {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrsXu", -1},
        {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrstT", 1},
        {"abcdefghIjklmnopq", "abcdefgh_jklmnopq", 1},
        {"abcdefghijklmnopQ", "abcdefghijklmnop_", 1},
        {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPQR", -1},
        {"ABCDEFGHIJKLMNOPQRSTUVWX", "abcdefghijklmnopqrstuvw", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int result = compareNames(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

// A name read from a line is a view into the line: the text after it is not part of it,
// whatever byte follows, and a view that is a proper prefix of the other name sorts first.
TEST(CompareNames, NamesInsideLongerTextEndWhereTheirViewEnds)
{
    struct Case {
        const char* text;
        std::size_t length;
        const char* other;
        int sign;
    };
    const Case cases[] = {
        {"B^2", 1, "B3", -1},        {"B3+B^2", 2, "B", 1},      {"b)", 1, "B_", -1},
        {"ab=1", 2, "AB", 0},        {"x1x", 2, "x1", 0},         {"abcdefgh+", 8, "abcdefghi", -1},
        {"abcdefghijkl*2", 12, "ABCDEFGHIJKL", 0},
    };
    for (const Case& c : cases) {
        const std::string_view name(c.text, c.length);
        SCOPED_TRACE(std::string(name) + " vs " + c.other);
        const int result = compareNames(name, c.other);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        const int reversed = compareNames(c.other, name);
        EXPECT_EQ((reversed > 0) - (reversed < 0), -c.sign);
    }
}

TEST(CompareNames, SameNameAndHashAgreeWithTheComparison)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"x", "X", true},           {"Total_Price2", "tOTAL_pRICE2", true}, {"a", "ab", false},
        {"ab", "ba", false},        {"[", "{", false},                      {"@", "`", false},
        {"\xc9", "\xe9", false},    {"", "", true},                          {"a_", "A_", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sameName(c.a, c.b), c.same);
        EXPECT_EQ(sameName(c.a, c.b), compareNames(c.a, c.b) == 0);
        if (c.same) {
            EXPECT_EQ(hashName(c.a), hashName(c.b));
        }
    }
}

TEST(NameSet, KeepsTheFirstLetterCaseInserted)
{
    NameSet names;
    names.insert("Total");
    names.insert("TOTAL");
    names.insert("total");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(*names.begin(), "Total");
}

// Members b, D and f; every probe lies below, between, above or on a member, in either
// letter case.
TEST(NameSet, FindsAndInsertsBelowBetweenAndAboveTheMembers)
{
    struct Case {
        const char* name;
        const char* member; // the member found, or null
        std::vector<std::string> afterInsert;
    };
    const Case cases[] = {
        {"_", nullptr, {"_", "b", "D", "f"}},
        {"a", nullptr, {"a", "b", "D", "f"}},
        {"A", nullptr, {"A", "b", "D", "f"}},
        {"B", "b", {"b", "D", "f"}},
        {"b", "b", {"b", "D", "f"}},
        {"b0", nullptr, {"b", "b0", "D", "f"}},
        {"c", nullptr, {"b", "c", "D", "f"}},
        {"C", nullptr, {"b", "C", "D", "f"}},
        {"d", "D", {"b", "D", "f"}},
        {"e", nullptr, {"b", "D", "e", "f"}},
        {"F", "f", {"b", "D", "f"}},
        {"f_", nullptr, {"b", "D", "f", "f_"}},
        {"g", nullptr, {"b", "D", "f", "g"}},
        {"Z", nullptr, {"b", "D", "f", "Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameSet names{"f", "b", "D"};
        const auto found = names.find(c.name);
        if (c.member == nullptr) {
            EXPECT_TRUE(found == names.end());
        } else {
            ASSERT_TRUE(found != names.end());
            EXPECT_EQ(*found, c.member);
        }
        const auto [position, inserted] = names.insert(c.name);
        EXPECT_EQ(inserted, c.member == nullptr);
        EXPECT_EQ(*position, c.member == nullptr ? c.name : c.member);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), c.afterInsert);
        EXPECT_TRUE(names.find(c.name) != names.end());
    }
}

class VariableTableTest : public ::testing::Test {
protected:
    VariableTable table;
};

TEST_F(VariableTableTest, KeyKeepsTheCaseOfTheFirstStore)
{
    storeVariable(table, "x", VariableEntry("x=1", 1.0, {}));
    storeVariable(table, "X", VariableEntry("X=2", 2.0, {}));
    ASSERT_EQ(table.size(), 1u);
    const auto& [key, entry] = *table.begin();
    EXPECT_EQ(key, "x");
    EXPECT_EQ(entry.formula, "X=2");
    EXPECT_EQ(entry.value, 2.0);
}

TEST_F(VariableTableTest, StoreReplacesReferencesWithoutMerging)
{
    storeVariable(table, "y", VariableEntry("y=x+1", 1.0, NameSet{"x"}));
    storeVariable(table, "Y", VariableEntry("Y=2", 2.0, {}));
    EXPECT_TRUE(table.at("y").references.empty());
}

TEST_F(VariableTableTest, FindCreatesNothingAndVariableForCreatesTheDefault)
{
    EXPECT_EQ(findVariable(table, "q"), nullptr);
    EXPECT_TRUE(table.empty());
    VariableEntry& created = variableFor(table, "Q");
    EXPECT_EQ(created.formula, "");
    EXPECT_EQ(created.value, 0.0);
    EXPECT_TRUE(created.references.empty());
    EXPECT_EQ(findVariable(table, "q"), &created);
    storeVariable(table, "q", VariableEntry("q=4", 4.0, {}));
    EXPECT_EQ(table.begin()->first, "Q");
}

// Enough names for the hash index to grow several times; each is found in another
// letter case, and a name never stored is not.
TEST_F(VariableTableTest, EveryStoredNameIsFoundInAnyLetterCase)
{
    constexpr int count = 5000;
    for (int i = 0; i < count; ++i)
        variableFor(table, "name_" + std::to_string(i));
    ASSERT_EQ(table.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string upper = "NAME_" + std::to_string(i);
        const VariableEntry* found = findVariable(table, upper);
        ASSERT_NE(found, nullptr) << upper;
        EXPECT_EQ(found, &table.find(upper)->second);
    }
    EXPECT_EQ(findVariable(table, "name_" + std::to_string(count)), nullptr);
    EXPECT_EQ(findVariable(table, "name"), nullptr);
}

// The expected slot a pass announces answers only for its own name, in any letter case.
TEST_F(VariableTableTest, TheExpectedSlotAnswersOnlyForItsOwnName)
{
    StoredVariable& alpha = table.slotFor("Alpha");
    StoredVariable& beta = table.slotFor("beta");
    table.expect(alpha);
    struct Case {
        const char* name;
        const StoredVariable* slot;
    };
    const Case cases[] = {{"alpha", &alpha}, {"ALPHA", &alpha}, {"beta", &beta},
                          {"Alph", nullptr}, {"alphas", nullptr}, {"gamma", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.slot(c.name), c.slot);
    }
}

TEST_F(VariableTableTest, TraversalFollowsNameOrder)
{
    for (const char* name : {"c", "B", "ab", "a_", "a1", "a", "_a"})
        variableFor(table, name);
    std::vector<std::string> keys;
    for (const auto& [key, entry] : table)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"_a", "a", "a1", "a_", "ab", "B", "c"}));
}

} // namespace
} // namespace tarsk
