// The power function's special cases, its exact results and ties, and its paths: the
// fast path declines exactly the pairs it cannot decide, and the slow path agrees with it
// where it does. The vectors in tests/power check the values at large.
#include "numbers/power.h"
#include "numbers/powerPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace tarsk {
namespace {

using powerPaths::bitsOf;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Case {
    double x, y, expected;
};

void expectCases(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c->x << " ^ " << c->y);
        const double got = power(c->x, c->y);
        if (std::isnan(c->expected))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_EQ(bitsOf(got), bitsOf(c->expected)) << std::hexfloat << got;
    }
}

TEST(PowerTest, SpecialCases)
{
    const Case cases[] = {
        // y = 0 and x = 1 give 1, even with NaN.
        {nan, 0.0, 1}, {nan, -0.0, 1}, {1, nan, 1}, {1, -inf, 1}, {-inf, 0.0, 1},
        {nan, 2, nan}, {2, nan, nan},
        // Zeros: the sign survives an odd integral exponent only.
        {0.0, 3, 0.0}, {-0.0, 3, -0.0}, {-0.0, 2, 0.0}, {-0.0, 0.5, 0.0},
        {0.0, -3, inf}, {-0.0, -3, -inf}, {-0.0, -2, inf}, {-0.0, -0.5, inf},
        {0.0, -inf, inf}, {-0.0, inf, 0.0},
        // Infinite exponents.
        {-1, inf, 1}, {-1, -inf, 1}, {0.5, inf, 0.0}, {0.5, -inf, inf}, {-0.5, inf, 0.0},
        {2, inf, inf}, {-2, inf, inf}, {2, -inf, 0.0},
        // Infinite bases.
        {inf, 0.5, inf}, {inf, -0.5, 0.0}, {-inf, 3, -inf}, {-inf, 2, inf},
        {-inf, -3, -0.0}, {-inf, -2, 0.0}, {-inf, 0.5, inf},
        // Negative bases: integral exponents only.
        {-2, 3, -8}, {-2, -3, -0.125}, {-2, 2, 4}, {-1, 0x1p60, 1}, {-1, 3, -1},
        {-2, 0.5, nan}, {-8, 1.0 / 3, nan}, {-2, 0x1p53 + 2, inf}, {-0.5, 0x1p53 + 2, 0.0},
        {-3, 0x1.fffffffffffffp52, -inf},
        // Overflow, underflow, and the ends of the subnormals.
        {10, 309, inf}, {-10, 309, -inf}, {10, -324, 0.0}, {-10, -325, -0.0},
        {2, 1023, 0x1p1023}, {2, 1024, inf}, {2, -1074, 0x1p-1074}, {2, -1075, 0.0},
        {0.5, 1074.5, 0x1p-1074}, {2, -1074.5, 0x1p-1074}, {0x1p-1074, 1, 0x1p-1074},
        {0x1p-537, 2, 0x1p-1074}, {0x1p-1074, 0.5, 0x1p-537},
        // The exponents 2, 1, -1 and 0.5, which take one operation, at their edges.
        {-0.0, 2, 0.0}, {-inf, 2, inf}, {nan, 2, nan}, {0x1p-600, 2, 0.0}, {0x1.8p-538, 2, 0x1p-1074},
        {0x1p512, 2, inf}, {-0.0, 1, -0.0}, {nan, 1, nan}, {-0.0, -1, -inf}, {-inf, -1, -0.0},
        {3, -1, 1.0 / 3}, {-0.0, 0.5, 0.0}, {-inf, 0.5, inf}, {-4, 0.5, nan}, {0x1p-1074, 0.5, 0x1p-537},
        // Tiny and huge exponents.
        {2, 0x1p-1074, 1}, {0.5, 0x1p-1074, 1}, {2, -0x1p-70, 1}, {1 + 0x1p-52, 0x1p1023, inf},
        {1 - 0x1p-53, 0x1p1023, 0.0}, {1 - 0x1p-53, -0x1p1023, inf},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(PowerTest, ExactResultsAndTies)
{
    const Case cases[] = {
        // 18^17 = 2185911559738696531968 lies halfway between two doubles: the even one.
        {18, 17, 0x1.d9fe779881944p+70},
        {3, 34, 0x1.d9fe779881944p+53}, // 3^34 = 16677181699666569, a tie
        {10, 22, 1e22}, {10, 23, 0x1.52d02c7e14af6p+76}, {5, -3, 0.008},
        // k/2^m exponents of perfect powers.
        {4, 0.5, 2}, {4, 1.5, 8}, {4, -1.5, 0.125}, {81, 0.25, 3}, {81, 0.75, 27},
        {0x1p-1000, 0.25, 0x1p-250}, {9, 2.5, 243},
        // (2^18 - 1)^3 = 18014192351838207 has 54 bits: a tie, to even.
        {68718952449.0, 1.5, 18014192351838208.0},
        // Ties among the subnormals: 3^5 2^-1075 and 2^-1075 round to even; 9 2^-1078
        // is no tie.
        {0x1.8p-214, 5, 0x1.e8p-1068}, {0x1p-215, 5, 0.0}, {0x1.8p-538, 2, 0x1p-1074},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(PowerTest, FastPathDeclinesTies)
{
    double result = 0;
    EXPECT_FALSE(powerPaths::fastPower(18, 17, result));
    EXPECT_FALSE(powerPaths::fastPower(68718952449.0, 1.5, result));
    EXPECT_TRUE(powerPaths::exactPower(18, 17, result));
    EXPECT_EQ(result, 0x1.d9fe779881944p+70);
    // Neither exact nor a tie: 2^0.5, 18^17.5, 3^35, 5^-1.
    EXPECT_FALSE(powerPaths::exactPower(2, 0.5, result));
    EXPECT_FALSE(powerPaths::exactPower(18, 17.5, result));
    EXPECT_FALSE(powerPaths::exactPower(3, 35, result));
    EXPECT_FALSE(powerPaths::exactPower(5, -1, result));
}

// Where the fast path answers, with its quick logarithm or with the accurate one alone,
// in the copy this processor takes and in the one without fused multiply-adds, the slow
// one gives the same, over the range and at its edges: results near 1, subnormal, near
// overflow.
TEST(PowerTest, SlowPathAgrees)
{
    const double bases[] = {0x1p-1074, 1e-300, 0.001, 0.5, 1 - 0x1p-53, 1 + 0x1p-52, 1.5, 3, 10, 1e300};
    const double targets[] = {-745.1, -744, -720, -708.5, -1, -1e-10, 1e-12, 0.5, 100, 709.7};
    for (const auto copy : {powerPaths::FastCopy::chosen, powerPaths::FastCopy::unfused}) {
        int quick = 0;
        int accurate = 0;
        for (double x : bases)
            for (double t : targets) {
                const double y = t / powerPaths::logDoubleDouble(x).hi;
                SCOPED_TRACE(testing::Message() << std::hexfloat << x << " ^ " << y);
                const double slow = powerPaths::slowPower(x, y);
                double fast = 0;
                if (powerPaths::fastPower(x, y, fast, copy)) {
                    EXPECT_EQ(bitsOf(slow), bitsOf(fast));
                    ++quick;
                }
                if (powerPaths::accuratePower(x, y, fast, copy)) {
                    EXPECT_EQ(bitsOf(slow), bitsOf(fast));
                    ++accurate;
                }
            }
        // The comparisons above are only worth something where the fast paths answer:
        // for all but a few of these hundred pairs, wherever each operation rounds once.
        if (powerPaths::roundsOnce) {
            EXPECT_GE(quick, 95);
            EXPECT_GE(accurate, 95);
        }
    }
}

} // namespace
} // namespace tarsk
