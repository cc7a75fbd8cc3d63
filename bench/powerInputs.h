// The pairs over which the benchmarks time the power function.
#pragma once

#include <utility>
#include <vector>

namespace tarsk::bench {

// Five kinds of pairs: base 0.01 to 1000 and exponent -300 to 300; y ln x anywhere in
// the doubles' range; a^b with small integers; pairs next to 1 that the slow path
// decides; exact ties x^1.5.
enum class PowerInputs { sweep, range, integers, nearTies, exactTies };

// 4096 pairs of one kind, from a fixed seed.
std::vector<std::pair<double, double>> powerInputs(PowerInputs kind);

} // namespace tarsk::bench
