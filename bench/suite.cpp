// The benchmark suite: pipes generated scripts through the tarsk program and prints, for
// each workload, lines per second, CPU seconds and peak memory, and the ratios that the
// performance targets are stated in.
//
//   tarsk_workloads path/to/tarsk
//
// Figures are the best of a few runs by CPU time (one run for the long workloads (d) and
// (e)); lines per second are lines per CPU second. The runs of tarsk and of bc take
// turns; the growth of the chain is a median of ratios between runs made back to back.
// Scripts are written to a fresh directory under TMPDIR (or /tmp) and removed.
#include "bench/measure.h"
#include "bench/workloads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace tarsk::bench;

// On a machine that other work shares, a run can only come out slower than the program
// is, never faster: the cheapest of several runs is the figure that repeats.
constexpr int runs = 5;
constexpr int chainRuns = 11;
constexpr int bcRuns = 3;

void printHeader()
{
    std::printf("%-34s %9s %8s %8s %11s %9s\n", "workload", "lines", "CPU s", "wall s",
                "lines/s", "peak MiB");
}

void printRow(const std::string& name, const Script& script, const Cost& cost)
{
    if (!cost.succeeded) {
        std::printf("%-34s failed\n", name.c_str());
        return;
    }
    const double perSecond = cost.cpuSeconds > 0 ? script.lines / cost.cpuSeconds : 0;
    std::printf("%-34s %9ld %8.3f %8.3f %11.0f %9.1f\n", name.c_str(), script.lines,
                cost.cpuSeconds, cost.wallSeconds, perSecond, cost.peakKiB / 1024.0);
}

// Prints one line of a figure against its target; true when the target holds.
bool printTarget(const char* what, double figure, const char* target, bool holds)
{
    std::printf("    %s: %.2f (target %s: %s)\n", what, figure, target, holds ? "holds" : "MISSED");
    return holds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class Suite {
public:
    Suite(std::string program, std::filesystem::path directory)
        : program_(std::move(program)), directory_(std::move(directory))
    {
    }

    bool run()
    {
        printHeader();
        bool held = expressions();
        held = chains() && held;
        randomReads();
        sheet();
        diagnostics();
        return held;
    }

private:
    std::string path(const char* name) const { return (directory_ / name).string(); }

    Cost measure(const std::string& name, const Script& script, int times = runs)
    {
        const Cost cost = bestOf(times, {program_}, script.path);
        printRow(name, script, cost);
        return cost;
    }

    // (a), beside bc -l on the same lines where bc is installed. The runs of the two
    // programs take turns, so that both meet the same spells of load, and the ratio is
    // that of their cheapest runs: a short run of tarsk is slowed by a burst of load
    // elsewhere far more than a long run of bc.
    bool expressions()
    {
        const Script script = writeExpressions(path("a.txt"), 1'000'000);
        if (!installed("bc")) {
            measure("(a) expressions", script);
            std::printf("    bc is not installed: no comparison\n");
            return true;
        }
        const std::vector<std::string> ourCommand = {program_};
        const std::vector<std::string> bcCommand = {"bc", "-l"};
        Cost tarsk = runProgram(ourCommand, script.path);
        Cost bc;
        for (int round = 0; round < bcRuns && tarsk.succeeded; ++round) {
            keepCheapest(bc, runProgram(bcCommand, script.path));
            for (int run = 0; run < runs / 2; ++run)
                keepCheapest(tarsk, runProgram(ourCommand, script.path));
        }
        printRow("(a) expressions", script, tarsk);
        printRow("(a) the same lines through bc -l", script, bc);
        if (!bc.succeeded || !tarsk.succeeded || tarsk.cpuSeconds <= 0)
            return false;
        const double ratio = bc.cpuSeconds / tarsk.cpuSeconds;
        return printTarget("bc -l CPU time over tarsk CPU time", ratio, "at least 5", ratio >= 5);
    }

    // (b) for 25k to 200k, the growth per doubling and the memory per stored variable.
    // The speed of a shared machine drifts from one second to the next, so each growth
    // is the median, over several rounds, of the ratio between two runs made one right
    // after the other, the smaller size first in one round and second in the next.
    bool chains()
    {
        const long counts[] = {25'000, 50'000, 100'000, 200'000};
        constexpr std::size_t sizes = std::size(counts);
        std::vector<Script> scripts;
        for (const long count : counts) {
            std::string name = "b";
            name += std::to_string(count);
            scripts.push_back(writeChain(path(name.c_str()), count));
        }
        std::vector<Cost> best(sizes);
        bool failed = false;
        const auto runChain = [&](std::size_t i) {
            const Cost cost = runProgram({program_}, scripts[i].path);
            failed = failed || !cost.succeeded;
            keepCheapest(best[i], cost);
            return cost.cpuSeconds;
        };
        std::vector<std::vector<double>> growths(sizes);
        for (int round = 0; round < chainRuns && !failed; ++round)
            for (std::size_t i = 1; i < sizes; ++i) {
                const bool smallerFirst = round % 2 == 0;
                const double first = runChain(smallerFirst ? i - 1 : i);
                const double second = runChain(smallerFirst ? i : i - 1);
                growths[i].push_back(smallerFirst ? second / first : first / second);
            }
        bool held = !failed;
        for (std::size_t i = 0; i < sizes; ++i) {
            printRow("(b) chain of " + std::to_string(counts[i]), scripts[i], best[i]);
            if (i > 0 && !failed) {
                const double growth = median(growths[i]);
                const std::string what = "CPU time growth from " + std::to_string(counts[i - 1]);
                held = printTarget(what.c_str(), growth, "at most 2.3", growth <= 2.3) && held;
            }
        }
        if (failed)
            return false;
        const double bytes = best.back().peakKiB * 1024.0 / counts[sizes - 1];
        return printTarget("peak memory per stored variable at 200000, bytes", bytes,
                           "at most 300", bytes <= 300) &&
               held;
    }

    void randomReads()
    {
        const long count = 200'000;
        const Cost cost =
            measure("(c) 200k reading two earlier", writeRandomReads(path("c.txt"), count));
        if (cost.succeeded)
            std::printf("    peak memory per stored variable, bytes: %.0f\n",
                        cost.peakKiB * 1024.0 / count);
    }

    void sheet()
    {
        measure("(d) sheet of 20k, 2k input changes", writeSheet(path("d.txt"), 20'000, 2'000), 1);
    }

    void diagnostics()
    {
        measure("(e) diagnostics and listings",
                writeDiagnostics(path("e.txt"), 20'000, 1'000'000, 200'000), 1);
    }

    std::string program_;
    std::filesystem::path directory_;
};

std::filesystem::path makeDirectory()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tarsk-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("tarsk_workloads: mkdtemp");
        std::exit(2);
    }
    return pattern;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s path/to/tarsk\n", argv[0]);
        return 2;
    }
    // Each row as soon as it is measured, also when the output is not a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::filesystem::path directory = makeDirectory();
    Suite suite(std::filesystem::absolute(argv[1]).string(), directory);
    const bool held = suite.run();
    std::filesystem::remove_all(directory);
    std::printf("%s\n", held ? "all targets hold" : "some target MISSED");
    return 0;
}
