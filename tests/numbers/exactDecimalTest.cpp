// The exact conversions against the C library's strtod and printf("%.*g"), which round
// correctly on the machines the tests run on: chosen cases where rounding is close, then
// many random ones, above all literals a hair either side of the midpoint between two
// doubles, where an estimate that is good to a few units in the last place decides
// nothing.
#include "numbers/exactDecimal.h"
#include "numbers/ieeeDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace tarsk {
namespace {

double read(const std::string& text)
{
    return readDecimalExactly(text.data(), text.data() + text.size());
}

std::string write(double value, int precision)
{
    char text[32];
    return std::string(text, writeDecimalExactly(text, value, precision));
}

std::string printed(double value, int precision)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    return text;
}

// The same bits, or both NaN.
void expectSameDouble(double actual, double expected, const std::string& text)
{
    EXPECT_EQ(bitsOf(actual), bitsOf(expected)) << text;
}

TEST(ExactDecimalTest, ReadsCloseCases)
{
    const char* const cases[] = {
        "9007199254740993", // halfway between 2^53 and the next: to the even one below
        "9007199254740995", // halfway again: to the even one above
        "9007199254740993.0000000000000000000000000000000000000000000001",
        "0.1", "0.3", "123456789012345678901234567890", "1e23", "8.5e-323",
        "2.2250738585072011e-308", "2.2250738585072012e-308", // the largest subnormal and min
        "4.9406564584124654e-324", "2.4703282292062328e-324", "2.4703282292062327e-324",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315807e308",
        "1.7976931348623159e308", "179769313486231580793728971405301e276",
        "0.000000000000000000000000000000000000000000000000000000000001e-263",
        "1e-324", "1e-323", "1e310", "1e309", "0e999", "0.000", "00012.5000",
        "1e+0000000000000000000000000000000000000000000000000000000000005",
        "1e-99999999999999999999", "1e99999999999999999999", "7e-10", "3.", ".5e1",
        "1E+2", "72057594037927945", "72057594037927944.99999999999999999999999999",
    };
    for (const char* text : cases)
        expectSameDouble(read(text), std::strtod(text, nullptr), text);
}

TEST(ExactDecimalTest, WritesCloseCases)
{
    const double cases[] = {
        1234567890123456.5, // a tie at 16 digits: to the even one
        1234567890123457.5, 0.5, 2.5, 9.5, 99.5, 9999999999999999.0, 0.000099999999999999999,
        0.0001, 0.00001, 1e15, 1e16, 1e21, 1.0 / 3, 2.0 / 3, 100.0 / 7, 5e-324, 1e-320,
        std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 0.0, -0.0,
        -1.5, 1e100, 123456789, 0.1 + 0.2, 4.35, 0.15, 1.0000000000000002,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    };
    for (const double value : cases) {
        for (int precision = 1; precision <= 17; ++precision)
            EXPECT_EQ(write(value, precision), printed(value, precision)) << precision;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(write(nan, 16), "nan");
    EXPECT_EQ(write(fromBits(bitsOf(nan) | std::uint64_t{1} << 63), 16), "-nan");
}

// Random doubles over every exponent, their text at 16 and 17 digits and at a random
// precision, and the 17-digit text read back.
TEST(ExactDecimalTest, AgreesOnRandomDoubles)
{
    std::mt19937_64 random(20270102);
    std::uniform_int_distribution<int> precisions(1, 17);
    for (int i = 0; i < 20000; ++i) {
        const double value = fromBits(random() & 0x7fffffffffffffff);
        if (!std::isfinite(value))
            continue;
        for (const int precision : {16, 17, precisions(random)}) {
            const std::string text = write(value, precision);
            ASSERT_EQ(text, printed(value, precision)) << precision;
            expectSameDouble(read(text), std::strtod(text.c_str(), nullptr), text);
        }
    }
}

// Literals longer than the 768 significant digits a midpoint between two doubles can
// have: digits far past a midpoint, long runs of zeros before the first significant
// digit or after the last, and exponents that a long run of digits takes back.
TEST(ExactDecimalTest, ReadsLongLiterals)
{
    const std::string zeros(100000, '0');
    const std::string sevens(5000, '7');
    // The digits of 2^-1075 * 10^324, all 753 of them.
    const std::string leastMidpoint =
        "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593"
        "264991818081799618989828234772285886546332835517796989819938739800539093906315035659"
        "515570226392290858392449105184435931802849936536152500319370457678249219365623669863"
        "658480757001585769269903706311928279558551332927834338409351978015531246597263579574"
        "622766465272827220056374006485499977096599470454020828166226237857393450736339007967"
        "761930577506740176324673600968951340535537458516661134223766678604162159680461914467"
        "291840300530057530849048765391711386591646239524912623653881879636239373280423891018"
        "672348497668235089863388587925628302755995657524455507255189313690836254779186948667"
        "994968324049705821028513185451396213837722826145437693412532098591327667236328125";
    const std::string cases[] = {
        "0." + zeros + "1e100005", "0." + zeros + "1e100001", "0." + zeros + "1e-223",
        "1" + zeros + "e-100000", zeros + "1.5", "1" + zeros + "e-99700",
        "1" + zeros + "e-100310", "1" + zeros + "e-100330", "1." + sevens + "e-3",
        sevens + "e-5000", sevens + "e-4690", "0." + sevens + "e-320",
        // 2^-1075, the midpoint between 0 and the least subnormal, exactly: to 0; with
        // a 1 at its 100,000th digit after the last: to the least subnormal.
        leastMidpoint + "e-324", leastMidpoint + zeros + "1e-324",
    };
    for (const std::string& text : cases)
        expectSameDouble(read(text), std::strtod(text.c_str(), nullptr), text.substr(0, 40));
}

// Whether a long double holds the midpoint between any two doubles exactly: one of 64
// bits or more with a wider exponent range does (x87, binary128); a double-double
// (ppc64el), with no more range than a double, overflows at the top and rounds the
// midpoints of subnormals.
bool longDoubleHoldsMidpoints()
{
    return std::numeric_limits<long double>::digits >= 54 &&
           std::numeric_limits<long double>::min_exponent < std::numeric_limits<double>::min_exponent &&
           std::numeric_limits<long double>::max_exponent > std::numeric_limits<double>::max_exponent;
}

// The midpoint between the double with these bits and the next one up, all its digits,
// as "%.1100Le" writes them: exact where longDoubleHoldsMidpoints().
std::string exactMidpoint(std::uint64_t bits)
{
    char exact[1200];
    std::snprintf(exact, sizeof exact, "%.1100Le",
                  (static_cast<long double>(fromBits(bits)) + fromBits(bits + 1)) / 2);
    return exact;
}

// The exact midpoint between a random double and the next one up, cut to at most 56
// digits and then nudged by one in its last digit either way: literals just below,
// at or just above the point where the rounding turns.
TEST(ExactDecimalTest, AgreesNextToMidpoints)
{
    if (!longDoubleHoldsMidpoints())
        GTEST_SKIP() << "a long double cannot hold the midpoint between two doubles";
    std::mt19937_64 random(31415926);
    std::uniform_int_distribution<int> lengths(17, 56);
    for (int i = 0; i < 20000; ++i) {
        const std::string all = exactMidpoint(random() % 0x7fefffffffffffff);
        const std::string::size_type mark = all.find('e');
        const std::string exponent = all.substr(mark);
        std::string digits = all.substr(0, 1) + all.substr(2, mark - 2);
        digits.resize(static_cast<std::size_t>(lengths(random)));
        for (const int nudge : {-1, 0, 1}) {
            std::string text = digits;
            if (nudge > 0 && text.back() != '9')
                ++text.back();
            if (nudge < 0 && text.back() != '0')
                --text.back();
            text = text.substr(0, 1) + "." + text.substr(1) + exponent;
            ASSERT_LE(text.size(), 63u);
            expectSameDouble(read(text), std::strtod(text.c_str(), nullptr), text);
        }
    }
}

// The exact midpoint between a random double and the next one up, all its digits (up
// to 768), then zeros, then a digit 1 or not, then its exponent: ties
// that go to the even neighbour, and literals above the tie only by a last digit that
// lies past every digit of the midpoint.
TEST(ExactDecimalTest, AgreesOnWholeMidpoints)
{
    if (!longDoubleHoldsMidpoints())
        GTEST_SKIP() << "a long double cannot hold the midpoint between two doubles";
    std::mt19937_64 random(27011);
    std::uniform_int_distribution<int> zeroRuns(0, 1200);
    for (int i = 0; i < 2000; ++i) {
        // Half of them subnormal or near the least normal double, where midpoints have
        // the most digits.
        const std::string all =
            exactMidpoint(i % 2 == 0 ? random() % 0x7fefffffffffffff : random() % 0x0030000000000000);
        const std::string::size_type mark = all.find('e');
        const std::string exponent = all.substr(mark);
        std::string digits = all.substr(0, mark);
        digits.erase(digits.find_last_not_of('0') + 1);
        for (const bool above : {false, true}) {
            const std::string text = digits + std::string(static_cast<std::size_t>(zeroRuns(random)), '0')
                + (above ? "1" : "") + exponent;
            expectSameDouble(read(text), std::strtod(text.c_str(), nullptr), text);
        }
    }
}

} // namespace
} // namespace tarsk
