// Microbenchmarks of the hot paths, through the library the program is built from.
#include "console/output.h"
#include "console/timedFlush.h"
#include "language/evaluate.h"
#include "numbers/exactDecimal.h"
#include "numbers/power.h"
#include "numbers/quickDecimal.h"
#include "language/propagation.h"
#include "language/sessionState.h"
#include "language/tarskParser.h"
#include "language/textOutput.h"
#include "table/names.h"
#include "table/variableTable.h"
#include "bench/powerInputs.h"

#include <benchmark/benchmark.h>

#ifdef TARSK_BENCH_CHARCONV
#include <charconv>
#endif

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <new>
#include <string>
#include <vector>

namespace {

// Every allocation in this program, counted so that a benchmark can show how many a
// line makes.
std::size_t allocations = 0;

} // namespace

[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using namespace tarsk;

// Takes whatever is written and keeps nothing, so that only tarsk's own work is timed.
class DiscardOutput : public TextOutput {
public:
    DiscardOutput() { setArea(room_, room_, room_ + sizeof room_); }

private:
    bool overflow() override
    {
        setArea(room_, room_, room_ + sizeof room_);
        return true;
    }
    bool sync() override { return true; }

    char room_[4096];
};

// One typical expression line, parsed, evaluated and printed; also how many
// allocations it makes.
void evaluateExpressionLine(benchmark::State& state)
{
    DiscardOutput out;
    SessionState session;
    const std::size_t before = allocations;
    for (auto _ : state)
        evaluateLine(session, "32.383*(15.085+65.093)/7-7.244^2+69", out, out);
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(evaluateExpressionLine);

// Pairs of names as the table meets them: different early, same up to a late digit,
// and the same name in another letter case.
void compareNamePairs(benchmark::State& state)
{
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"x", "y"},
        {"v12345", "v12346"},
        {"total_price", "Total_Price"},
        {"r199998", "r19999"},
        {"alpha", "Beta"},
        {"sheet_row_1024_column_12", "sheet_row_1024_column_13"},
    };
    for (auto _ : state)
        for (const auto& [a, b] : pairs)
            benchmark::DoNotOptimize(compareNames(a, b));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(pairs.size()));
}
BENCHMARK(compareNamePairs);

// One propagation pass in a chain of state.range(0) variables: the pass for the
// next-to-last variable evaluates the last formula again, whose own pass finds no
// reader. With the index of readers a pass costs a few lookups in the table, not a
// visit of every stored reference, so a table a hundred times larger costs little more.
void propagationPass(benchmark::State& state)
{
    DiscardOutput out;
    SessionState session;
    const long count = state.range(0);
    char line[64];
    evaluateInputLine(session, "v0=1", out, out);
    for (long i = 1; i < count; ++i) {
        std::snprintf(line, sizeof line, "v%ld=v%ld+1", i, i - 1);
        evaluateInputLine(session, line, out, out);
    }
    std::snprintf(line, sizeof line, "v%ld", count - 2);
    const std::string changed = line;
    const char* text = "";
    tarskParser parser(session, text, out, out);
    for (auto _ : state) {
        session.propagationCount = 0;
        propagateChange(changed, &parser);
    }
}
BENCHMARK(propagationPass)->Arg(1'000)->Arg(100'000);

// The look at the output's age that flushOutputWhenDue makes at every 16th line or
// formula evaluated again, with output in the buffer: a read of the coarse clock.
void timedFlushCheck(benchmark::State& state)
{
    FileOutput buffer(-1);
    buffer << "pending";
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.holdsOutputOlderThan(maxOutputAge));
}
BENCHMARK(timedFlushCheck);

// tarsk's power and the C library's pow over the same pairs; main prints the ratio.
template <double (*function)(double, double)>
void powerOver(benchmark::State& state)
{
    const auto pairs = tarsk::bench::powerInputs(static_cast<tarsk::bench::PowerInputs>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [x, y] = pairs[i++ & 4095];
        benchmark::DoNotOptimize(function(x, y));
    }
}

double cLibraryPow(double x, double y)
{
    return std::pow(x, y);
}

BENCHMARK(powerOver<power>)->Name("power")->ArgNames({"inputs"})->DenseRange(0, 4);
BENCHMARK(powerOver<cLibraryPow>)->Name("pow")->ArgNames({"inputs"})->DenseRange(0, 4);

// The decimal conversions of the builds whose standard library has no from_chars and
// to_chars for doubles (libc++, the page): the quick ones, else the exact ones; and the
// standard library's, over the same literals and values; main prints the ratios.
enum class Literals { expression, long_ };

// 4,096 literals: three decimals from 1.000 to 99.999 as in the expression lines, or 17
// to 25 digits with a point among them.
std::vector<std::string> typicalLiterals(Literals kind)
{
    std::mt19937 random(kind == Literals::expression ? 1 : 5);
    std::vector<std::string> literals;
    for (int i = 0; i < 4096; ++i) {
        std::string literal;
        if (kind == Literals::expression) {
            const unsigned thousandths = 1000 + random() % 99000;
            literal = std::to_string(thousandths / 1000) + "." +
                      std::to_string(1000 + thousandths % 1000).substr(1);
        } else {
            const unsigned digits = 17 + random() % 9;
            const unsigned point = 1 + random() % (digits - 1);
            for (unsigned place = 0; place < digits; ++place) {
                literal += static_cast<char>('0' + (place == 0 ? 1 + random() % 9 : random() % 10));
                if (place + 1 == point)
                    literal += '.';
            }
        }
        literals.push_back(literal);
    }
    return literals;
}

// The results of lines over such literals, written with 16 digits.
std::vector<double> typicalResults()
{
    const std::vector<std::string> literals = typicalLiterals(Literals::expression);
    std::vector<double> values;
    for (std::size_t i = 0; i + 2 < literals.size(); ++i)
        values.push_back(std::stod(literals[i]) * std::stod(literals[i + 1]) / std::stod(literals[i + 2]));
    return values;
}

double readOwn(const std::string& text)
{
    double value = 0;
    const char* const last = text.data() + text.size();
    return readDecimalQuickly(text.data(), last, value) ? value : readDecimalExactly(text.data(), last);
}

char* writeOwn(char* out, double value)
{
    char* const end = writeDecimalQuickly(out, value, 16);
    return end != nullptr ? end : writeDecimalExactly(out, value, 16);
}

template <double (*read)(const std::string&)>
void readOver(benchmark::State& state)
{
    const std::vector<std::string> literals = typicalLiterals(static_cast<Literals>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(read(literals[i++ & 4095]));
}

template <char* (*write)(char*, double)>
void writeOver(benchmark::State& state)
{
    const std::vector<double> values = typicalResults();
    char text[32];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(write(text, values[i++ % values.size()]));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(readOver<readOwn>)->Name("readOwn")->ArgNames({"literals"})->DenseRange(0, 1);
BENCHMARK(writeOver<writeOwn>)->Name("writeOwn");

#ifdef TARSK_BENCH_CHARCONV
double readStandard(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

char* writeStandard(char* out, double value)
{
    return std::to_chars(out, out + 32, value, std::chars_format::general, 16).ptr;
}

BENCHMARK(readOver<readStandard>)->Name("readStandard")->ArgNames({"literals"})->DenseRange(0, 1);
BENCHMARK(writeOver<writeStandard>)->Name("writeStandard");
#endif

// Prints one line of a figure against its target; true when the target holds.
bool printTarget(const char* what, double figure, const char* target, bool holds)
{
    std::printf("    %s: %.2f (target %s: %s)\n", what, figure, target, holds ? "holds" : "MISSED");
    return holds;
}

// The console's report, keeping each run's time per iteration by name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// The own conversions' time over the standard library's, each against at most 1.3;
// true where no pair was timed.
bool conversionRatios(const std::map<std::string, double>& times)
{
    const struct {
        const char* ours;
        const char* theirs;
        const char* what;
    } pairs[] = {
        {"readOwn/literals:0", "readStandard/literals:0", "reading literals of three decimals"},
        {"readOwn/literals:1", "readStandard/literals:1", "reading literals of 17 to 25 digits"},
        {"writeOwn", "writeStandard", "writing results with 16 digits"},
    };
    bool held = true;
    for (const auto& pair : pairs) {
        const auto ours = times.find(pair.ours);
        const auto theirs = times.find(pair.theirs);
        if (ours == times.end() || theirs == times.end() || theirs->second <= 0)
            continue;
        const double ratio = ours->second / theirs->second;
        const std::string what = std::string("own conversions over from_chars/to_chars, ") + pair.what;
        held = printTarget(what.c_str(), ratio, "at most 1.3", ratio <= 1.3) && held;
    }
    return held;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* const names[] = {"sweep", "range", "integers", "near-ties next to 1", "exact ties x^1.5"};
    std::map<int, std::pair<double, double>> found;
    for (int kind = 0; kind < 5; ++kind) {
        const std::string suffix = "/inputs:" + std::to_string(kind);
        const auto ours = reporter.times.find("power" + suffix);
        const auto theirs = reporter.times.find("pow" + suffix);
        if (ours != reporter.times.end() && theirs != reporter.times.end()) {
            std::printf("power / C library's pow, %s: %.2f\n", names[kind], ours->second / theirs->second);
            found[kind] = {ours->second, theirs->second};
        }
    }
    bool held = true;
    if (const auto near = found.find(static_cast<int>(tarsk::bench::PowerInputs::nearTies)); near != found.end())
        held &= printTarget("power's slow path, near-ties next to 1, us a call", near->second.first / 1000,
                            "at most 2", near->second.first <= 2000);
    if (const auto ties = found.find(static_cast<int>(tarsk::bench::PowerInputs::exactTies)); ties != found.end()) {
        const double over = ties->second.first - ties->second.second;
        held &= printTarget("power over the C library's pow, exact ties x^1.5, ns", over, "at most +20",
                            over <= 20);
    }
    held = conversionRatios(reporter.times) && held;
    std::printf("%s\n", held ? "all targets hold" : "some target MISSED");
    benchmark::Shutdown();
    return 0;
}
