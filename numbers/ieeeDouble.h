// The IEEE double as this build has it: its bits and back (std::bit_cast, which not every
// standard library used here has yet), and whether each operation on doubles rounds once.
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

#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ == 2
// The x87 unit's 80-bit intermediates round twice, to its own width and then to double
// (32-bit x86 is built with SSE2 instead).
inline constexpr bool roundsOnce = false;
#else
// Every operation on doubles rounds once, to double.
inline constexpr bool roundsOnce = true;
#endif

} // namespace tarsk
