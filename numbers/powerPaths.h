// The three ways power reaches x^y for a positive finite x and a finite nonzero y
// (powerByPaths):
//
// 1. fastPower, in double-double arithmetic with an error bound and a rounding test:
//    first quickly, with a logarithm in one step of 1024 cells (2^-71.9) and exp to
//    2^-67.9, then, where that leaves the rounding open (in about 2^-12 + |y ln x| 2^-16.5
//    of the calls, 0.4% of those whose y ln x is anywhere in the doubles' range), with a
//    logarithm in two steps (2^-92) and exp to 2^-77.9. It answers unless the bound
//    leaves the rounding open, about once in 2^20 calls and always when x^y lies exactly
//    halfway between two doubles.
// 2. exactPower: x^y when it is a double or halfway between two, which happens only for
//    an integral y or a y of the form k/2^m with x a perfect 2^m-th power. It is tried
//    between the quick attempt and the accurate one, which cannot decide a tie, and
//    turns other pairs away in a few operations.
// 3. slowPower, in fixed point of growing width (Ziv's strategy) until the error bound
//    decides the rounding. It decides every x^y that is not halfway between two doubles
//    and not within 2^-1000 of a midpoint: for rational x and y, x^y is either
//    rational, and then exactPower has it, or irrational, and then no double and no
//    midpoint.
//
// The fuzz target compares the first and the last; the tests call each.
#pragma once

#include "numbers/ieeeDouble.h"

#include <cstdint>

namespace tarsk::powerPaths {

using tarsk::bitsOf;
using tarsk::fromBits;

// Where an operation rounds twice (x87), no single operation is correctly rounded and the
// error-free transformations are not exact, so every pair takes the exact and slow paths,
// which count in integers.
using tarsk::roundsOnce;

struct DoubleDouble {
    double hi, lo;
};

// The copy of the fast path a call takes: the one chosen at start for this processor, or
// the one without fused multiply-adds, which processors without them take, so that it
// can be checked on any machine.
enum class FastCopy { chosen, unfused };

// x^y correctly rounded for a positive normal x and a finite nonzero y, by the three
// paths in turn.
double powerByPaths(double x, double y);
double powerByPaths(double x, double y, FastCopy copy);

// x^y with its rounding decided, or false when the error bound does not decide it (always
// without roundsOnce).
bool fastPower(double x, double y, double& result, FastCopy copy = FastCopy::chosen);

// fastPower without its quick first attempt (squaring for a small integral y, else the
// quick logarithm): only the accurate logarithm.
bool accuratePower(double x, double y, double& result, FastCopy copy = FastCopy::chosen);

// x^y when it is exact or a tie, correctly rounded; false otherwise.
bool exactPower(double x, double y, double& result);

// x^y correctly rounded, but for a tie, which it rounds to either neighbour: the
// fixed point cannot tell a tie from a value within 2^-1000 of one.
double slowPower(double x, double y);

// ln x for a positive finite x, hi + lo within 2^-90 |ln x|; also the slow path's start.
DoubleDouble logDoubleDouble(double x);

} // namespace tarsk::powerPaths
