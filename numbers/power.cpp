// power: the special cases of IEEE 754's pow, the sign of a negative base, then the
// paths of powerPaths.h; and exactPower, the results that are exact or ties.
#include "numbers/power.h"

#include "numbers/powerPaths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tarsk {

namespace powerPaths {

namespace {

// An odd integer and a power of two.
struct Dyadic {
    std::uint64_t odd;
    int exponent;
};

// A positive finite double as odd * 2^exponent.
Dyadic dyadicOf(double value)
{
    const std::uint64_t bits = bitsOf(value);
    const int field = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (field != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = field - 1075;
    }
    const int zeros = std::countr_zero(mantissa);
    return {mantissa >> zeros, exponent + zeros};
}

// value * 2^exponent, for a value of at most 54 bits: a product with a power of two
// where that is a normal double, which costs less than ldexp.
double scaled(double value, long exponent)
{
    if (exponent >= -1022 && exponent <= 1023)
        return value * fromBits(static_cast<std::uint64_t>(exponent + 1023) << 52);
    return std::ldexp(value, static_cast<int>(exponent));
}

// odd * 2^exponent correctly rounded, for odd < 2^54 and any exponent.
double roundDyadic(std::uint64_t odd, long exponent)
{
    const int width = std::bit_width(odd);
    const long top = exponent + width - 1; // the value lies in [2^top, 2^(top+1))
    if (top > 1023)
        return HUGE_VAL;
    if (top < -1076)
        return 0;
    // Bits kept: 53, fewer among the subnormals.
    const long kept = top >= -1022 ? 53 : 53 - (-1022 - top);
    const long dropped = width - kept;
    if (dropped <= 0)
        return scaled(static_cast<double>(odd), exponent);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    const std::uint64_t rest = odd & ((half << 1) - 1);
    std::uint64_t units = odd >> dropped;
    if (rest > half || (rest == half && (units & 1) != 0))
        ++units;
    return scaled(static_cast<double>(units), exponent + dropped);
}

// base^count when it stays below 2^54.
bool smallPower(std::uint64_t base, std::uint64_t count, std::uint64_t& result)
{
    constexpr std::uint64_t limit = std::uint64_t{1} << 54;
    result = 1;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (result > limit / base)
            return false;
        result *= base;
    }
    return result < limit;
}

// The odd integer whose square is value, if there is one.
bool exactSquareRoot(std::uint64_t value, std::uint64_t& root)
{
    // value < 2^53: the double square root is within one of the integer one.
    const auto guess = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(value)));
    for (std::uint64_t candidate = guess == 0 ? 0 : guess - 1; candidate <= guess + 1; ++candidate)
        if (candidate * candidate == value) {
            root = candidate;
            return true;
        }
    return false;
}

} // namespace

// x = a 2^b with a odd, y = c / 2^m with c odd. x^y is a dyadic rational only when a is
// a 2^m-th power z^(2^m) and 2^m divides b; then x^y = z^c 2^(b c / 2^m), which is a
// double or a tie only when z^c < 2^54 (z = 1 for c < 0).
bool exactPower(double x, double y, double& result)
{
    const Dyadic base = dyadicOf(x);
    const Dyadic exponent = dyadicOf(std::fabs(y));
    const bool negative = y < 0;
    const int roots = exponent.exponent < 0 ? -exponent.exponent : 0;
    if (roots > 0 && (roots > 11 || base.exponent % (1 << roots) != 0))
        return false;
    std::uint64_t z = base.odd;
    for (int i = 0; i < roots; ++i)
        if (z > 1 && !exactSquareRoot(z, z))
            return false;
    if (z != 1 && negative)
        return false;
    // y itself when integral, else its odd numerator c; beyond 2^11 only z = 1 fits.
    const double count = roots > 0 ? static_cast<double>(exponent.odd) : std::fabs(y);
    std::uint64_t odd = 1;
    if (z != 1 && (count > 64 || !smallPower(z, static_cast<std::uint64_t>(count), odd)))
        return false;
    // b c / 2^m, or b y: beyond +-2^11 the value is far outside every double.
    double scale = static_cast<double>(base.exponent) * count / static_cast<double>(1 << roots);
    if (negative)
        scale = -scale;
    scale = std::clamp(scale, -4096.0, 4096.0);
    result = roundDyadic(odd, static_cast<long>(scale));
    return true;
}

} // namespace powerPaths

namespace {

// 0 for a y that is not an integer, 1 for an odd one, 2 for an even one.
int integerKind(double y)
{
    if (std::fabs(y) >= 0x1p53)
        return 2;
    const auto whole = static_cast<std::int64_t>(y);
    if (static_cast<double>(whole) != y)
        return 0;
    return (whole & 1) != 0 ? 1 : 2;
}

// x^y for x > 0, both finite, y != 0.
[[gnu::always_inline]] inline double positivePower(double x, double y)
{
    if (y == 0.5 && powerPaths::roundsOnce)
        return std::sqrt(x);
    return powerPaths::powerByPaths(x, y);
}

// x^y for the pairs that power does not send straight to the paths: the exponents 0 and
// the powers of two, the special cases, negative and subnormal bases.
[[gnu::noinline]] double otherPower(double x, double y)
{
    // One correctly rounded operation each, for every x: the squares of the expressions
    // people type most.
    if (y == 2 && powerPaths::roundsOnce)
        return x * x;
    if (y == 1)
        return x;
    if (y == -1 && powerPaths::roundsOnce)
        return 1 / x;
    if (y == 0 || x == 1)
        return 1;
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    const double magnitude = std::fabs(x);
    if (std::isinf(y)) {
        if (magnitude == 1)
            return 1;
        return (magnitude < 1) == (y < 0) ? HUGE_VAL : 0;
    }
    const int kind = integerKind(y);
    const bool negate = std::signbit(x) && kind == 1;
    if (magnitude == 0 || std::isinf(magnitude)) {
        const double result = (magnitude == 0) == (y < 0) ? HUGE_VAL : 0;
        return negate ? -result : result;
    }
    if (x < 0 && kind == 0) {
        // The NaN of an invalid operation on this platform, as 0/0 gives it.
        const double zero = x - x;
        return zero / zero;
    }
    const double result = magnitude == 1 ? 1 : positivePower(magnitude, y);
    return negate ? -result : result;
}

} // namespace

// Kept out of line: inlined into the recursive grammar, its frame would be on the stack once
// for every level of nesting.
[[gnu::noinline]] double power(double x, double y)
{
    // Most pairs go straight to the paths: x positive and normal, y finite and neither 0
    // nor a power of two (whose mantissa bits are all 0), so none of otherPower's cases.
    const std::uint64_t exponentBits = powerPaths::bitsOf(y);
    const bool normalBase = powerPaths::bitsOf(x) - 0x0010000000000000 < 0x7fe0000000000000;
    const bool plainExponent = (exponentBits << 12) != 0 && (exponentBits << 1) < 0xffe0000000000000;
    if (normalBase && plainExponent)
        return powerPaths::powerByPaths(x, y);
    return otherPower(x, y);
}

} // namespace tarsk
