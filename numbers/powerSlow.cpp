// The slow path of power: x^y = e^(y ln x) in fixed point with F fraction bits,
// F = 256, 512, 1024, until the error bound decides the rounding (Ziv's strategy).
//
// Numbers are a sign and a whole number N (natural.h) that stands for N 2^-F, on the
// stack. Every operation truncates, by less than one unit of the last place (an ulp,
// 2^-F), and each step below carries its bound in ulps:
// - ln 2 by its series 2 atanh(1/3): two ulps a term, and only where x or the result
//   has a power of two to take out.
// - e^r for |r| < 0.36 by the Taylor series of r/2^s, s taking |r/2^s| below 2^-12 (none
//   for a small r), then s squarings, each of which doubles the relative error and adds
//   an ulp.
// - ln f for f = x/2^b in [1/sqrt2, sqrt2) from the double-double logarithm L, within
//   2^-90 |ln f|: ln f = L + ln(1 + w) for w = f e^-L - 1, by the series of ln(1 + w),
//   of which a few terms reach the width as |w| < 2^-89.
// - t = y (ln f + b ln2), r = t - k ln2, and the result 2^k e^r.
// The bound of e^r is doubled and the result rounded only when the whole interval
// rounds to one double. Should 1,024 bits not decide, which would take an x^y that is
// no tie within 2^-1000 of a midpoint, the widest pass's value is rounded as it stands.
#include "numbers/powerPaths.h"

#include "numbers/natural.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tarsk::powerPaths {

namespace {

constexpr int firstFraction = 256;
constexpr int widestFraction = 1024;

// Room for the widest pass: its fraction and an integer part of up to 64 bits, which
// y ln x reaches on the way (|ln x| < 745 times y's 53-bit mantissa).
using Magnitude = Natural<widestFraction + 96>;

struct Fixed {
    Magnitude magnitude;
    bool negative = false;
};

Fixed add(Fixed a, const Fixed& b)
{
    if (a.negative == b.negative) {
        a.magnitude.add(b.magnitude);
    } else if (compare(a.magnitude, b.magnitude) >= 0) {
        a.magnitude.subtract(b.magnitude);
    } else {
        a.magnitude.subtractFrom(b.magnitude);
        a.negative = b.negative;
    }
    return a;
}

Fixed negate(Fixed a)
{
    a.negative = !a.negative;
    return a;
}

Fixed subtract(const Fixed& a, const Fixed& b)
{
    return add(a, negate(b));
}

// a * b, truncated.
Fixed multiply(const Fixed& a, const Fixed& b, int fraction)
{
    Fixed result;
    result.magnitude.setProduct(a.magnitude, b.magnitude, fraction);
    result.negative = a.negative != b.negative;
    return result;
}

// a * factor.
Fixed multiplySmall(Fixed a, std::uint32_t factor)
{
    a.magnitude.multiplyAdd(factor);
    return a;
}

// a / divisor, truncated.
Fixed divideSmall(Fixed a, std::uint32_t divisor)
{
    a.magnitude.divide(divisor);
    return a;
}

// a * 2^shift, truncated when shift < 0.
Fixed shift(Fixed a, long shift)
{
    if (shift >= 0)
        a.magnitude.shiftLeft(static_cast<int>(shift));
    else
        a.magnitude.shiftRight(static_cast<int>(std::min(-shift, 4L * widestFraction)));
    return a;
}

// An integer.
Fixed fromInteger(std::uint32_t value, int fraction)
{
    Fixed result;
    result.magnitude = Magnitude(value);
    result.magnitude.shiftLeft(fraction);
    return result;
}

// A double, truncated to the width.
Fixed fromDouble(double value, int fraction)
{
    int exponent;
    const double mantissa = std::frexp(std::fabs(value), &exponent);
    Fixed result;
    result.magnitude = Magnitude(static_cast<std::uint64_t>(std::ldexp(mantissa, 53)));
    result = shift(result, exponent - 53L + fraction);
    result.negative = value < 0;
    return result;
}

// Near the value: its top 64 bits.
double toDouble(const Fixed& a, int fraction)
{
    const int low = std::max(a.magnitude.bitLength() - 64, 0);
    const double value = std::ldexp(static_cast<double>(a.magnitude.bitsFrom(low)), low - fraction);
    return a.negative ? -value : value;
}

// The exponent of a finite nonzero value, its binary logarithm rounded down, as frexp
// gives it less one: the math library's ilogb, which alone would make every start load
// that library.
int binaryExponent(double value)
{
    int exponent;
    std::frexp(value, &exponent);
    return exponent - 1;
}

// The integer nearest the value, an even one from a tie, as nearbyint rounds in the
// default mode (the math library's, see binaryExponent): below 2^52, adding 2^52 rounds
// the fraction away and subtracting it is exact; from 2^52 on every double is whole.
double nearestInteger(double value)
{
    constexpr double wholeFrom = 0x1p52;
    const double magnitude = std::fabs(value);
    if (!(magnitude < wholeFrom))
        return value;
    return std::copysign((magnitude + wholeFrom) - wholeFrom, value);
}

// ln 2 and its bound in ulps.
Fixed ln2(int fraction, double& ulps)
{
    Fixed power = divideSmall(fromInteger(2, fraction), 3); // 2 / 3^(2j+1)
    Fixed sum = power;
    ulps = 3;
    for (std::uint32_t j = 1; !power.magnitude.isZero(); ++j) {
        power = divideSmall(power, 9);
        sum = add(sum, divideSmall(power, 2 * j + 1));
        ulps += 2;
    }
    return sum;
}

// e^r for |r| < 0.36, and its bound in ulps given the bound of r.
Fixed expSmall(const Fixed& r, double rUlps, int fraction, double& ulps)
{
    const double estimate = std::fabs(toDouble(r, fraction));
    const int squarings = estimate == 0 ? 0 : std::max(0, binaryExponent(estimate) + 13);
    const Fixed s = shift(r, -squarings);
    Fixed term = s;
    Fixed sum = add(fromInteger(1, fraction), s);
    // The truncation of s and what is left of the series once a term is 0, below two
    // ulps, and two ulps a term.
    double seriesUlps = 5;
    for (std::uint32_t j = 2; !term.magnitude.isZero(); ++j) {
        term = divideSmall(multiply(term, s, fraction), j);
        sum = add(sum, term);
        seriesUlps += 2;
    }
    for (int i = 0; i < squarings; ++i)
        sum = multiply(sum, sum, fraction);
    // Relative error 2^squarings (series + 1 + 2 per squaring) at most, on a result
    // below 1.5.
    ulps = 3 * (std::ldexp(seriesUlps + 3, squarings) + rUlps);
    return sum;
}

// ln f for f in [1/sqrt2, sqrt2), and its bound in ulps. w, the exact f e^-L - 1, is
// below 2^-89, and the computed one within 1.5 eUlps + 1 of it: the series of ln(1 + w)
// passes that on, doubled at most, and adds three ulps a term and four for its rest.
Fixed logNear1(double f, int fraction, double& ulps)
{
    const DoubleDouble start = logDoubleDouble(f);
    const Fixed logStart = add(fromDouble(start.hi, fraction), fromDouble(start.lo, fraction));
    double eUlps;
    const Fixed e = expSmall(negate(logStart), 0, fraction, eUlps);
    const Fixed w = subtract(multiply(fromDouble(f, fraction), e, fraction), fromInteger(1, fraction));
    Fixed power = w;
    Fixed sum = add(logStart, w);
    ulps = 3 * eUlps + 12;
    for (std::uint32_t j = 2; !power.magnitude.isZero(); ++j) {
        power = multiply(power, w, fraction);
        const Fixed term = divideSmall(power, j);
        sum = j % 2 == 0 ? subtract(sum, term) : add(sum, term);
        ulps += 3;
    }
    return sum;
}

struct Decision {
    bool decided;
    double value;
};

// 1 when rest, known to within ulps, is above half whatever its error, -1 when it is
// below, 0 when the bound leaves it open.
int sideOfHalf(const Magnitude& rest, const Magnitude& half, double ulps)
{
    // A whole number of ulps at least as large, however large (y ln x brings |y| up to
    // 2^62 into it).
    const Magnitude bound = fromDouble(std::ceil(ulps) + 1, 0).magnitude;
    Magnitude above = half;
    above.add(bound);
    if (compare(rest, above) > 0)
        return 1;
    if (compare(half, bound) <= 0)
        return 0;
    Magnitude below = half;
    below.subtract(bound);
    return compare(rest, below) < 0 ? -1 : 0;
}

// |e| 2^k, known to within ulps, when the whole interval rounds to one double, or at the
// widest pass as it stands.
Decision roundScaled(const Fixed& e, double ulps, long k, int fraction)
{
    const long length = e.magnitude.bitLength();
    // The value lies in [2^top, 2^(top+1)); the bits below the kept ones are dropped.
    const long top = length - 1 + k - fraction;
    if (top >= 1024)
        return {true, HUGE_VAL};
    if (top < -1080)
        return {true, 0};
    const long dropped = top >= -1022 ? length - 53 : fraction - 1074 - k;
    Magnitude units = e.magnitude;
    units.shiftRight(static_cast<int>(dropped));
    // The dropped bits against half a unit of the result, give or take the bound.
    Magnitude rest = e.magnitude;
    rest.keepLow(static_cast<int>(dropped));
    Magnitude half(1);
    half.shiftLeft(static_cast<int>(dropped - 1));
    const int side = sideOfHalf(rest, half, ulps);
    if (side == 0 && fraction < widestFraction)
        return {false, 0};
    const bool up = side > 0 || (side == 0 && compare(rest, half) > 0);
    const double mantissa = static_cast<double>(units.bitsFrom(0)) + (up ? 1 : 0);
    return {true, std::ldexp(mantissa, static_cast<int>(std::clamp(k - fraction + dropped, -2000L, 2000L)))};
}

// One pass at the given width.
Decision passAt(double x, double y, int fraction)
{
    int b;
    double f = std::frexp(x, &b);
    if (f < 0.70710678118654752) {
        f *= 2;
        --b;
    }
    double logUlps;
    Fixed logX = logNear1(f, fraction, logUlps);
    // ln 2, once it is needed.
    Fixed log2;
    double ln2Ulps = 0;
    if (b != 0) {
        log2 = ln2(fraction, ln2Ulps);
        Fixed scaled = multiplySmall(log2, static_cast<std::uint32_t>(std::abs(b)));
        scaled.negative = b < 0;
        logX = add(logX, scaled);
    }
    const double logXUlps = logUlps + std::abs(b) * ln2Ulps;

    // y = mantissa 2^exponent, mantissa < 2^53.
    int exponent;
    const double fractionOfY = std::frexp(std::fabs(y), &exponent);
    Fixed t = logX;
    t.magnitude.multiplyWide(static_cast<std::uint64_t>(std::ldexp(fractionOfY, 53)));
    t = shift(t, exponent - 53);
    t.negative = logX.negative != (y < 0);
    const double tUlps = std::fabs(y) * logXUlps + 2;

    const double k = nearestInteger(toDouble(t, fraction) / 0.6931471805599453);
    Fixed r = t;
    double rUlps = tUlps;
    if (k != 0) {
        if (log2.magnitude.isZero())
            log2 = ln2(fraction, ln2Ulps);
        Fixed kLn2 = multiplySmall(log2, static_cast<std::uint32_t>(std::fabs(k)));
        kLn2.negative = k < 0;
        r = subtract(t, kLn2);
        rUlps += std::fabs(k) * ln2Ulps;
    }
    double expUlps;
    const Fixed e = expSmall(r, rUlps, fraction, expUlps);
    return roundScaled(e, 2 * expUlps, static_cast<long>(k), fraction);
}

} // namespace

double slowPower(double x, double y)
{
    // The estimate lies within 2^-50 of y ln x: beyond these bounds the result
    // overflows or is zero; within them the fixed point has room for y ln x.
    const double estimate = y * logDoubleDouble(x).hi;
    if (estimate > 710)
        return HUGE_VAL;
    if (estimate < -746)
        return 0;
    for (int fraction = firstFraction;; fraction *= 2) {
        const Decision decision = passAt(x, y, fraction);
        if (decision.decided)
            return decision.value;
    }
}

} // namespace tarsk::powerPaths
