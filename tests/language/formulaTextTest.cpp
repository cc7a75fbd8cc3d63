// The shared text of a formula: copies share one block, which lives as long as its
// last holder; the empty text allocates nothing.
#include "language/textOutput.h"
#include "table/formulaText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarsk {
namespace {

TEST(FormulaText, CopiesShareTheTextAndOutliveTheOriginal)
{
    std::vector<FormulaText> snapshot;
    {
        FormulaText original(std::string("total = price * qty"));
        snapshot.push_back(original);
        snapshot.push_back(snapshot.front());
        EXPECT_EQ(snapshot[0].c_str(), original.c_str());
        EXPECT_EQ(snapshot[1].c_str(), original.c_str());
        original = FormulaText("x=1");
        EXPECT_EQ(original, "x=1");
    }
    EXPECT_EQ(snapshot[0], "total = price * qty");
    EXPECT_EQ(snapshot[0].size(), 19u);
    EXPECT_EQ(snapshot[0].c_str()[19], '\0');
    snapshot[0] = snapshot[1];
    snapshot[1] = std::move(snapshot[0]);
    EXPECT_TRUE(snapshot[0].empty());
    EXPECT_EQ(snapshot[1], "total = price * qty");
}

TEST(FormulaText, TheEmptyTextIsTheDefault)
{
    const FormulaText empty;
    const FormulaText fromEmpty("");
    for (const FormulaText* text : {&empty, &fromEmpty}) {
        EXPECT_TRUE(text->empty());
        EXPECT_EQ(text->size(), 0u);
        EXPECT_STREQ(text->c_str(), "");
        EXPECT_EQ(*text, "");
    }
}

TEST(FormulaText, KeepsEveryByteAndPrintsAsWritten)
{
    const std::string line("a=1\t\r\xff", 7);
    const FormulaText text(line);
    EXPECT_EQ(text.view(), line);
    StringOutput out;
    out << '(' << text.view() << ')';
    EXPECT_EQ(out.str(), "(" + line + ")");
}

} // namespace
} // namespace tarsk
