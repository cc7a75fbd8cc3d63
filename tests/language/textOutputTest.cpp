// The output text stream: what is written arrives whole and in order however small the
// put area, and a stream that could not take its text drops the rest and says so.
#include "language/textOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarsk {
namespace {

// A put area of a few bytes that hands each full area on to received; the overflow
// after the first `overflows` ones fails, as a failed write of a file would.
class SmallAreaOutput : public TextOutput {
public:
    SmallAreaOutput(std::size_t area, int overflows) : area_(area), overflowsLeft_(overflows)
    {
        setArea(room_, room_, room_ + area_);
    }

    std::string received;
    int syncs = 0;

private:
    bool overflow() override
    {
        if (overflowsLeft_-- == 0)
            return false;
        received += pending();
        setArea(room_, room_, room_ + area_);
        return true;
    }

    bool sync() override
    {
        ++syncs;
        received += pending();
        setArea(room_, room_, room_ + area_);
        return true;
    }

    std::size_t area_;
    int overflowsLeft_;
    char room_[16] = {};
};

TEST(TextOutput, TextArrivesWholeThroughAnyArea)
{
    const std::string long40(40, 'x');
    struct Case {
        const char* name;
        std::size_t area;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"pieces that fit", 16, {"ab", "c", "", "defg"}},
        {"a piece that fills the area exactly", 4, {"abcd", "e"}},
        {"a piece over several areas", 3, {"a", long40, "b"}},
        {"single characters over a one-byte area", 1, {"a", "b", "c"}},
        {"empty pieces only", 2, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallAreaOutput out(c.area, 100);
        std::string expected;
        for (const std::string& piece : c.pieces) {
            if (piece.size() == 1)
                out << piece[0];
            else
                out << piece;
            expected += piece;
        }
        out.flush();
        EXPECT_EQ(out.received, expected);
        EXPECT_TRUE(out);
    }
}

TEST(TextOutput, FailedStreamDropsTheRestAndSyncsNoMore)
{
    // Two full areas of 4 go through; the third overflow, for the 'm', fails.
    SmallAreaOutput out(4, 2);
    out << "abcdefghijkl";
    EXPECT_TRUE(out);
    out << 'm';
    EXPECT_FALSE(out);
    out << "nop" << 'q';
    out.flush();
    EXPECT_EQ(out.received, "abcdefgh");
    EXPECT_EQ(out.syncs, 0);
}

TEST(StringOutput, KeepsEverythingAndForgetsOnClear)
{
    StringOutput out;
    EXPECT_EQ(out.str(), "");
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const std::string piece = std::to_string(i) + ' ';
        out << piece;
        expected += piece;
    }
    out << '!';
    expected += '!';
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(out.size(), expected.size());
    out.clear();
    out << "after";
    EXPECT_EQ(out.view(), "after");
    EXPECT_TRUE(out);
}

} // namespace
} // namespace tarsk
