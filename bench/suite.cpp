// The benchmark suite: pipes generated scripts through the tarsk program and prints, for
// each workload, lines per second, CPU seconds and peak memory, and the ratios that the
// performance targets are stated in.
//
//   tarsk_workloads path/to/tarsk [--baseline path/to/an/earlier/tarsk]
//
// Figures are the best of a few runs by CPU time (one run for the long workloads (d) and
// (e)); lines per second are lines per CPU second. Runs of two programs that are
// compared take turns: tarsk and bc, tarsk and the baseline. The growth of the chain is a
// median of ratios between runs made back to back, and the start-up a median of ratios
// of wall times of pairs of runs. Without a baseline, the figures against it are left
// out. Scripts are written to a fresh directory under TMPDIR (or /tmp) and removed.
#include "bench/measure.h"
#include "bench/terminalRun.h"
#include "bench/workloads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarsk::bench;
using Command = std::vector<std::string>;

// On a machine that other work shares, a run can only come out slower than the program
// is, never faster: the cheapest of several runs is the figure that repeats.
constexpr int runs = 5;
constexpr int chainRuns = 11;
constexpr int bcRuns = 3;
constexpr int pairedRuns = 3;
constexpr int startPairs = 201;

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
    Suite(std::string program, std::string baseline, std::filesystem::path directory)
        : program_(std::move(program)), baseline_(std::move(baseline)),
          directory_(std::move(directory))
    {
    }

    bool run()
    {
        if (!baseline_.empty())
            std::printf("baseline: %s\n", baseline_.c_str());
        printHeader();
        bool held = expressions();
        held = longLiterals() && held;
        held = chains() && held;
        randomReads();
        sheet();
        diagnostics();
        held = largeSheet() && held;
        held = fanOut() && held;
        held = snapshot() && held;
        held = largeTable() && held;
        held = passAtScale() && held;
        held = startUp() && held;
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
        const bool held =
            printTarget("bc -l CPU time over tarsk CPU time", ratio, "at least 5", ratio >= 5);
        return againstBaseline("(a)", script, "at least 2", 2.0) && held;
    }

    // (j), against the baseline: literals longer than a double holds, each read in full.
    bool longLiterals()
    {
        const Script script = writeLongLiterals(path("j.txt"), 1'000'000);
        measure("(j) literals of 17 to 25 digits", script);
        return againstBaseline("(j)", script, "at least 2", 2.0);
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

    // Runs tarsk and the baseline in turn on script, prints both, and the baseline's CPU
    // time over tarsk's against the least speed-up asked for. True without a baseline.
    bool againstBaseline(const char* name, const Script& script, const char* target,
                         double least)
    {
        if (baseline_.empty()) {
            std::printf("    no baseline given (--baseline): no comparison\n");
            return true;
        }
        Cost ours;
        Cost theirs;
        for (int run = 0; run < pairedRuns; ++run) {
            keepCheapest(theirs, runProgram({baseline_}, script.path));
            keepCheapest(ours, runProgram({program_}, script.path));
        }
        printRow(std::string(name) + " tarsk", script, ours);
        printRow(std::string(name) + " baseline", script, theirs);
        if (!ours.succeeded || !theirs.succeeded || ours.cpuSeconds <= 0)
            return false;
        const double speedUp = theirs.cpuSeconds / ours.cpuSeconds;
        return printTarget("baseline CPU time over tarsk CPU time", speedUp, target,
                           speedUp >= least);
    }

    // (f) the sheet with more formulas, each input change evaluating 8,000 of them again.
    bool largeSheet()
    {
        const Script script = writeSheet(path("f.txt"), 40'000, 200);
        std::printf("(f) sheet of 40k, 200 input changes\n");
        return againstBaseline("(f)", script, "at least 2", 2.0);
    }

    // (g) 400,000 readers of one variable, stored in ascending and in descending order.
    bool fanOut()
    {
        constexpr long count = 400'000;
        const Script ascending = writeFanOut(path("g-ascending.txt"), count, false);
        const Script descending = writeFanOut(path("g-descending.txt"), count, true);
        Cost up;
        Cost down;
        for (int run = 0; run < pairedRuns; ++run) {
            keepCheapest(up, runProgram({program_}, ascending.path));
            keepCheapest(down, runProgram({program_}, descending.path));
        }
        printRow("(g) 400k readers, ascending", ascending, up);
        printRow("(g) 400k readers, descending", descending, down);
        if (!baseline_.empty())
            printRow("(g) descending through the baseline", descending,
                     runProgram({baseline_}, descending.path));
        if (!up.succeeded || !down.succeeded || up.cpuSeconds <= 0)
            return false;
        const double ratio = down.cpuSeconds / up.cpuSeconds;
        return printTarget("descending CPU time over ascending", ratio, "at most 1.3",
                           ratio <= 1.3);
    }

    // (h) the peak memory of a pass that evaluates 100,000 formulas of 1047 characters
    // again, over the peak of the same table without that pass.
    bool snapshot()
    {
        constexpr long count = 100'000;
        const Script before = writeLongFormulas(path("h-before.txt"), count, false);
        const Script after = writeLongFormulas(path("h-after.txt"), count, true);
        const Cost stored = runProgram({program_}, before.path);
        const Cost changed = runProgram({program_}, after.path);
        printRow("(h) 100k long formulas", before, stored);
        printRow("(h) the same, then x=2", after, changed);
        if (!baseline_.empty()) {
            printRow("(h) 100k long formulas, baseline", before,
                     runProgram({baseline_}, before.path));
            printRow("(h) the same, then x=2, baseline", after,
                     runProgram({baseline_}, after.path));
        }
        if (!stored.succeeded || !changed.succeeded || stored.peakKiB <= 0)
            return false;
        const double growth = static_cast<double>(changed.peakKiB) / stored.peakKiB;
        return printTarget("peak memory with x=2 over peak before it", growth, "at most 1.10",
                           growth <= 1.10);
    }

    // The median, over pairs of runs taking turns, each made by run, of the wall time of
    // ours over that of theirs.
    template <typename Run>
    static double medianWallRatio(const Command& ours, const Command& theirs, bool& failed,
                                  const Run& run)
    {
        std::vector<double> ratios;
        for (int pair = 0; pair < startPairs && !failed; ++pair) {
            const bool oursFirst = pair % 2 == 0;
            const Cost first = run(oursFirst ? ours : theirs);
            const Cost second = run(oursFirst ? theirs : ours);
            const Cost& mine = oursFirst ? first : second;
            const Cost& other = oursFirst ? second : first;
            failed = !mine.succeeded || !other.succeeded || other.wallSeconds <= 0;
            if (!failed)
                ratios.push_back(mine.wallSeconds / other.wallSeconds);
        }
        return failed ? 0 : median(ratios);
    }

    // (k) a table of a million: the growth of a chain's CPU time from 250,000 to
    // 1,000,000 as an exponent of the size (the median ratio of runs made back to back,
    // in alternating order), and its peak memory per variable at 1,000,000.
    bool largeTable()
    {
        constexpr long smaller = 250'000;
        constexpr long larger = 1'000'000;
        const Script small = writeChain(path("k-chain-small.txt"), smaller);
        const Script large = writeChain(path("k-chain-large.txt"), larger);
        Cost smallBest;
        Cost largeBest;
        std::vector<double> ratios;
        for (int round = 0; round < runs; ++round) {
            const bool smallerFirst = round % 2 == 0;
            const Cost first = runProgram({program_}, smallerFirst ? small.path : large.path);
            const Cost second = runProgram({program_}, smallerFirst ? large.path : small.path);
            const Cost& ofSmall = smallerFirst ? first : second;
            const Cost& ofLarge = smallerFirst ? second : first;
            if (!ofSmall.succeeded || !ofLarge.succeeded || ofSmall.cpuSeconds <= 0)
                return false;
            keepCheapest(smallBest, ofSmall);
            keepCheapest(largeBest, ofLarge);
            ratios.push_back(ofLarge.cpuSeconds / ofSmall.cpuSeconds);
        }
        printRow("(k) chain of 250000", small, smallBest);
        printRow("(k) chain of 1000000", large, largeBest);
        const double exponent = std::log(median(ratios)) / std::log(double(larger) / smaller);
        const bool grows = printTarget("CPU time growth from 250000 as an exponent of the size",
                                       exponent, "at most 1.03", exponent <= 1.03);
        const double bytes = largeBest.peakKiB * 1024.0 / larger;
        return printTarget("peak memory per stored variable at 1000000, bytes", bytes,
                           "at most 200", bytes <= 200) &&
               grows;
    }

    // The CPU time per formula evaluated again by changes passes over readers readers
    // (shortly, label), over that of building the same table alone: the cheapest runs of
    // each, in turns.
    double perFormula(const char* label, long readers, long changes)
    {
        const std::string name = std::string("(k) ") + label + " readers";
        const Script tableOnly = writeFanOutPasses(path("k-table.txt"), readers, 0);
        const Script script = writeFanOutPasses(path("k-passes.txt"), readers, changes);
        Cost built;
        Cost passes;
        for (int run = 0; run < runs; ++run) {
            keepCheapest(built, runProgram({program_}, tableOnly.path));
            keepCheapest(passes, runProgram({program_}, script.path));
        }
        printRow(name + ", the table alone", tableOnly, built);
        printRow(name + ", " + std::to_string(changes) + " changes", script, passes);
        if (!built.succeeded || !passes.succeeded)
            return 0;
        const double formulas = static_cast<double>(readers) * static_cast<double>(changes);
        const double nanoseconds = (passes.cpuSeconds - built.cpuSeconds) / formulas * 1e9;
        std::printf("    CPU time per formula evaluated again, ns: %.0f\n", nanoseconds);
        return nanoseconds;
    }

    // (k) passes over 1,000 and over 1,000,000 readers of one variable: the CPU time
    // per formula evaluated again at a million over that at a thousand.
    bool passAtScale()
    {
        const double atFew = perFormula("1k", 1'000, 4'000);
        const double atMany = perFormula("1M", 1'000'000, 4);
        if (atFew <= 0 || atMany <= 0)
            return false;
        const double ratio = atMany / atFew;
        return printTarget("per formula at 1000000 readers over that at 1000", ratio,
                           "at most 1.2", ratio <= 1.2);
    }

    // (i) a whole run on one expression line, the way a shell script calls a calculator.
    bool startUp()
    {
        const Script script = writeOneLine(path("i.txt"));
        std::printf("(i) start-up on one line, median wall time ratio of %d pairs of runs\n",
                    startPairs);
        const bool piped = startUpAgainstOthers(0.85, [&script](const Command& command) {
            return runProgram(command, script.path);
        });
        // At a pseudo-terminal: the program started there, one line typed, its result
        // awaited, then Ctrl-D, where tarsk opens its line editor.
        std::printf("(i) start-up at a pseudo-terminal, one line typed, median wall time ratio "
                    "of %d pairs of runs\n", startPairs);
        const bool atTerminal = startUpAgainstOthers(0.95, [](const Command& command) {
            return runAtTerminal(command, "20+22", "42");
        });
        return piped && atTerminal;
    }

    // The start-up of tarsk over that of bc -l, against at most target, and over the
    // baseline's, each run made by run.
    template <typename Run>
    bool startUpAgainstOthers(double target, const Run& run) const
    {
        bool held = true;
        if (installed("bc")) {
            bool failed = false;
            const double ratio = medianWallRatio({program_}, {"bc", "-l"}, failed, run);
            char targetText[32];
            std::snprintf(targetText, sizeof targetText, "at most %.2f", target);
            held = !failed && printTarget("tarsk over bc -l", ratio, targetText, ratio <= target);
        } else {
            std::printf("    bc is not installed: no comparison\n");
        }
        if (!baseline_.empty()) {
            bool failed = false;
            const double ratio = medianWallRatio({program_}, {baseline_}, failed, run);
            if (!failed)
                std::printf("    tarsk over the baseline: %.2f\n", ratio);
            held = !failed && held;
        }
        return held;
    }

    void diagnostics()
    {
        measure("(e) diagnostics and listings",
                writeDiagnostics(path("e.txt"), 20'000, 1'000'000, 200'000), 1);
    }

    std::string program_;
    std::string baseline_;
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
    const bool withBaseline = argc == 4 && std::string_view(argv[2]) == "--baseline";
    if (argc != 2 && !withBaseline) {
        std::fprintf(stderr, "usage: %s path/to/tarsk [--baseline path/to/an/earlier/tarsk]\n",
                     argv[0]);
        return 2;
    }
    // Each row as soon as it is measured, also when the output is not a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::filesystem::path directory = makeDirectory();
    const std::string baseline =
        withBaseline ? std::filesystem::absolute(argv[3]).string() : std::string();
    Suite suite(std::filesystem::absolute(argv[1]).string(), baseline, directory);
    const bool held = suite.run();
    std::filesystem::remove_all(directory);
    std::printf("%s\n", held ? "all targets hold" : "some target MISSED");
    return 0;
}
