// The slow path of power: x^y = e^(y ln x) in fixed point with 32n fraction bits,
// n = 8, 16, 32, ... until the error bound decides the rounding (Ziv's strategy).
//
// Numbers are a sign and a magnitude of n + 3 little-endian 32-bit words, the top three
// the integer part. Every operation truncates, by less than one unit of the last place
// (an ulp, 2^-32n), and each step below carries its bound in ulps:
// - ln 2 by its series 2 atanh(1/3): two ulps a term.
// - e^r for |r| < 0.36 by the Taylor series of r/2^12, then twelve squarings, each of
//   which doubles the relative error and adds an ulp.
// - ln f for f = x/2^b in [1/sqrt2, sqrt2) by Newton's step L += f e^-L - 1 from the
//   double-double logarithm; after a step with correction c the error is below c^2
//   plus the error of the step, so the loop stops once c^2 is below an ulp.
// - t = y (ln f + b ln2), r = t - k ln2, and the result 2^k e^r.
// The bound of e^r is doubled and the result rounded only when the whole interval
// rounds to one double.
#include "numbers/powerPaths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tarsk::powerPaths {

namespace {

constexpr int integerWords = 3;

struct Fixed {
    std::vector<std::uint32_t> words;
    bool negative = false;
};

// The width of every number in one pass: fraction words, and all words.
struct Width {
    int fraction;
    int total() const { return fraction + integerWords; }
};

Fixed zero(Width width)
{
    return {std::vector<std::uint32_t>(static_cast<std::size_t>(width.total()), 0), false};
}

bool isZero(const Fixed& a)
{
    for (std::uint32_t word : a.words)
        if (word != 0)
            return false;
    return true;
}

int compareMagnitudes(const Fixed& a, const Fixed& b)
{
    for (std::size_t i = a.words.size(); i-- > 0;)
        if (a.words[i] != b.words[i])
            return a.words[i] < b.words[i] ? -1 : 1;
    return 0;
}

// |a| + |b| into a.
void addMagnitude(Fixed& a, const Fixed& b)
{
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        carry += std::uint64_t{a.words[i]} + b.words[i];
        a.words[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
}

// |a| - |b| into a, for |a| >= |b|.
void subtractMagnitude(Fixed& a, const Fixed& b)
{
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        std::int64_t difference = std::int64_t{a.words[i]} - b.words[i] - borrow;
        borrow = difference < 0 ? 1 : 0;
        a.words[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
}

Fixed add(Fixed a, const Fixed& b)
{
    if (a.negative == b.negative) {
        addMagnitude(a, b);
        return a;
    }
    if (compareMagnitudes(a, b) >= 0) {
        subtractMagnitude(a, b);
        return a;
    }
    Fixed result = b;
    subtractMagnitude(result, a);
    return result;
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
Fixed multiply(const Fixed& a, const Fixed& b, Width width)
{
    const std::size_t total = a.words.size();
    std::vector<std::uint32_t> product(2 * total, 0);
    for (std::size_t i = 0; i < total; ++i) {
        if (a.words[i] == 0)
            continue;
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < total; ++j) {
            carry += std::uint64_t{a.words[i]} * b.words[j] + product[i + j];
            product[i + j] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        product[i + total] = static_cast<std::uint32_t>(carry);
    }
    Fixed result = zero(width);
    for (std::size_t i = 0; i < total; ++i)
        result.words[i] = product[i + static_cast<std::size_t>(width.fraction)];
    result.negative = a.negative != b.negative;
    return result;
}

// a * factor.
Fixed multiplySmall(Fixed a, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (std::uint32_t& word : a.words) {
        carry += std::uint64_t{word} * factor;
        word = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    return a;
}

// a / divisor, truncated.
Fixed divideSmall(Fixed a, std::uint32_t divisor)
{
    std::uint64_t remainder = 0;
    for (std::size_t i = a.words.size(); i-- > 0;) {
        remainder = (remainder << 32) | a.words[i];
        a.words[i] = static_cast<std::uint32_t>(remainder / divisor);
        remainder %= divisor;
    }
    return a;
}

// a * 2^shift, truncated when shift < 0.
Fixed shift(const Fixed& a, long shift)
{
    Fixed result = a;
    const long total = static_cast<long>(a.words.size());
    const long words = shift >= 0 ? shift / 32 : -((-shift + 31) / 32);
    const int bits = static_cast<int>(shift - words * 32); // 0..31, to the left
    for (long i = 0; i < total; ++i) {
        const long from = i - words;
        std::uint64_t value = 0;
        if (from >= 0 && from < total)
            value = std::uint64_t{a.words[static_cast<std::size_t>(from)]} << bits;
        if (bits != 0 && from - 1 >= 0 && from - 1 < total)
            value |= a.words[static_cast<std::size_t>(from - 1)] >> (32 - bits);
        result.words[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(value);
    }
    return result;
}

// An integer.
Fixed fromInteger(std::uint32_t value, Width width)
{
    Fixed result = zero(width);
    result.words[static_cast<std::size_t>(width.fraction)] = value;
    return result;
}

// A double, truncated to the width.
Fixed fromDouble(double value, Width width)
{
    int exponent;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    Fixed result = zero(width);
    result.words[0] = static_cast<std::uint32_t>(mantissa);
    result.words[1] = static_cast<std::uint32_t>(mantissa >> 32);
    result = shift(result, exponent - 53 + 32L * width.fraction);
    result.negative = value < 0;
    return result;
}

// Near the value: the top two words that are not zero.
double toDouble(const Fixed& a, Width width)
{
    double value = 0;
    for (std::size_t i = a.words.size(); i-- > 0;) {
        value += std::ldexp(static_cast<double>(a.words[i]), 32 * (static_cast<int>(i) - width.fraction));
    }
    return a.negative ? -value : value;
}

// ln 2 and its bound in ulps.
Fixed ln2(Width width, double& ulps)
{
    Fixed power = divideSmall(fromInteger(2, width), 3); // 2 / 3^(2j+1)
    Fixed sum = power;
    ulps = 3;
    for (std::uint32_t j = 1; !isZero(power); ++j) {
        power = divideSmall(power, 9);
        sum = add(sum, divideSmall(power, 2 * j + 1));
        ulps += 2;
    }
    return sum;
}

// e^r for |r| < 0.36, and its bound in ulps given the bound of r.
Fixed expSmall(const Fixed& r, double rUlps, Width width, double& ulps)
{
    constexpr int squarings = 12;
    const Fixed s = shift(r, -squarings);
    Fixed term = s;
    Fixed sum = add(fromInteger(1, width), s);
    double seriesUlps = 2;
    for (std::uint32_t j = 2; !isZero(term); ++j) {
        term = divideSmall(multiply(term, s, width), j);
        sum = add(sum, term);
        seriesUlps += 2;
    }
    for (int i = 0; i < squarings; ++i)
        sum = multiply(sum, sum, width);
    // Relative error 2^12 (series + 1 + 2 per squaring) at most, on a result below 1.5.
    ulps = 3 * ((1 << squarings) * (seriesUlps + 3) + rUlps);
    return sum;
}

// ln f for f in [1/sqrt2, sqrt2), and its bound in ulps.
Fixed logNear1(double f, Width width, double& ulps)
{
    const DoubleDouble start = logDoubleDouble(f);
    Fixed logF = add(fromDouble(start.hi, width), fromDouble(start.lo, width));
    const Fixed fixedF = fromDouble(f, width);
    const Fixed one = fromInteger(1, width);
    const double ulp = std::ldexp(1.0, -32 * width.fraction);
    for (;;) {
        double expUlps;
        const Fixed e = expSmall(negate(logF), 0, width, expUlps);
        const Fixed correction = subtract(multiply(fixedF, e, width), one);
        logF = add(logF, correction);
        const double c = std::fabs(toDouble(correction, width)) + (2 * expUlps + 2) * ulp;
        if (c * c < ulp) {
            ulps = 2 * expUlps + 4;
            return logF;
        }
    }
}

struct Decision {
    bool decided;
    double value;
};

// |e| 2^k, known to within ulps, when the whole interval rounds to one double.
Decision roundScaled(const Fixed& e, double ulps, long k, Width width)
{
    const long fractionBits = 32L * width.fraction;
    long length = 0;
    for (std::size_t i = e.words.size(); i-- > 0;)
        if (e.words[i] != 0) {
            length = 32 * static_cast<long>(i) + std::bit_width(e.words[i]);
            break;
        }
    // The value lies in [2^top, 2^(top+1)); the bits below the kept ones are dropped.
    const long top = length - 1 + k - fractionBits;
    if (top >= 1024)
        return {true, HUGE_VAL};
    if (top < -1080)
        return {true, 0};
    const long dropped = top >= -1022 ? length - 53 : fractionBits - 1074 - k;
    // The dropped bits against half a unit of the result, give or take the bound.
    const Fixed units = shift(e, -dropped);
    const Fixed rest = subtract(e, shift(units, dropped));
    Fixed lowest = zero(width);
    lowest.words[0] = 1;
    const Fixed half = shift(lowest, dropped - 1);
    const Fixed bound = add(fromDouble(std::ldexp(std::ceil(ulps), -32 * width.fraction), width), lowest);
    const Fixed above = add(half, bound);
    const Fixed below = subtract(half, bound);
    bool up;
    if (compareMagnitudes(rest, above) > 0)
        up = true;
    else if (!below.negative && compareMagnitudes(rest, below) < 0)
        up = false;
    else
        return {false, 0};
    double mantissa = toDouble(units, Width{0});
    if (up)
        mantissa += 1;
    return {true, std::ldexp(mantissa, static_cast<int>(std::max(-2000L, std::min(2000L, k - fractionBits + dropped))))};
}

// One pass at the given width.
Decision passAt(double x, double y, Width width)
{
    int b;
    double f = std::frexp(x, &b);
    if (f < 0.70710678118654752) {
        f *= 2;
        --b;
    }
    double logUlps, ln2Ulps;
    const Fixed logF = logNear1(f, width, logUlps);
    const Fixed log2 = ln2(width, ln2Ulps);
    Fixed logX = multiplySmall(log2, static_cast<std::uint32_t>(std::abs(b)));
    logX.negative = b < 0;
    logX = add(logX, logF);
    const double logXUlps = logUlps + std::abs(b) * ln2Ulps;

    // y = mantissa 2^exponent, mantissa < 2^53.
    int exponent;
    const double fraction = std::frexp(std::fabs(y), &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    Fixed t = add(shift(multiplySmall(logX, static_cast<std::uint32_t>(mantissa >> 32)), 32),
                  multiplySmall(logX, static_cast<std::uint32_t>(mantissa)));
    t = shift(t, exponent - 53);
    t.negative = logX.negative != (y < 0);
    const double tUlps = std::fabs(y) * logXUlps + 2;

    const double k = std::nearbyint(toDouble(t, width) / 0.6931471805599453);
    Fixed kLn2 = multiplySmall(log2, static_cast<std::uint32_t>(std::fabs(k)));
    kLn2.negative = k < 0;
    const Fixed r = subtract(t, kLn2);
    const double rUlps = tUlps + std::fabs(k) * ln2Ulps;
    double expUlps;
    const Fixed e = expSmall(r, rUlps, width, expUlps);
    return roundScaled(e, 2 * expUlps, static_cast<long>(k), width);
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
    for (int fraction = 8;; fraction *= 2) {
        const Decision decision = passAt(x, y, Width{fraction});
        if (decision.decided)
            return decision.value;
    }
}

} // namespace tarsk::powerPaths
