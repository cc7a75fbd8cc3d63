// The character primitives: one byte at most, taken as unsigned, silent on no match.
#include "language/primitives.h"
#include "language/textOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace tarsk {
namespace {

// One primitive call on a text: whether it matches, and so whether the cursor moved.
struct MatchCase {
    const char* name;
    std::string text;
    std::function<bool(Cursor)> call;
    bool matches;
};

TEST(Primitives, MatchOneByteOrLeaveTheCursor)
{
    const MatchCase cases[] = {
        {"char equal", "a", [](Cursor c) { return matchChar(c, 'a'); }, true},
        {"char different", "a", [](Cursor c) { return matchChar(c, 'b'); }, false},
        {"char code 0 at the end", "", [](Cursor c) { return matchChar(c, 0); }, true},
        {"char code 0 before the end", "a", [](Cursor c) { return matchChar(c, 0); }, false},
        {"char high byte by its unsigned code", "\xe9", [](Cursor c) { return matchChar(c, 0xe9); }, true},
        {"char byte 255 against -1", "\xff", [](Cursor c) { return matchChar(c, -1); }, false},
        {"char byte 233 against -23", "\xe9", [](Cursor c) { return matchChar(c, -23); }, false},
        {"range low bound", "0", [](Cursor c) { return matchRange(c, '0', '9'); }, true},
        {"range high bound", "9", [](Cursor c) { return matchRange(c, '0', '9'); }, true},
        {"range below", "/", [](Cursor c) { return matchRange(c, '0', '9'); }, false},
        {"range above", ":", [](Cursor c) { return matchRange(c, '0', '9'); }, false},
        {"range second", "q", [](Cursor c) { return matchRange(c, 'A', 'Z', 'a', 'z'); }, true},
        {"range third", "5", [](Cursor c) { return matchRange(c, 'A', 'Z', 'a', 'z', '0', '9'); }, true},
        {"range fourth", "_", [](Cursor c) { return matchRange(c, 'A', 'Z', 'a', 'z', '0', '9', '_', '_'); }, true},
        {"range between ranges", "[", [](Cursor c) { return matchRange(c, 'A', 'Z', 'a', 'z'); }, false},
        {"range byte 255 against -1..-1", "\xff", [](Cursor c) { return matchRange(c, -1, -1); }, false},
        {"range byte 200 against -100..-1", "\xc8", [](Cursor c) { return matchRange(c, -100, -1); }, false},
        {"range at the end", "", [](Cursor c) { return matchRange(c, '0', '9', 'A', 'Z'); }, false},
        {"any of first", "+", [](Cursor c) { return matchAnyOf(c, '+', '-'); }, true},
        {"any of second", "-", [](Cursor c) { return matchAnyOf(c, '+', '-'); }, true},
        {"any of eighth", "h", [](Cursor c) { return matchAnyOf(c, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'); }, true},
        {"any of none", "*", [](Cursor c) { return matchAnyOf(c, '+', '-'); }, false},
        {"any of byte 255 against -1", "\xff", [](Cursor c) { return matchAnyOf(c, 'e', 'E'); }, false},
        {"any of at the end", "", [](Cursor c) { return matchAnyOf(c, '+', '-'); }, false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const char* cursor = c.text.c_str();
        EXPECT_EQ(c.call(cursor), c.matches);
        EXPECT_EQ(cursor - c.text.c_str(), c.matches ? 1 : 0);
    }
}

// The calls that the grammar makes: none of them takes a byte of 128 or more, nor the NUL.
TEST(Primitives, GrammarCallsTakeNoHighByteAndNoNul)
{
    const std::function<bool(Cursor)> calls[] = {
        [](Cursor c) { return matchRange(c, '0', '9'); },
        [](Cursor c) { return matchRange(c, 'A', 'Z', 'a', 'z'); },
        [](Cursor c) { return matchRange(c, 'A', 'Z', 'a', 'z', '0', '9'); },
        [](Cursor c) { return matchAnyOf(c, '+', '-'); },
        [](Cursor c) { return matchAnyOf(c, 'e', 'E'); },
        [](Cursor c) { return matchAnyOf(c, ' ', '\r', '\v', '\t'); },
        [](Cursor c) { return matchRange(c, -1, -1, -1, -1, -1, -1, -1, -1); },
        [](Cursor c) { return matchAnyOf(c, -1, -1, -1, -1, -1, -1, -1, -1); },
        [](Cursor c) {
            int consumed = 0;
            return matchAnyOfInto(c, consumed, '+', '-');
        },
    };
    for (int byte = 128; byte <= 256; ++byte) {
        // 256 stands for the terminating NUL.
        const char text[2] = {static_cast<char>(byte == 256 ? 0 : byte), 0};
        for (std::size_t i = 0; i < std::size(calls); ++i) {
            SCOPED_TRACE(testing::Message() << "byte " << byte << ", call " << i);
            const char* cursor = text;
            EXPECT_FALSE(calls[i](cursor));
            EXPECT_EQ(cursor, text);
        }
    }
}

TEST(Primitives, MatchAnyOfIntoReportsTheByteOrKeepsItsOutput)
{
    struct Case {
        std::string text;
        bool matches;
        int consumed;
    };
    const Case cases[] = {
        {"-", true, '-'},
        {"+", true, '+'},
        {"\xff", true, 255},
        {"*", false, 12345},
        {"", false, 12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        const char* cursor = c.text.c_str();
        int consumed = 12345;
        EXPECT_EQ(matchAnyOfInto(cursor, consumed, '+', '-', 255), c.matches);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(cursor - c.text.c_str(), c.matches ? 1 : 0);
    }
}

TEST(Primitives, SkipSpaceTakesTheFourBlanksOnly)
{
    struct Case {
        std::string text;
        std::ptrdiff_t skipped;
    };
    const Case cases[] = {
        {"", 0},
        {"x", 0},
        {" \r\v\tx", 4},
        {"  ", 2},
        {" \n ", 1},
        {"\t\f ", 1},
        {std::string(" \0 ", 3), 1},
        {" \xa0", 1},
        {"\x85", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        const char* cursor = c.text.c_str();
        EXPECT_TRUE(skipSpace(cursor, nullptr));
        EXPECT_EQ(cursor - c.text.c_str(), c.skipped);
    }
}

TEST(Primitives, BlankRestLooksAheadWithoutMoving)
{
    struct Case {
        std::string text;
        bool blankRest;
    };
    const Case cases[] = {
        {"", true},
        {" \t\r\v", true},
        {std::string(" \0x", 3), true},
        {" \n", false},
        {"\f", false},
        {"  4", false},
        {"\xa0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        const char* cursor = c.text.c_str();
        EXPECT_EQ(atBlankRest(cursor, nullptr), c.blankRest);
        EXPECT_EQ(cursor, c.text.c_str());
    }
}

} // namespace
} // namespace tarsk
