// Expressions over number literals, evaluated as whole lines through evaluateLine: the
// printed result, the fatal diagnostics with their columns, and the fractional-exponent
// warning.
#include "language/evaluate.h"
#include "language/sessionState.h"
#include "language/textOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tarsk {
namespace {

// None of these lines reads a variable; an empty table before and after shows that no
// line was taken for a name by mistake.
class ExpressionTest : public ::testing::Test {
protected:
    std::string evaluate(const std::string& line)
    {
        StringOutput out;
        evaluateLine(session, line.c_str(), out, out);
        return out.str();
    }

    SessionState session;
};

// A number as printf writes it in the "C" locale: the platform's text, NaN included.
std::string printfText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The NaN that an invalid operation yields has the machine's sign: set on x86 (-nan),
// clear on ARM and s390x (nan). What this machine's own 0/0 prints, and negated.
// Negated after it was stored: a compiler may otherwise fold -(0/0) into (-0)/0, whose
// NaN has the machine's sign again (clang does).
volatile double zero = 0.0;
volatile double invalid = zero / zero;
const std::string invalidNan = printfText(invalid);
const std::string negatedNan = printfText(-invalid);

const std::string nested500 = std::string(500, '(') + "7" + std::string(500, ')');
const std::string digits63 = "1" + std::string(62, '0');
const std::string digits64 = "1" + std::string(63, '0');

TEST_F(ExpressionTest, PrintsTheValue)
{
    struct Case {
        std::string line;
        std::string printed;
    };
    const Case cases[] = {
        // General notation with 16 significant digits.
        {"7", "7"},
        {"0.1+0.2", "0.3"},
        {"1/3", "0.3333333333333333"},
        {"-1/3", "-0.3333333333333333"},
        {"100/7", "14.28571428571429"},
        {"2^0.5", "1.414213562373095"},
        {"123.456", "123.456"},
        {"1e15", "1000000000000000"},
        {"9999999999999998", "9999999999999998"},
        {"1e16", "1e+16"},
        {"123456789012345678", "1.234567890123457e+17"},
        {"0.0001", "0.0001"},
        {"0.00001", "1e-05"},
        {"1.5e-5", "1.5e-05"},
        {"0.00009999999999999999", "9.999999999999999e-05"},
        {"1e100", "1e+100"},
        {"1.7976931348623157e308", "1.797693134862316e+308"},
        {"1e-310", "9.999999999999969e-311"},
        {"2e-324", "0"},
        // Each operation rounds once, to double: 80-bit intermediates would round the
        // quotient to 64 bits first (...403e-308), and the subnormal product as a normal
        // number first (...571892141e-315).
        {"-8/1.7976931348623157e308", "-4.450147717014404e-308"},
        {"2.186006841512222e-166*9.308335778190819e-150", "2.034808566951484e-315"},
        // Operators, associativity and binding.
        {"10 - 2 - 3", "5"},
        {"2-3+4", "3"},
        {"2 / 2 / 2", "0.5"},
        {"8/4*2", "4"},
        {"2 * 3^2", "18"},
        {"2^3 * 2", "16"},
        {"( 1 + 2 ) * 3", "9"},
        {"2 ^ 3", "8"},
        {"\t1\r+\v2 ", "3"},
        {nested500, "7"},
        // Signs belong to factors, and the base's sign is applied before the power.
        {"-2^2", "4"},
        {"-(2^2)", "-4"},
        {"2^-1", "0.5"},
        {"-2^-2", "0.25"},
        {"2^-0.5", "0.7071067811865476"},
        {"(-2)^3", "-8"},
        {"(-8)^-1", "-0.125"},
        {"0^0", "1"},
        {"3--2", "5"},
        {"- 2", "-2"},
        {"-0", "-0"},
        {"0*-1", "-0"},
        // Literals.
        {"3.", "3"},
        {".5", "0.5"},
        {"1.e5", "100000"},
        {".5e-3", "0.0005"},
        {"1E+2", "100"},
        {"1.2e3", "1200"},
        {digits63, "1e+62"},
        {"-" + digits63, "-1e+62"},
        {"0e999", "0"},
        // Infinities and NaN flow on without a diagnostic.
        {"1e999", "inf"},
        {"-1e999", "-inf"},
        {"1e-999", "0"},
        {"1e99999999999999999999", "inf"},
        {"1e-99999999999999999999", "0"},
        {"-1e-999", "-0"},
        {"2^1024", "inf"},
        {"1/0", "inf"},
        {"-1/0", "-inf"},
        {"0^-1", "inf"},
        {"0/0", invalidNan},
        {"-(0/0)", negatedNan},
        {"1e999-1e999", invalidNan},
        {"(-8)^(1/3)", invalidNan},
    };
    // Those rows still ask for a NaN, of one sign and of the other.
    ASSERT_TRUE(invalidNan == "nan" || invalidNan == "-nan") << invalidNan;
    ASSERT_EQ(negatedNan, invalidNan == "nan" ? "-nan" : "nan");
    for (const Case& c : cases) {
        SCOPED_TRACE("line \"" + c.line.substr(0, 80) + "\"");
        EXPECT_EQ(evaluate(c.line), ">> = " + c.printed + "\n");
        EXPECT_TRUE(session.table.empty());
    }
}

TEST_F(ExpressionTest, ReportsTheFirstFaultAtItsColumn)
{
    struct Case {
        std::string line;
        std::size_t column;
        std::string message;
    };
    const std::string operand = "identifier, number or '(' expected";
    const std::string extra = "end of input expected";
    const Case cases[] = {
        {"", 0, operand},
        {"   ", 3, operand},
        {" \t\r\v", 4, operand},
        {"3 +", 3, operand},
        {"3 + ", 4, operand},
        {"1/", 2, operand},
        {"--2", 1, operand},
        {"+-2", 1, operand},
        {"- -2", 2, operand},
        {"()", 1, operand},
        {"( )", 2, operand},
        {"(1+", 3, operand},
        {"*2", 0, operand},
        {"1+\xe9", 2, operand},
        {"(1+2", 0, "closing ')' missing"},
        {"(1+2 x", 0, "closing ')' missing"},
        {"2*((1)", 2, "closing ')' missing"},
        {std::string(500, '(') + "7", 499, "closing ')' missing"},
        {"1e", 2, "exponent without digits"},
        {"1e+", 3, "exponent without digits"},
        {"1ex", 2, "exponent without digits"},
        {"2.5E-x", 5, "exponent without digits"},
        {".", 0, "number without digits"},
        {".e5", 0, "number without digits"},
        {"-.", 1, "number without digits"},
        {"1+.+2", 2, "number without digits"},
        {digits64, 64, "number too long"},
        {digits64 + "+1", 64, "number too long"},
        {"-" + digits64, 65, "number too long"},
        {digits63.substr(0, 59) + "e+100", 64, "number too long"},
        {"3 4", 2, extra},
        {"\t3 4", 3, extra},
        {"3)", 1, extra},
        {"1.2.3", 3, extra},
        {"2^3^2", 3, extra},
        {"0x10", 1, extra},
        {"(1)(2)", 3, extra},
        {"2\xa0", 1, extra},
        // Blanks and tabs after a sum, product, power or parenthesis: the first other
        // character is reported.
        {"1+2 \t3", 5, extra},
        {"1 \t+ \t2\t 3", 9, extra},
        {"2*3\t 4", 5, extra},
        {"-\t2 \t4", 5, extra},
        {"2^3 \t^2", 5, extra},
        {"(1) \t(2)", 5, extra},
        {"( 1 \t) \t.5", 8, extra},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line \"" + c.line.substr(0, 80) + "\"");
        const std::string line = std::string(c.column, ' ') + c.line.substr(c.column, 3) +
                                 ".. " + c.message + "\n";
        EXPECT_EQ(evaluate(c.line), line);
        EXPECT_TRUE(session.table.empty());
    }
}

// A base of zero or below with a negative fractional exponent warns just after the
// exponent and goes on with the exponent rounded down.
TEST_F(ExpressionTest, WarnsOfAFractionalExponentAndGoesOn)
{
    const std::string sqrt = ".. sqrt of negative value illegal\n";
    struct Case {
        std::string line;
        std::string output;
    };
    const Case cases[] = {
        {"(-8)^(-1/3)", std::string(11, ' ') + sqrt + ">> = -0.125\n"},
        {"(-4)^-0.5", std::string(9, ' ') + sqrt + ">> = -0.25\n"},
        {"0^-0.5", std::string(6, ' ') + sqrt + ">> = inf\n"},
        {"-0^-0.5", std::string(7, ' ') + sqrt + ">> = -inf\n"},
        {"0 ^ -0.5 + 1", std::string(8, ' ') + " + " + sqrt + ">> = inf\n"},
        {"0^-0.5 4", std::string(6, ' ') + " 4" + sqrt + std::string(7, ' ') +
                         "4.. end of input expected\n"},
        {"(0^-0.5", std::string(7, ' ') + sqrt + "(0^.. closing ')' missing\n"},
        // The warning stands before the blanks that follow the exponent.
        {"(0^-0.5\t)", std::string(7, ' ') + "\t)" + sqrt + ">> = inf\n"},
        {"0^-0.5 \t*2", std::string(6, ' ') + " \t*" + sqrt + ">> = inf\n"},
        {"-4 ^ -0.5\t \t", std::string(9, ' ') + "\t \t" + sqrt + ">> = -0.25\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        EXPECT_EQ(evaluate(c.line), c.output);
    }
}

TEST_F(ExpressionTest, ResultsGoToOutAndDiagnosticsToErr)
{
    struct Case {
        std::string line;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"1/3", ">> = 0.3333333333333333\n", ""},
        {"3 4", "", "  4.. end of input expected\n"},
        {"0^-0.5", ">> = inf\n", "      .. sqrt of negative value illegal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        StringOutput out;
        StringOutput err;
        evaluateLine(session, c.line.c_str(), out, err);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
        EXPECT_EQ(out.precision(), 16);
        EXPECT_EQ(err.precision(), 6);
    }
}

} // namespace
} // namespace tarsk
