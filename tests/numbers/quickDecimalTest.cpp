// The quick conversions against the C library's strtod and printf("%.*g"), which round
// correctly on the machines the tests run on: where they answer, they answer as these
// do, and they answer for the literals and values most lines hold. Above all the cases
// where rounding is close: ties at the last digit kept, literals a hair either side of
// the midpoint between two doubles, values next to a power of ten.
#include "numbers/ieeeDouble.h"
#include "numbers/quickDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace tarsk {
namespace {

// Without 128-bit integers only the literals that one operation rounds are read quickly.
#ifdef __SIZEOF_INT128__
constexpr bool wide = true;
#else
constexpr bool wide = false;
#endif

// True where the quick reader answered, and then with strtod's double.
bool readsAsStrtod(const std::string& text)
{
    double value = -1.0;
    if (!readDecimalQuickly(text.data(), text.data() + text.size(), value))
        return false;
    EXPECT_EQ(bitsOf(value), bitsOf(std::strtod(text.c_str(), nullptr))) << text;
    // Without an exponent, the one-pass reader answers alike.
    double again = -1.0;
    if (text.find_first_of("eE") == std::string::npos) {
        EXPECT_EQ(readLiteralQuickly(text.c_str(), again), text.c_str() + text.size()) << text;
        EXPECT_EQ(bitsOf(again), bitsOf(value)) << text;
    }
    return true;
}

// True where the quick writer answered, and then with printf's text.
bool writesAsPrintf(double value, int precision)
{
    char text[32];
    const char* const end = writeDecimalQuickly(text, value, precision);
    if (end == nullptr)
        return false;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.*g", precision, value);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), printed) << precision;
    return true;
}

TEST(QuickDecimalTest, ReadsCloseCasesAsStrtod)
{
    const char* const inOneOperation[] = {
        "0", "000.000", "3.", ".5", "1.e5", ".5e-3", "1E+2", "0.1", "0.3", "87.845", "61.368",
        "1e+0000000000000000000000000000000000000000000000000000005", "9007199254740992e-22",
    };
    for (const char* text : inOneOperation)
        EXPECT_TRUE(readsAsStrtod(text)) << text;
    const char* const cases[] = {
        "9007199254740993",     // halfway between 2^53 and the next: to the even one below
        "9007199254740995",     // halfway again: to the even one above
        "9007199254740993.001", // a hair above the midpoint
        "9007199254740992.9999999999999999999", // a hair below it
        "72057594037927945", "72057594037927944.99999999999999999999999999",
        "8562241549909514.54752", "123456789012345678901234567890", "7e-10",
        "1234567890123456789e-27", "9999999999999999999", "0.000000000000000000000000001",
        "00012.5000", "1e19", "4.5e-26",
        "1e23",                 // 5^23 2^23, halfway between two doubles: to the even one
        "99999999999999999999e53", "12345678901234567e30", "1e55", "1e-27",
        "10000000000000000000000000001e-28",
    };
    for (const char* text : cases)
        EXPECT_TRUE(readsAsStrtod(text) || !wide) << text;
}

TEST(QuickDecimalTest, LeavesTheLiteralsItCannotDecide)
{
    // Beyond the powers of ten from 10^-27 to 10^55, subnormal, infinite.
    for (const char* text : {"1e300", "1e-300", "4.9e-324", "1e400", "1e56", "1e-28",
                             "12345678901234567e-45"}) {
        double value = -1.0;
        EXPECT_FALSE(readDecimalQuickly(text, text + std::char_traits<char>::length(text), value))
            << text;
        EXPECT_EQ(value, -1.0) << text;
    }
}

// Literals of 17 to 25 digits, most of them a hair either side of a midpoint between two
// doubles, and literals of the expression lines' kind, three decimals.
TEST(QuickDecimalTest, ReadsRandomLiteralsAsStrtod)
{
    std::mt19937_64 random(31);
    int answered = 0;
    constexpr int count = 60000;
    for (int i = 0; i < count; ++i) {
        char text[64];
        const int kind = i % 3;
        if (kind == 0) {
            std::snprintf(text, sizeof text, "%d.%03d", static_cast<int>(random() % 100000),
                          static_cast<int>(random() % 1000));
        } else {
            // The midpoint of a double from 1e-12 to 1e20, printed to 17 to 25 digits.
            const double base = std::ldexp(static_cast<double>(random() >> 11) + 0.5,
                                           static_cast<int>(random() % 107) - 93);
            const int digits = 17 + static_cast<int>(random() % 9);
            std::snprintf(text, sizeof text, kind == 1 ? "%.*e" : "%.*g", digits - 1, base);
        }
        answered += readsAsStrtod(text) ? 1 : 0;
    }
    EXPECT_GT(answered, wide ? count * 9 / 10 : count / 4);
}

// The one-pass reader: where the literal ends, strtod's double, and the literals it
// leaves to the others, with the value untouched.
TEST(QuickDecimalTest, ReadsLiteralsInOnePass)
{
    struct Case {
        const char* text;
        std::size_t length; // of the literal; 0 where the reader leaves it
    };
    const Case cases[] = {
        {"87.845*(38", 6}, {"7", 1}, {"0", 1}, {"000.000", 7}, {"3.", 2}, {".5", 2},
        {"1.5.3", 3}, {"0.1+", 3}, {"2x", 1}, {"000000000000007", 15}, {"12 ", 2}, {"4)", 1},
        {"9007199254740993", 16},     // halfway between 2^53 and the next: to the even one below
        {"9007199254740995", 16},     // halfway again: to the even one above
        {"9007199254740993.001", 20}, // a hair above the midpoint
        {"9007199254740992.9999999999999999999", 36}, // a hair below it
        {"72057594037927944.99999999999999999999999999", 44},
        {"0.0000000000000001", 18}, {"00012.5000", 10}, {"9999999999999999999", 19},
        {"993994.353979424077/7", 19}, {"89843052205564491884.4550*", 25},
        {"123456789012345678901234567890", 30}, {"0.000000000000000000000000001", 29},
        {"000000000000000000000000001.5", 29},
        {"1111111111111111111111111111111111111111111111111111111111111111111111", 70},
        {"98765432109876543210.98765432109876543210987654321098765432109", 62},
        {".", 0}, {"", 0}, {"x1", 0}, {"1e5", 0}, {"1.E5", 0}, {"2.5e-3", 0},
        {"9007199254740993.0000000000000000001", 0}, // head and head + 1 round apart
        {"0.0000000000123456789012345678901234", 0}, // its head worth 10^-29 a unit
    };
    for (const Case& c : cases) {
        double value = -1.0;
        const char* const end = readLiteralQuickly(c.text, value);
        if (c.length == 0) {
            EXPECT_EQ(end, nullptr) << c.text;
            EXPECT_EQ(value, -1.0) << c.text;
            continue;
        }
        if (!wide && end == nullptr)
            continue;
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.length) << c.text;
        EXPECT_EQ(bitsOf(value), bitsOf(std::strtod(c.text, nullptr))) << c.text;
    }
}

TEST(QuickDecimalTest, WritesCloseCasesAsPrintf)
{
    const double cases[] = {
        1234567890123456.5, // a tie at 16 digits: to the even one
        1234567890123457.5, 0.5, 2.5, 9.5, 99.5, 0.125, 9999999999999999.0, 99999999999999999.0,
        0.000099999999999999999, 0.0001, 0.00001, 1e15, 1e16, 1e21, 1.0 / 3, 2.0 / 3, 100.0 / 7,
        123456789, 0.1 + 0.2, 4.35, 0.15, 1.0000000000000002, 8562241549909515, -1.5, 1e-12,
        9.999999999999999e22, 1e30, 3e38,
    };
    for (const double value : cases) {
        for (int precision = 1; precision <= 17; ++precision)
            EXPECT_TRUE(writesAsPrintf(value, precision) || !wide) << value << ' ' << precision;
    }
}

TEST(QuickDecimalTest, LeavesTheValuesItCannotWrite)
{
    char text[32];
    for (const double value : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::nan(""), 1e-300, 5e-324, 1e300})
        EXPECT_EQ(writeDecimalQuickly(text, value, 16), nullptr) << value;
}

// Doubles of every bit pattern from 1e-13 to 1e40, and the neighbours of powers of ten,
// at every precision.
TEST(QuickDecimalTest, WritesRandomValuesAsPrintf)
{
    std::mt19937_64 random(32);
    int answered = 0;
    int asked = 0;
    for (int i = 0; i < 40000; ++i) {
        const int exponent = static_cast<int>(random() % 176) - 43;
        double value = std::ldexp(1.0 + static_cast<double>(random() >> 12) / 0x1p52, exponent);
        if (i % 4 == 0) {
            const double power = std::pow(10.0, static_cast<int>(random() % 50) - 12);
            value = fromBits(bitsOf(power) + random() % 5 - 2);
        }
        const int precision = i % 2 == 0 ? 16 : 1 + static_cast<int>(random() % 17);
        ++asked;
        answered += writesAsPrintf(i % 3 == 0 ? -value : value, precision) ? 1 : 0;
    }
    EXPECT_GT(answered, wide ? asked * 3 / 4 : -1);
}

} // namespace
} // namespace tarsk
