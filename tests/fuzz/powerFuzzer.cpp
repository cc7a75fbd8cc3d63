// The power function's fast path against its slow one. Each input is two doubles (16
// bytes, x then y, little-endian bit patterns); a 17th byte, when there is one, picks how
// they are read:
//   0: as they are;
//   1: y is taken as y ln x scaled into [-746, 710], so that the result is a double
//      rather than an overflow or zero;
//   2: the same with x = 1 + (x's 52 mantissa bits) 2^-52 2^-(byte 18 mod 64), a base
//      near 1.
// Every pair goes through power; where the fast path decides, with its quick logarithm
// or with the accurate one alone, the slow path must give the same bits, and where
// neither does, the pair must be an exact result or a tie, or the slow path decides it.
#include "numbers/power.h"
#include "numbers/powerPaths.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    if (!positive || !std::isfinite(y) || y == 0)
        return 0;
    double fast = 0, accurate = 0;
    const bool quickDecided = tarsk::powerPaths::fastPower(x, y, fast);
    const bool accurateDecided = tarsk::powerPaths::accuratePower(x, y, accurate);
    if (quickDecided || accurateDecided) {
        const double slow = tarsk::powerPaths::slowPower(x, y);
        if ((quickDecided && bitsOf(slow) != bitsOf(fast)) ||
            (accurateDecided && bitsOf(slow) != bitsOf(accurate))) {
            std::fprintf(stderr, "power(%a, %a): fast path %a, accurate %a, slow path %a\n", x, y,
                         fast, accurate, slow);
            std::abort();
        }
        fast = slow;
    } else if (!tarsk::powerPaths::exactPower(x, y, fast)) {
        fast = tarsk::powerPaths::slowPower(x, y);
    }
    if (bitsOf(fast) != bitsOf(result)) {
        std::fprintf(stderr, "power(%a, %a) = %a, its paths %a\n", x, y, result, fast);
        std::abort();
    }
    return 0;
}
