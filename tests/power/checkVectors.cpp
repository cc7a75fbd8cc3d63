// Checks power against the vectors of vectors.py, bit for bit (any NaN matches any NaN):
//   tarsk_power_vectors FILE [--libc]
// prints each pair that differs and fails if there is one. With --libc it counts, for
// contrast, the pairs where the C library's pow differs, and does not fail on them.
#include "numbers/power.h"
#include "numbers/powerPaths.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

using tarsk::powerPaths::bitsOf;
using tarsk::powerPaths::fromBits;

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--libc]\n", argv[0]);
        return 2;
    }
    const bool libc = argc > 2 && std::strcmp(argv[2], "--libc") == 0;
    std::FILE* file = std::fopen(argv[1], "r");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::uint64_t x, y, expected;
    long pairs = 0, wrong = 0, libcWrong = 0;
    while (std::fscanf(file, "%" SCNx64 " %" SCNx64 " %" SCNx64, &x, &y, &expected) == 3) {
        ++pairs;
        const double want = fromBits(expected);
        const double got = tarsk::power(fromBits(x), fromBits(y));
        if (!same(got, want)) {
            if (++wrong <= 20)
                std::printf("power(%a, %a) = %a, expected %a\n", fromBits(x), fromBits(y), got, want);
        }
        if (libc && !same(std::pow(fromBits(x), fromBits(y)), want)) {
            if (++libcWrong <= 20)
                std::printf("C library: pow(%a, %a) = %a, expected %a\n", fromBits(x), fromBits(y),
                            std::pow(fromBits(x), fromBits(y)), want);
        }
    }
    const bool complete = std::feof(file) != 0;
    std::fclose(file);
    std::printf("%ld pairs, %ld wrong\n", pairs, wrong);
    if (libc)
        std::printf("the C library's pow: %ld wrong\n", libcWrong);
    if (!complete || pairs < 100000) {
        std::fprintf(stderr, "%s: not a whole vector file\n", argv[1]);
        return 1;
    }
    return wrong == 0 ? 0 : 1;
}
