// x^y correctly rounded: the double nearest to the exact value, ties to even, for every
// pair of doubles, with the special cases of IEEE 754's pow (and C's): zeros of either
// sign, infinities, NaN, negative bases with integral exponents, overflow to infinity,
// underflow to subnormals and zero.
//
// The result depends on nothing but x and y, so every build and architecture prints the
// same digits; the C library's pow is neither correctly rounded nor the same on every
// platform. How it is computed: powerPaths.h.
#pragma once

namespace tarsk {

// The correctly rounded x^y.
double power(double x, double y);

} // namespace tarsk
