// The diagnostic line: the column in spaces, up to three characters, ".. ", the message.
#include "language/sessionState.h"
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

// Prints a diagnostic of subject "m" for each case, on a stream marked as a terminal or
// not: each case's line ends in ".. m" and the catalogue's text after the subject.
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
        SessionState session;
        tarskParser parser(session, cursor, out, err);
        parser.printDiagnostic(c.text.c_str() + c.offset, DiagnosticId::notDefined, "m");
        const std::string_view text = kindOf(DiagnosticId::notDefined).text;
        EXPECT_EQ(err.str(), c.line.substr(0, c.line.size() - 1) + std::string(text) + "\n");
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
        {"a UTF-8 character cut as it is", "gr\xc3\xb6\xc3\x9f", 0, "gr\xc3.. m\n"},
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

// On a stream marked as a terminal, an excerpt that would end inside a UTF-8 character
// ends after it instead, where the bytes that complete it follow.
TEST(Diagnostics, WholeCharactersOnATerminal)
{
    const Case cases[] = {
        {"a two-byte character after two letters", "gr\xc3\xb6\xc3\x9f" "e", 0, "gr\xc3\xb6.. m\n"},
        {"two two-byte characters", "gr\xc3\xb6\xc3\x9f" "e", 2, "  \xc3\xb6\xc3\x9f.. m\n"},
        {"a whole character is not extended", "a\xc3\xb6\xc3\x9f", 0, "a\xc3\xb6.. m\n"},
        {"a three-byte character", "1+\xe2\x82\xac", 0, "1+\xe2\x82\xac.. m\n"},
        {"a four-byte character from its lead", "\xf0\x9f\x98\x80x", 0, "\xf0\x9f\x98\x80.. m\n"},
        {"a four-byte character after a letter", "a\xf0\x9f\x98\x80x", 0, "a\xf0\x9f\x98\x80.. m\n"},
        {"cut short by the end of the line", "ab\xc3", 0, "ab\xc3.. m\n"},
        {"cut short by a byte that cannot follow", "ab\xe2\x82x", 0, "ab\xe2.. m\n"},
        {"continuation bytes without a lead", "\x80\x80\x80\x80", 0, "\x80\x80\x80.. m\n"},
        {"a byte that leads nothing", "ab\xff\x80", 0, "ab\xff.. m\n"},
        {"with a control byte", "\x1b\xc3\xb6\xc3\x9f", 0, "^[\xc3\xb6.. m\n"},
    };
    expectLines(cases, true);
}

// A warning is printed where it is met and evaluation goes on; an error is recorded
// where it is met and printed once, when the evaluation of its text ends.
TEST(Diagnostics, WarnPrintsAtOnceAndFailRecordsForTheEvaluation)
{
    const std::string text = "3 4";
    StringOutput out;
    StringOutput err;
    SessionState session;
    tarskParser parser(session, text.c_str(), out, err);

    EXPECT_TRUE(parser.warn(text.c_str() + 2, DiagnosticId::overflow));
    EXPECT_EQ(err.str(), "  4.. floating point overflow (=DBL_MAX)\n");

    err.clear();
    EXPECT_THROW(parser.fail(text.c_str() + 1, DiagnosticId::closingBracketMissing),
                 tarskParser::tarskParserException);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(parser.failedAt, text.c_str() + 1);
    EXPECT_EQ(parser.failure, DiagnosticId::closingBracketMissing);
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace tarsk
