#include "bench/powerInputs.h"

#include "numbers/powerPaths.h"

#include <cmath>
#include <cstdint>

namespace tarsk::bench {

namespace {

// Whether x^y is one the fast path leaves open and no tie: a pair for the slow path.
bool takesSlowPath(double x, double y)
{
    double result;
    return !powerPaths::fastPower(x, y, result) && !powerPaths::exactPower(x, y, result);
}

} // namespace

std::vector<std::pair<double, double>> powerInputs(PowerInputs kind)
{
    std::uint64_t state = 0x9e3779b97f4a7c15;
    const auto unit = [&state] { // splitmix64, in [0, 1)
        std::uint64_t z = (state += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
    };
    std::vector<std::pair<double, double>> pairs;
    while (pairs.size() < 4096) {
        if (kind == PowerInputs::sweep) { // base 0.01 to 1000, exponent -300 to 300
            pairs.emplace_back(0.01 + 999.99 * unit(), -300 + 600 * unit());
        } else if (kind == PowerInputs::range) { // y ln x anywhere in [-745, 709]
            const double x = std::ldexp(1 + unit(), static_cast<int>(unit() * 2046) - 1023);
            pairs.emplace_back(x, (-745 + 1454 * unit()) / std::log(x));
        } else if (kind == PowerInputs::integers) { // a^b, 2 <= a < 200, 1 <= b <= 12
            pairs.emplace_back(std::floor(2 + 198 * unit()), std::floor(1 + 12 * unit()));
        } else if (kind == PowerInputs::nearTies) {
            // x within 2^-32 of 1, x^y within 2^-100 or so of the midpoint between two of
            // the doubles next to 1: every one for the slow path.
            const double x = 1 + std::ldexp(std::floor(1 + unit() * 0x1p20), -52) * (unit() < 0.5 ? 1 : -0.5);
            const double y = std::log1p((std::floor(unit() * 8) + 0.5) * 0x1p-52) / std::log(x);
            if (takesSlowPath(x, y))
                pairs.emplace_back(x, y);
        } else { // z^3 of 54 bits, halfway between two doubles, as (z^2)^1.5
            const double z = 2 * std::floor(104032 + unit() * 27039) + 1;
            pairs.emplace_back(z * z, 1.5);
        }
    }
    return pairs;
}

} // namespace tarsk::bench
