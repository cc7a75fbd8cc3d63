// The bits of a double and back (std::bit_cast, which not every standard library used
// here has yet).
#pragma once

#include <cstdint>
#include <cstring>

namespace tarsk {

inline std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double fromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace tarsk
