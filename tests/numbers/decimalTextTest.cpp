// The conversions between doubles and decimal text, whichever of the two ways the build
// chose: the same values and the same bytes, also while the program's locale writes
// numbers with a decimal comma.
#include "numbers/decimalText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace tarsk {
namespace {

double read(const std::string& text)
{
    return readDecimal(text.data(), text.data() + text.size());
}

std::string write(double value, int precision = 16)
{
    char text[decimalRoom];
    return std::string(text, writeDecimal(text, value, precision));
}

struct ReadCase {
    std::string text;
    double value;
};

const ReadCase readCases[] = {
    {"0", 0.0},
    {"3.", 3.0},
    {".5", 0.5},
    {"1.e5", 1e5},
    {".5e-3", 0.0005},
    {"1E+2", 100.0},
    {"0.1", 0.1},
    {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    {"1.7976931348623159e308", HUGE_VAL},
    {"1e999", HUGE_VAL},
    {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
    {"4.9e-324", std::numeric_limits<double>::denorm_min()},
    {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
    {"2.4703282292062327e-324", 0.0},
    {"1e-999", 0.0},
    // Out of range with a capital exponent letter, either way.
    {"8E-336", 0.0},
    {"8E+336", HUGE_VAL},
    {"8E336", HUGE_VAL},
    {"0e999", 0.0},
    {"123456789012345678901234567890", 1.2345678901234568e29},
};

struct WriteCase {
    double value;
    std::string text;
};

const WriteCase writeCases[] = {
    {7.0, "7"},
    {0.1 + 0.2, "0.3"},
    {1.0 / 3.0, "0.3333333333333333"},
    {100.0 / 7.0, "14.28571428571429"},
    {1e15, "1000000000000000"},
    {1e16, "1e+16"},
    {0.0001, "0.0001"},
    {0.00001, "1e-05"},
    {-2.5, "-2.5"},
    {-0.0, "-0"},
    {std::numeric_limits<double>::max(), "1.797693134862316e+308"},
    {std::numeric_limits<double>::denorm_min(), "4.940656458412465e-324"},
    {HUGE_VAL, "inf"},
    {-HUGE_VAL, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
};

void expectAllCases()
{
    for (const ReadCase& c : readCases)
        EXPECT_EQ(read(c.text), c.value) << c.text;
    for (const WriteCase& c : writeCases)
        EXPECT_EQ(write(c.value), c.text) << c.value;
    EXPECT_EQ(write(1.0 / 3.0, 3), "0.333");
    EXPECT_EQ(write(123456.0, 2), "1.2e+05");
}

TEST(DecimalTextTest, ReadsAndWritesAsTheCLocaleDoes)
{
    expectAllCases();
}

// A locale with a decimal comma changes nothing (the tests look for one of a few common
// names; LOCPATH may point at one made with localedef).
TEST(DecimalTextTest, IgnoresTheProgramsLocale)
{
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr || std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    expectAllCases();
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace tarsk
