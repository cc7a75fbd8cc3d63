// The shared text of a formula: copies share one block, which lives as long as its
// last holder; the empty text allocates nothing.
#include "language/textOutput.h"
#include "table/formulaText.h"

#include <gtest/gtest.h>

#include <new>

// The text a test keeps for good is no leak to report.
#if defined(__SANITIZE_ADDRESS__)
#define TARSK_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARSK_LEAKS_CHECKED 1
#endif
#endif
#ifdef TARSK_LEAKS_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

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

// More copies than the count holds: the count stops at its largest value, and the text
// outlives every copy instead of being freed while one still holds it.
TEST(FormulaText, MoreCopiesThanTheCountHoldsKeepTheText)
{
    const std::string line = "total = price * qty";
#ifdef TARSK_LEAKS_CHECKED
    const __lsan::ScopedDisabler keptForGood;
#endif
    FormulaText last;
    {
        const FormulaText original(line);
        std::vector<FormulaText> copies(70'000, original);
        last = copies.back();
    }
    EXPECT_EQ(last, line);
}

// The longest text is 65,535 bytes, far longer than a line; a longer one is refused as
// memory that cannot be had.
TEST(FormulaText, TheLongestTextAndOneByteMore)
{
    const std::string longest(65'535, '1');
    EXPECT_EQ(FormulaText(longest).view(), longest);
    EXPECT_THROW(FormulaText(longest + "1"), std::bad_alloc);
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
