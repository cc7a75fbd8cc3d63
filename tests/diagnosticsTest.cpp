// The diagnostic line: the column in spaces, up to three characters, ".. ", the message.
#include "language/tarskParser.h"
#include "language/textOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace tarsk {
namespace {

struct Case {
    const char* name;
    std::string text;
    std::size_t offset;
    std::string line;
};

// Prints the diagnostic "m" of each case, on a stream marked as a terminal or not.
template <std::size_t count>
void expectLines(const Case (&cases)[count], bool terminal)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringOutput out;
        StringOutput err;
        if (terminal)
            err.setShowsOnTerminal();
        const char* cursor = c.text.c_str();
        tarskParser parser(cursor, out, err);
        parser.printDiagnostic(c.text.c_str() + c.offset, "m");
        EXPECT_EQ(err.str(), c.line);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(cursor, c.text.c_str());
    }
}

TEST(Diagnostics, ColumnAndExcerpt)
{
    const std::string x130(130, 'x');
    const Case cases[] = {
        {"at the start", "abcdef", 0, "abc.. m\n"},
        {"three before the end", "abcdef", 3, "   def.. m\n"},
        {"two before the end", "abcdef", 4, "    ef.. m\n"},
        {"one before the end", "abcdef", 5, "     f.. m\n"},
        {"at the end", "abcdef", 6, "      .. m\n"},
        {"empty text", "", 0, ".. m\n"},
        {"a tab is one column", "\t\tx", 2, "  x.. m\n"},
        {"blanks copied as they are", "1\t \r2", 1, " \t \r.. m\n"},
        {"a NUL inside ends the excerpt", std::string("ab\0cd", 5), 1, " b.. m\n"},
        {"high bytes copied", "\x80\xff\xe9\xa0", 1, " \xff\xe9\xa0.. m\n"},
        {"control bytes copied", "1\x1b[2J\x7f", 1, " \x1b[2.. m\n"},
        {"column of 64", x130, 64, std::string(64, ' ') + "xxx.. m\n"},
        {"column of 65", x130, 65, std::string(65, ' ') + "xxx.. m\n"},
        {"column of 128", x130, 128, std::string(128, ' ') + "xx.. m\n"},
        {"column of 130", x130, 130, std::string(130, ' ') + ".. m\n"},
    };
    expectLines(cases, false);
}

// On a stream marked as a terminal, control bytes other than tab show in caret notation;
// the column stays the distance from the start of the text.
TEST(Diagnostics, ControlBytesAsCaretsOnATerminal)
{
    const Case cases[] = {
        {"escape sequence", "\x1b[2J", 0, "^[[2.. m\n"},
        {"after a control byte the column counts it once", "\x1b\x1b\x1b\x1b", 2, "  ^[^[.. m\n"},
        {"delete", "1+\x7f", 2, "  ^?.. m\n"},
        {"first and last C0 codes", "\x01\x1f", 0, "^A^_.. m\n"},
        {"carriage return, line feed, vertical tab", "\r\n\v", 0, "^M^J^K.. m\n"},
        {"tab and space as they are", "\t x", 0, "\t x.. m\n"},
        {"high bytes as they are", "\x80\x9b\xff", 0, "\x80\x9b\xff.. m\n"},
        {"a NUL still ends the excerpt", std::string("\x1b\0\x1b", 3), 0, "^[.. m\n"},
    };
    expectLines(cases, true);
}

TEST(Diagnostics, WarnReturnsAndFailThrowsAfterOneLine)
{
    const std::string text = "3 4";
    StringOutput out;
    StringOutput err;
    tarskParser parser(text.c_str(), out, err);

    EXPECT_TRUE(parser.warn(text.c_str() + 2, "first"));
    EXPECT_EQ(err.str(), "  4.. first\n");

    err.clear();
    EXPECT_THROW(parser.fail(text.c_str(), "second"), tarskParser::tarskParserException);
    EXPECT_EQ(err.str(), "3 4.. second\n");
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace tarsk
