// Where moving back by a word ends, in the C locale and in UTF-8.
#include "console/wordStart.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct WordCase {
    const char* locale;
    std::string line;
    std::size_t point;
    std::size_t start;
};

class WordStart : public testing::TestWithParam<WordCase> {
protected:
    void SetUp() override
    {
        if (std::setlocale(LC_CTYPE, GetParam().locale) == nullptr)
            GTEST_SKIP() << "no locale " << GetParam().locale;
    }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_P(WordStart, IsTheLastStartOfAWordBeforeThePoint)
{
    const WordCase& c = GetParam();
    EXPECT_EQ(tarsk::wordStartBefore(c.line, c.point), c.start) << c.line << " from " << c.point;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WordStart,
    testing::Values(WordCase{"C", "", 0, 0}, WordCase{"C", "abc", 3, 0},
                    WordCase{"C", "abc", 1, 0}, WordCase{"C", "ab*cd", 5, 3},
                    WordCase{"C", "ab*cd", 3, 0}, WordCase{"C", "ab*cd", 4, 3},
                    WordCase{"C", "ab  +(", 6, 0}, WordCase{"C", "+-*", 3, 0},
                    WordCase{"C", "x1 y2 z3", 8, 6}, WordCase{"C", "x1 y2 z3", 6, 3},
                    WordCase{"C", "a\xe9" "b", 3, 2},
                    // é and ж are letters; × and a byte that starts no character are not.
                    WordCase{"C.UTF-8", "x \xc3\xa9t\xc3\xa9", 6, 2},
                    WordCase{"C.UTF-8", "\xd0\xb6" "1", 3, 0},
                    WordCase{"C.UTF-8", "a\xc3\x97" "b", 4, 3},
                    WordCase{"C.UTF-8", "a\xff" "b", 3, 2}, WordCase{"C.UTF-8", "\xc3" "a", 2, 1},
                    WordCase{"C.UTF-8", std::string(400000, 'w'), 400000, 0}));

} // namespace
