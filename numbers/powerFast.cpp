// The fast path of power: x^y = exp(y ln x) in double-double arithmetic.
//
// Only exact operations are used: + - * / of doubles, rounded to nearest, and the
// error-free transformations built on them (twoSum, fastTwoSum, and twoProduct through
// Veltkamp's splitting, or a fused multiply-add where the processor has one, found out
// once at run time on x86; either gives the same exact pair). This file is compiled with
// -ffp-contract=off, so that no compiler fuses a product into a sum on its own.
//
// Error analysis, as relative bounds (u = 2^-53):
// - ln x = k ln2 - ln r1 - ln(1 + d2) + ln(1 + z2), |z2| < 2^-14.99. z1 = m r1 - 1 and z2
//   are exact double-doubles (up to 2^-120 absolute). The tables hold the logarithms to
//   within u^2; the series of ln(1 + z2) stops after z2^6 (the rest is below 2^-92 |z2|)
//   and rounds to below 2^-97 |z2|. Where the terms could cancel, they cannot by much:
//   with k != 0, |ln x| > 0.34; with r1 != 1, |ln x| > 2^-9.5; with d2 != 0,
//   |ln x| > 2^-15.1; otherwise ln x = ln(1 + z2). Bound: 2^-92 |ln x|.
// - The quick logarithm first: one step of 1024 cells, 2^-71.9 |ln x| (logQuick says
//   why). Where the test below fails with it, the two-step logarithm above.
// - t = y ln x: one exact product, and y times the low part rounds to 2^-77 |t|, so
//   |t| 2^-91 in all (2^-71.8 with the quick logarithm).
// - exp t = 2^(e + j/128) exp(r), |r| < 2^-8.5: r is t - k ln2/128 with ln2/128 in three
//   parts, two of them exact in k * part, and t.hi - k c1 is exact; the sum of the
//   smaller parts, below 2^-26, rounds to 2^-79; the series stops after r^7 (2^-83.5)
//   and rounds the cubic term to 2^-79; 2^(j/128) holds to u^2: below 2^-77.9 in all.
// The rounding test takes 2^-76 + |t| 2^-90 of the result: a margin of at least two.
// - After the quick logarithm, exp t is taken to 2^-67.9 only (quickPowerFromLog), and
//   the test takes 2^-66 + |t| 2^-70, a margin of at least three.
#include "numbers/powerPaths.h"

#include "numbers/powerTables.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// The processor's features as the GNU C library found them (since 2.33, on x86). The
// header declares its functions with C's _Bool, which clang does not take in C++.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__) && \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define TARSK_LIBC_KNOWS_FEATURES 1
#else
#define TARSK_LIBC_KNOWS_FEATURES 0
#endif

namespace tarsk::powerPaths {

namespace {

using namespace powerTables;
using DD = DoubleDouble;

// The bounds of the error analysis above that the tables make, as their generator found
// them over every cell.
static_assert(largestCellOffset < 0x1p-8, "cellOffsetOf: m r1 within 2^-8 of 1");
static_assert(largestSecondOffset < 0x1.01cp-15, "logWith, log1pSmall: |z2| below 2^-14.99");
static_assert(largestQuickOffset < 0x1.7cp-11, "logQuick, quickOffsetOf: |z| below 2^-10.43");

// a + b exactly, for any a and b.
DD twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, when a is zero or |a| >= |b|.
DD fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with hi of 26 bits and lo of 27.
void split(double a, double& hi, double& lo)
{
    const double c = (0x1p27 + 1) * a;
    hi = c - (c - a);
    lo = a - hi;
}

// a * b exactly, neither overflowing nor far into the subnormals: by a fused
// multiply-add where the processor has one, else through the halves of a and b.
template <bool fused>
[[gnu::always_inline]] inline DD twoProduct(double a, double b)
{
    const double p = a * b;
    if constexpr (fused) {
        return {p, __builtin_fma(a, b, -p)};
    } else {
        double ah, al, bh, bl;
        split(a, ah, al);
        split(b, bh, bl);
        return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
    }
}

// a * b exactly, for b of at most 26 bits.
DD twoProductShort(double a, double b)
{
    const double p = a * b;
    double ah, al;
    split(a, ah, al);
    return {p, (ah * b - p) + al * b};
}

// Adding this rounds a double below 2^51 in magnitude to an integer, in its low bits.
constexpr double shifter = 0x1.8p52;

int roundToInt(double value)
{
    return static_cast<int>(static_cast<std::int64_t>(bitsOf(value + shifter) - bitsOf(shifter)));
}

// a b + c, in one rounding or in two.
template <bool fused>
[[gnu::always_inline]] inline double mulAdd(double a, double b, double c)
{
    if constexpr (fused)
        return __builtin_fma(a, b, c);
    else
        return a * b + c;
}

// ln(1 + z) for |z| < 2^-14.99, within 2^-92 |z|.
template <bool fused>
[[gnu::always_inline]] inline DD log1pSmall(DD z)
{
    const double zh = z.hi;
    const DD square = twoProduct<fused>(zh, zh);
    const DD head = fastTwoSum(zh, -0.5 * square.hi);
    // z^3/3 - z^4/4 + z^5/5 - z^6/6, below 2^-46.5: rounding costs 2^-99.
    const double tail = zh * square.hi * (1.0 / 3 + zh * (-0.25 + zh * (0.2 + zh * (-1.0 / 6))));
    // -z^2/2 = -zh^2/2 - zh zl, and z^3/3 has zh^2 zl besides zh^3/3.
    const double lo = head.lo + z.lo - 0.5 * square.lo - zh * z.lo + square.hi * z.lo + tail;
    return {head.hi, lo};
}

// e^r - 1 for |r| < 2^-8.45, as hi + lo within 2^-79.
template <bool fused>
[[gnu::always_inline]] inline DD expm1Small(DD r)
{
    const double rh = r.hi;
    const DD square = twoProduct<fused>(rh, rh);
    const DD head = fastTwoSum(rh, 0.5 * square.hi);
    // 1/6 + r/24 + ... + r^4/5040, in pairs.
    const double r2 = square.hi;
    const double p01 = mulAdd<fused>(rh, 1.0 / 24, 1.0 / 6);
    const double p23 = mulAdd<fused>(rh, 1.0 / 720, 1.0 / 120);
    const double cubic = rh * r2 * mulAdd<fused>(r2, mulAdd<fused>(r2, 1.0 / 5040, p23), p01);
    // r^2/2 = rh^2/2 + rh rl, and r^3/6 has rh^2 rl/2 besides rh^3/6.
    const double lo = head.lo + r.lo + 0.5 * square.lo + rh * r.lo + 0.5 * square.hi * r.lo + cubic;
    return {head.hi, lo};
}

double twoTo(int exponent)
{
    return fromBits(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// hi + lo, known to within err, times 2^e (-1021 <= e <= 1024): the rounding when both
// ends of the interval round alike.
bool roundNormal(double hi, double lo, double err, int e, double& result)
{
    const double below = hi + (lo - err);
    if (below != hi + (lo + err))
        return false;
    result = e <= 1023 ? below * twoTo(e) : below * 2 * twoTo(1023);
    return true;
}

// hi + lo, known to within err, times 2^e (-1077 <= e <= -1022), where the result is a
// multiple of 2^-1074: w = (hi + lo) 2^(e+1074) is rounded to an integer. lo may be as
// large as 2^-17 hi.
bool roundTiny(double hi, double lo, double err, int e, double& result)
{
    const DD sum = fastTwoSum(hi, lo);
    const double scale = twoTo(e + 1074);
    const double wide = sum.hi * scale;
    const double nearest = wide < 0x1p52 ? (wide + 0x1p52) - 0x1p52 : wide;
    const double rest = (wide - nearest) + sum.lo * scale;
    // The sum just above rounds to 2^-53 of |rest| <= 0.51.
    const double margin = err * scale + 0x1p-52;
    double units;
    if (rest - margin > -0.5 && rest + margin < 0.5)
        units = nearest;
    else if (rest - margin > 0.5 && rest + margin < 1.5)
        units = nearest + 1;
    else if (rest + margin < -0.5 && rest - margin > -1.5)
        units = nearest - 1;
    else
        return false;
    result = units * 0x1p-1074;
    return true;
}

// a * b for double-doubles, within 2^-104 of it.
template <bool fused>
[[gnu::always_inline]] inline DD multiply(DD a, DD b)
{
    const DD p = twoProduct<fused>(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// x^n for an integer 3 <= n <= 64 by squaring in double-double: at most eleven products,
// within 2^-100 of x^n, and the test takes 2^-95. False when the rounding stays open or
// x^n (and so some power on the way) could leave the range where the products are exact.
template <bool fused>
[[gnu::always_inline]] inline bool integerPower(double x, int n, double& result)
{
    // frexp's exponent of a normal x, and -1022 for a subnormal one, whose powers fail
    // the test as its exponent would.
    const int exponent = static_cast<int>((bitsOf(x) >> 52) & 0x7ff) - 1022;
    if (std::abs(exponent) * n > 900)
        return false;
    DD square = {x, 0};
    DD product = {1, 0};
    for (;;) {
        if ((n & 1) != 0)
            product = multiply<fused>(product, square);
        n >>= 1;
        if (n == 0)
            break;
        square = multiply<fused>(square, square);
    }
    const double err = std::fabs(product.hi) * 0x1p-95;
    const double below = product.hi + (product.lo - err);
    if (below != product.hi + (product.lo + err))
        return false;
    result = below;
    return true;
}

// x = 2^k m with m in [start, 2 start) for the bit pattern start, and the pattern of m
// less start, whose top bits pick the cell.
struct Reduced {
    int k;
    double m;
    std::uint64_t offset;
};

Reduced reduce(double x, std::uint64_t start)
{
    std::uint64_t bits = bitsOf(x);
    int k = 0;
    if (bits < 0x0010000000000000) {
        bits = bitsOf(x * 0x1p54);
        k = -54;
    }
    const std::uint64_t offset = bits - start;
    const auto binade = static_cast<std::int64_t>(offset) >> 52;
    return {k + static_cast<int>(binade), fromBits(bits - (static_cast<std::uint64_t>(binade) << 52)),
            offset};
}

// m r1 - 1, exactly: both halves of m times the 21 bits of r1 are exact, and mh r1 lies
// within 2^-8 of 1.
DD cellOffsetOf(double m, double r1)
{
    const double mh = fromBits(bitsOf(m) & ~((std::uint64_t{1} << 27) - 1));
    return twoSum(mh * r1 - 1, (m - mh) * r1);
}

// m r - 1 for r of a quick cell, exactly: it is a multiple of 2^-63 below 2^-10, so a
// double. Without a fused multiply-add, both halves of m times the 11 bits of r are exact,
// and so is mh r - 1.
template <bool fused>
[[gnu::always_inline]] inline double quickOffsetOf(double m, double r)
{
    if constexpr (fused) {
        return __builtin_fma(m, r, -1);
    } else {
        const double mh = fromBits(bitsOf(m) & ~((std::uint64_t{1} << 27) - 1));
        return (mh * r - 1) + (m - mh) * r;
    }
}

// ln x in one step of 1024 cells, within 2^-71.9 |ln x|. x = 2^k m, ln x = k ln2 - ln r
// + ln(1 + z) with z = m r - 1 exact, |z| < 2^-10.43:
// - k quickLn2Hi is exact, and so is its sum a with the cell's logHi, both multiples of
//   2^-42 below 2^10; k quickLn2Lo, below 2^-33, rounds to 2^-86, and the cell's logLo,
//   below 2^-43, holds to 2^-96;
// - a + z is exact as fastTwoSum: where k != 0, |a| > 0.34 > |z|; where k = 0, a is a
//   multiple of 2^-42 below 0.36, and a + z rounds only where |a + z| >= 2^-11, to s of
//   ulp 2^-63 or more; s - a, a multiple of that ulp below 2^-10, is exact, and so is
//   z - (s - a), the rounding error of s;
// - ln(1 + z) = z - z^2/2 + z^3 q(z): z^2 is exact and so are the sums of z, the cell's
//   logarithm and z^2/2; the series stops after z^8 (the rest below 2^-86 |z|); the tail
//   z^3 q, below 2^-22.4 |z|, is off by 2^-51 of itself (z^2 taken as its high part, two
//   products, q's coefficients and its own roundings), so by 2^-73.4 |z|, and its sum
//   with the low parts (below 2^-31 |ln x|, which round to 2^-83 |ln x|) to 2^-75.4 |z|.
// Where k = 0 and r != 1, |ln x| > 2^-11.58 and |z| < 2^1.16 |ln x|; where k != 0,
// |ln x| > 0.34; where r = 1, ln x = ln(1 + z). Bound: 2^-71.9 |ln x|. The result's low
// part may reach 2^-22 of its high one.
template <bool fused>
[[gnu::always_inline]] inline DD logQuick(double x)
{
    const Reduced reduced = reduce(x, quickOffset);
    const LogCell& cell = quickCells[(reduced.offset >> 42) & 1023];
    const double z = quickOffsetOf<fused>(reduced.m, cell.r1);
    const double kd = reduced.k;
    const DD s = fastTwoSum(kd * quickLn2Hi + cell.logHi, z);
    const DD square = twoProduct<fused>(z, z);
    const DD head = fastTwoSum(s.hi, -0.5 * square.hi);
    // q(z) = 1/3 - z/4 + z^2/5 - ... - z^5/8, in pairs.
    const double z2 = square.hi;
    const double q01 = mulAdd<fused>(z, -1.0 / 4, 1.0 / 3);
    const double q23 = mulAdd<fused>(z, -1.0 / 6, 1.0 / 5);
    const double q45 = mulAdd<fused>(z, -1.0 / 8, 1.0 / 7);
    const double q = mulAdd<fused>(z2, mulAdd<fused>(z2, q45, q23), q01);
    const double low = mulAdd<fused>(-0.5, square.lo, head.lo + s.lo + mulAdd<fused>(kd, quickLn2Lo, cell.logLo));
    const double lo = mulAdd<fused>(z * z2, q, low);
    return {head.hi, lo};
}

// ln x, as logDoubleDouble.
template <bool fused>
[[gnu::always_inline]] inline DD logWith(double x)
{
    const Reduced reduced = reduce(x, cellOffset);
    const LogCell& first = logCells[(reduced.offset >> 45) & 127];
    const DD z1 = cellOffsetOf(reduced.m, first.r1);

    const SecondCell& second = secondCells[roundToInt(z1.hi * 0x1p14) + secondSpan];
    // z2 = (1 + z1)(1 + d2) - 1 = z1 + d2 + z1 d2; below 2^-61 all that is left out is
    // added in double, to 2^-120.
    const DD sum = twoSum(z1.hi, second.d2);
    const DD product = twoProductShort(z1.hi, second.d2);
    const DD head = twoSum(sum.hi, product.hi);
    const DD z2 = twoSum(head.hi, head.lo + sum.lo + product.lo + z1.lo * (1 + second.d2));
    const DD series = log1pSmall<fused>(z2);

    // k ln2 with ln2 = ln2Hi + ln2Lo: k ln2Hi exactly, k ln2Lo (below 2^-44) to 2^-97.
    const double kd = reduced.k;
    const DD scaled = twoProductShort(ln2Hi, kd);
    const DD a = twoSum(scaled.hi, first.logHi);
    const double aLo = a.lo + scaled.lo + kd * ln2Lo + first.logLo;
    const DD b = twoSum(second.logHi, series.hi);
    const double bLo = b.lo + second.logLo + series.lo;
    const DD sumAll = twoSum(a.hi, b.hi);
    return fastTwoSum(sumAll.hi, sumAll.lo + aLo + bLo);
}

// x^y when y ln x, estimated to within 2^-20 of itself, decides it alone: beyond the
// range of the doubles, or so near 0 that x^y rounds to 1.
[[gnu::always_inline]] inline bool decidedByRange(double estimate, double& result)
{
    if (std::fabs(estimate + 18) < 728 && std::fabs(estimate) >= 0x1p-60)
        return false;
    // e^710 overflows, and e^-746 is below half the least subnormal, by far more than
    // the error of the estimate.
    if (estimate > 710) {
        result = HUGE_VAL;
        return true;
    }
    if (estimate < -746) {
        result = 0;
        return true;
    }
    if (std::fabs(estimate) < 0x1p-60) {
        result = 1;
        return true;
    }
    return false;
}

// hi + lo, known to within err, times 2^e, rounded where the bound decides it.
[[gnu::always_inline]] inline bool roundScaled(double hi, double lo, double err, int e, double& result)
{
    return e >= -1021 ? roundNormal(hi, lo, err, e, result) : roundTiny(hi, lo, err, e, result);
}

// e^(y ln x) from ln x known so well that y ln x is within tBound |y ln x|, with a margin.
template <bool fused>
[[gnu::always_inline]] inline bool powerFromLog(double y, DD logX, double tBound, double& result)
{
    if (decidedByRange(y * logX.hi, result))
        return true;
    // |y| < 746 / |ln x| <= 2^64, so the splitting does not overflow.
    DD t = twoProduct<fused>(y, logX.hi);
    t = fastTwoSum(t.hi, t.lo + y * logX.lo);

    // t = (128 e + j) ln2/128 + r.
    const double cells = (t.hi * cellsPerLn2 + shifter) - shifter;
    const int cell = static_cast<int>(cells);
    const double near = mulAdd<fused>(-cells, c1, t.hi);
    const DD r = twoSum(near, mulAdd<fused>(-cells, c3, t.lo) - cells * c2);
    const DD p = expm1Small<fused>(r);

    const Pair& fraction = exp2Fractions[cell & 127];
    const DD w = twoProduct<fused>(fraction.hi, p.hi);
    const DD v = fastTwoSum(fraction.hi, w.hi);
    const double lo = v.lo + w.lo + mulAdd<fused>(fraction.hi, p.lo, fraction.lo * (1 + p.hi));
    const double err = v.hi * (0x1p-76 + std::fabs(t.hi) * tBound);
    return roundScaled(v.hi, lo, err, cell >> 7, result);
}

// e^(y ln x) from the quick logarithm, to the precision its bound leaves worth having.
// The reduction is powerFromLog's (r exact to 2^-79). e^r - 1 = rh + rest, rest = rl +
// rh rl + rh^2 q(rh): the series stops after r^6 (2^-71.7), rh^2 rl/2 (2^-79.5) is left
// out, and rest, below 2^-17.9, rounds to 2^-68.9. The result 2^(j/128) (1 + rh + rest)
// is hi + lo: 2^(j/128) (1 + rh) as an exact pair and the rest in one sum, which with the
// table's own 2^-106 rounds to 2^-70.5. Bound: 2^-68.4, and the rounding test's sums with a
// low part of up to 2^-17.8 of the high one, 2^-70.2: 2^-67.9 in all, taken as 2^-66.
template <bool fused>
[[gnu::always_inline]] inline bool quickPowerFromLog(double y, DD logX, double& result)
{
    if (decidedByRange(y * logX.hi, result))
        return true;
    DD t = twoProduct<fused>(y, logX.hi);
    t = fastTwoSum(t.hi, mulAdd<fused>(y, logX.lo, t.lo));

    const double cells = (t.hi * cellsPerLn2 + shifter) - shifter;
    const int cell = static_cast<int>(cells);
    const double near = mulAdd<fused>(-cells, c1, t.hi);
    const DD r = twoSum(near, mulAdd<fused>(-cells, c3, t.lo) - cells * c2);
    const double rh = r.hi;
    const double r2 = rh * rh;
    // 1/2 + r/6 + r^2/24 + r^3/120 + r^4/720, in pairs.
    const double q = mulAdd<fused>(r2, mulAdd<fused>(r2, 1.0 / 720, mulAdd<fused>(rh, 1.0 / 120, 1.0 / 24)),
                                   mulAdd<fused>(rh, 1.0 / 6, 0.5));
    const double rest = mulAdd<fused>(r2, q, mulAdd<fused>(rh, r.lo, r.lo));

    const Pair& fraction = exp2Fractions[cell & 127];
    double hi, lo;
    if constexpr (fused) {
        // hi is within 2^-8 of fraction.hi, so their difference is exact, and the second
        // product gives the first one's rounding error to 2^-106.
        hi = __builtin_fma(fraction.hi, rh, fraction.hi);
        lo = __builtin_fma(fraction.hi, rh, fraction.hi - hi);
    } else {
        const DD w = twoProduct<fused>(fraction.hi, rh);
        const DD v = fastTwoSum(fraction.hi, w.hi);
        hi = v.hi;
        lo = v.lo + w.lo;
    }
    lo += mulAdd<fused>(fraction.hi, rest, mulAdd<fused>(fraction.lo, rh, fraction.lo));
    const double err = hi * (0x1p-66 + std::fabs(t.hi) * 0x1p-70);
    return roundScaled(hi, lo, err, cell >> 7, result);
}

// The quick attempt of fastPower, with or without fused multiply-adds: a small integral
// exponent by squaring, else the quick logarithm.
template <bool fused>
[[gnu::always_inline]] inline bool quickPowerWith(double x, double y, double& result)
{
    if (y >= 3 && y <= 64 && y == static_cast<int>(y) && integerPower<fused>(x, static_cast<int>(y), result))
        return true;
#ifdef TARSK_POWER_WITHOUT_QUICK_LOG
    // Built for the page: without the quick logarithm its table of 1024 cells stays out
    // of the engine, most of what a first visit would fetch; the accurate attempt that
    // follows decides every pair the quick one would have.
    return false;
#else
    return quickPowerFromLog<fused>(y, logQuick<fused>(x), result);
#endif
}

// The accurate logarithm's attempt.
template <bool fused>
[[gnu::always_inline]] inline bool accuratePowerWith(double x, double y, double& result)
{
    return powerFromLog<fused>(y, logWith<fused>(x), 0x1p-90, result);
}

// The paths after the quick attempt, as powerByPaths takes them.
template <bool fused>
[[gnu::always_inline]] inline double laterPathsWith(double x, double y)
{
    double result;
    if (exactPower(x, y, result) || accuratePowerWith<fused>(x, y, result))
        return result;
    return slowPower(x, y);
}

// exactPower's answer where y is no integer but a multiple of 2^-11, such as 1.5, for
// which a tie is likeliest and exactPower declines the others in a few operations:
// the quick attempt, which cannot decide a tie, is spared. Finer ys it declines at once.
[[gnu::always_inline]] inline bool mayBeTieFirst(double x, double y, double& result)
{
    const std::uint64_t bits = bitsOf(y);
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    // y's lowest 1 bit is worth 2^lowest.
    const int lowest = static_cast<int>((bits >> 52) & 0x7ff) - 1075 + std::countr_zero(mantissa);
    return lowest < 0 && lowest >= -11 && exactPower(x, y, result);
}

// Each attempt is a function of its own, the later paths out of line: the quick one,
// taken by nearly every call, then keeps its values in registers.
#if defined(__FMA__) || defined(__ARM_FEATURE_FMA)
// Every processor this build runs on has fused multiply-adds.
constexpr bool hasFusedMultiplyAdd = true;
#define TARSK_POWER_FUSED
#elif !(defined(__x86_64__) || defined(__i386__))
// None to be had, or none worth asking for.
constexpr bool hasFusedMultiplyAdd = false;
#define TARSK_POWER_FUSED
#else
// An x86 processor has them or not: one copy of each attempt for each, chosen once, at
// start. A call before that (from another file's static initialisation) takes the copy
// without them, which gives the same results.
#if TARSK_LIBC_KNOWS_FEATURES
// The C library found out which features the processor has, and which of them the
// system lets a program use, as the program loaded. Asking the processor again, as the
// compiler's runtime does for __builtin_cpu_supports at every start of a program that
// uses it, costs a start some 40 microseconds in a virtual machine, where each of its
// dozen cpuid instructions is a trap to the host.
bool findFusedMultiplyAdd()
{
    return CPU_FEATURE_ACTIVE(FMA);
}
#else
bool findFusedMultiplyAdd()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
}
#endif

const bool hasFusedMultiplyAdd = findFusedMultiplyAdd();
#define TARSK_POWER_FUSED [[gnu::target("fma")]]
#endif

TARSK_POWER_FUSED bool quickPowerFused(double x, double y, double& result)
{
    return quickPowerWith<true>(x, y, result);
}

TARSK_POWER_FUSED [[gnu::noinline]] bool accuratePowerFused(double x, double y, double& result)
{
    return accuratePowerWith<true>(x, y, result);
}

TARSK_POWER_FUSED [[gnu::noinline]] double laterPathsFused(double x, double y)
{
    return laterPathsWith<true>(x, y);
}

TARSK_POWER_FUSED double powerFused(double x, double y)
{
    double result;
    if (mayBeTieFirst(x, y, result) || quickPowerWith<true>(x, y, result))
        return result;
    return laterPathsFused(x, y);
}

[[gnu::noinline]] bool quickPowerUnfused(double x, double y, double& result)
{
    return quickPowerWith<false>(x, y, result);
}

[[gnu::noinline]] bool accuratePowerUnfused(double x, double y, double& result)
{
    return accuratePowerWith<false>(x, y, result);
}

[[gnu::noinline]] double laterPathsUnfused(double x, double y)
{
    return laterPathsWith<false>(x, y);
}

[[gnu::noinline]] double powerUnfused(double x, double y)
{
    double result;
    if (mayBeTieFirst(x, y, result) || quickPowerWith<false>(x, y, result))
        return result;
    return laterPathsUnfused(x, y);
}

#undef TARSK_POWER_FUSED

} // namespace

DD logDoubleDouble(double x)
{
    return logWith<false>(x);
}

bool fastPower(double x, double y, double& result, FastCopy copy)
{
    if (!roundsOnce)
        return false;
    if (hasFusedMultiplyAdd && copy == FastCopy::chosen)
        return quickPowerFused(x, y, result) || accuratePowerFused(x, y, result);
    return quickPowerUnfused(x, y, result) || accuratePowerUnfused(x, y, result);
}

bool accuratePower(double x, double y, double& result, FastCopy copy)
{
    if (!roundsOnce)
        return false;
    if (hasFusedMultiplyAdd && copy == FastCopy::chosen)
        return accuratePowerFused(x, y, result);
    return accuratePowerUnfused(x, y, result);
}

double powerByPaths(double x, double y)
{
    return powerByPaths(x, y, FastCopy::chosen);
}

double powerByPaths(double x, double y, FastCopy copy)
{
    if (!roundsOnce) {
        double result;
        return exactPower(x, y, result) ? result : slowPower(x, y);
    }
    return hasFusedMultiplyAdd && copy == FastCopy::chosen ? powerFused(x, y) : powerUnfused(x, y);
}

} // namespace tarsk::powerPaths
