// The power function's fast path against its slow one. Each input is two doubles (16
// bytes, x then y, little-endian bit patterns); a 17th byte, when there is one, picks how
// they are read:
//   0: as they are;
//   1: y is taken as y ln x scaled into [-746, 710], so that the result is a double
//      rather than an overflow or zero;
//   2: the same with x = 1 + (x's 52 mantissa bits) 2^-52 2^-(byte 18 mod 64), a base
//      near 1.
// Every pair goes through power; where the fast path decides, with its quick logarithm
// or with the accurate one alone, in the copy this processor takes or in the one without
// fused multiply-adds, the slow path must give the same bits, and where none does, the
// pair must be an exact result or a tie, or the slow path decides it. Built with MPFR
// (TARSK_POWER_REFERENCE_MPFR), power must also give what MPFR's mpfr_pow rounds to a
// double, a reference that shares nothing with tarsk's paths.
#include "numbers/power.h"
#include "numbers/powerPaths.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#ifdef TARSK_POWER_REFERENCE_MPFR
#include <mpfr.h>
#endif

namespace {

using tarsk::powerPaths::bitsOf;

double doubleAt(const std::uint8_t* data)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | data[i];
    return tarsk::powerPaths::fromBits(bits);
}

// y such that y ln x is t in [-746, 710], t taken from y's bits.
double exponentInRange(double x, double y)
{
    const double unit = static_cast<double>(bitsOf(y) >> 11) * 0x1p-53;
    return (-746 + 1456 * unit) / tarsk::powerPaths::logDoubleDouble(x).hi;
}

// Where a copy of the fast path decides x^y, the slow path gives the same; the slow path's
// result, or the exact one where no copy decides. x is positive and finite, y finite and
// nonzero.
double byPaths(double x, double y)
{
    using tarsk::powerPaths::FastCopy;
    double slow = 0;
    bool slowKnown = false;
    for (const FastCopy copy : {FastCopy::chosen, FastCopy::unfused}) {
        double fast = 0, accurate = 0;
        const bool quickDecided = tarsk::powerPaths::fastPower(x, y, fast, copy);
        const bool accurateDecided = tarsk::powerPaths::accuratePower(x, y, accurate, copy);
        if (!quickDecided && !accurateDecided)
            continue;
        if (!slowKnown)
            slow = tarsk::powerPaths::slowPower(x, y);
        slowKnown = true;
        if ((quickDecided && bitsOf(slow) != bitsOf(fast)) ||
            (accurateDecided && bitsOf(slow) != bitsOf(accurate))) {
            std::fprintf(stderr, "power(%a, %a)%s: fast path %a, accurate %a, slow path %a\n", x, y,
                         copy == FastCopy::unfused ? " without fused multiply-adds" : "", fast,
                         accurate, slow);
            std::abort();
        }
    }
    if (slowKnown)
        return slow;
    double exact = 0;
    return tarsk::powerPaths::exactPower(x, y, exact) ? exact : tarsk::powerPaths::slowPower(x, y);
}

#ifdef TARSK_POWER_REFERENCE_MPFR
// x^y by MPFR, rounded to nearest double, subnormals and overflow included.
double reference(double x, double y)
{
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t base, exponent, result;
    mpfr_inits2(53, base, exponent, result, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(base, x, MPFR_RNDN);
    mpfr_set_d(exponent, y, MPFR_RNDN);
    const int inexact = mpfr_pow(result, base, exponent, MPFR_RNDN);
    mpfr_subnormalize(result, inexact, MPFR_RNDN);
    const double value = mpfr_get_d(result, MPFR_RNDN);
    mpfr_clears(base, exponent, result, static_cast<mpfr_ptr>(nullptr));
    return value;
}

void compareWithReference(double x, double y, double result)
{
    const double expected = reference(x, y);
    if ((std::isnan(expected) && std::isnan(result)) || bitsOf(expected) == bitsOf(result))
        return;
    std::fprintf(stderr, "power(%a, %a) = %a, MPFR %a\n", x, y, result, expected);
    std::abort();
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 16)
        return 0;
    double x = doubleAt(data);
    double y = doubleAt(data + 8);
    const int shape = size > 16 ? data[16] % 3 : 0;
    if (shape == 2) {
        const int scale = size > 17 ? data[17] % 64 : 0;
        x = 1 + static_cast<double>(bitsOf(x) & ((std::uint64_t{1} << 52) - 1)) * 0x1p-52 * std::ldexp(1.0, -scale);
    }
    const bool positive = std::isfinite(x) && x > 0 && x != 1;
    if (shape != 0 && positive)
        y = exponentInRange(x, y);
    const double result = tarsk::power(x, y);
#ifdef TARSK_POWER_REFERENCE_MPFR
    compareWithReference(x, y, result);
#endif
    if (!positive || !std::isfinite(y) || y == 0)
        return 0;
    const double paths = byPaths(x, y);
    if (bitsOf(paths) != bitsOf(result)) {
        std::fprintf(stderr, "power(%a, %a) = %a, its paths %a\n", x, y, result, paths);
        std::abort();
    }
    return 0;
}
