// Fails on a collapse of the power function's speed, not on noise: its processor time
// per call over pairs of three kinds (bench/powerInputs.h), against that of a plain
// arithmetic function over the same pairs, timed in turns in the same process, so that
// the machine's speed and its load cancel out. Prints each ratio against its bound, ten
// times the ratio on the machine of HACKING.md's figures, and fails where one exceeds it.
//   tarsk_power_collapse
#include "bench/powerInputs.h"
#include "numbers/power.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

using tarsk::bench::PowerInputs;

// A polynomial of degree 16 in x / (1 + |y|) by Horner's rule: a chain of some 35
// dependent operations, not folded away.
[[gnu::noinline]] double plainArithmetic(double x, double y)
{
    const double t = x / (1 + std::fabs(y));
    double sum = 0;
    for (int k = 16; k > 0; --k)
        sum = sum * t + 1.0 / k;
    return sum;
}

double processorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor seconds for passes over the pairs.
template <double (*function)(double, double)>
double timeOver(const std::vector<std::pair<double, double>>& pairs, int passes)
{
    volatile double sink = 0;
    const double start = processorSeconds();
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& [x, y] : pairs)
            sink = function(x, y);
    static_cast<void>(sink);
    return processorSeconds() - start;
}

double power(double x, double y)
{
    return tarsk::power(x, y);
}

struct Kind {
    PowerInputs inputs;
    const char* name;
    int passes;       // so that each timing takes some milliseconds
    double usual;     // power's time over the plain function's, on the figures' machine
};

} // namespace

int main()
{
    const Kind kinds[] = {
        {PowerInputs::range, "y ln x across the range", 40, 1.9},
        {PowerInputs::integers, "small integer powers", 40, 0.9},
        {PowerInputs::nearTies, "near-ties next to 1 (the slow path)", 1, 160},
    };
    bool held = true;
    for (const Kind& kind : kinds) {
        const auto pairs = tarsk::bench::powerInputs(kind.inputs);
        // The least of five turns each, against the noise of a loaded machine.
        double ours = 1e9, plain = 1e9;
        for (int turn = 0; turn < 5; ++turn) {
            ours = std::min(ours, timeOver<power>(pairs, kind.passes));
            plain = std::min(plain, timeOver<plainArithmetic>(pairs, kind.passes));
        }
        const double ratio = ours / plain;
        const bool holds = ratio <= 10 * kind.usual;
        std::printf("power over plain arithmetic, %s: %.2f (at most %.1f: %s)\n", kind.name, ratio,
                    10 * kind.usual, holds ? "holds" : "COLLAPSED");
        held = held && holds;
    }
    return held ? 0 : 1;
}
