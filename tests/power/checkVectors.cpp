// Checks power against the vectors of vectors.py, bit for bit (any NaN matches any NaN):
//   tarsk_power_vectors FILE [--libc]
// prints each pair that differs and fails if there is one. Where a pair reaches the paths
// (a finite base other than 0 and +-1, a finite nonzero exponent, a number for a result),
// |x|^y is also checked through the copy of the fast path without fused multiply-adds,
// which a processor without them takes, so that a machine with them checks both copies;
// and through the slow path alone, which power reaches too rarely for the vectors to
// check it there. With --libc it counts, for contrast, the pairs where the C library's
// pow differs, and does not fail on them.
#include "numbers/power.h"
#include "numbers/powerPaths.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

namespace paths = tarsk::powerPaths;
using paths::bitsOf;
using paths::fromBits;

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

// One way of computing x^y and the pairs where it differed from the vectors.
struct Check {
    const char* name;
    bool counted;
    long wrong = 0;

    void compare(double x, double y, double got, double want)
    {
        if (same(got, want))
            return;
        if (++wrong <= 20)
            std::printf("%s(%a, %a) = %a, expected %a\n", name, x, y, got, want);
    }
};

bool reachesPaths(double x, double y, double want)
{
    return std::isfinite(x) && x != 0 && std::fabs(x) != 1 && std::isfinite(y) && y != 0 &&
           !std::isnan(want);
}

// |x|^y by exactPower, else slowPower, which must not be given a tie.
double exactOrSlow(double x, double y)
{
    double result;
    return paths::exactPower(x, y, result) ? result : paths::slowPower(x, y);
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
    Check chosen{"power", true};
    Check unfused{"without fused multiply-adds: power", true};
    Check slow{"the slow path alone: power", true};
    Check library{"the C library's pow", false};
    std::uint64_t xBits, yBits, expected;
    long pairs = 0;
    while (std::fscanf(file, "%" SCNx64 " %" SCNx64 " %" SCNx64, &xBits, &yBits, &expected) == 3) {
        ++pairs;
        const double x = fromBits(xBits);
        const double y = fromBits(yBits);
        const double want = fromBits(expected);
        chosen.compare(x, y, tarsk::power(x, y), want);
        if (reachesPaths(x, y, want)) {
            const double base = std::fabs(x);
            unfused.compare(base, y, paths::powerByPaths(base, y, paths::FastCopy::unfused), std::fabs(want));
            slow.compare(base, y, exactOrSlow(base, y), std::fabs(want));
        }
        if (libc)
            library.compare(x, y, std::pow(x, y), want);
    }
    const bool complete = std::feof(file) != 0;
    std::fclose(file);
    long wrong = 0;
    std::printf("%ld pairs\n", pairs);
    for (const Check* check : {&chosen, &unfused, &slow, &library}) {
        if (check->counted || libc)
            std::printf("%s: %ld wrong\n", check->name, check->wrong);
        if (check->counted)
            wrong += check->wrong;
    }
    if (!complete || pairs < 100000) {
        std::fprintf(stderr, "%s: not a whole vector file\n", argv[1]);
        return 1;
    }
    return wrong == 0 ? 0 : 1;
}
