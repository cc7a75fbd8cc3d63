// Every allocation made while a line is evaluated fails in turn.
//
// This program replaces the global operator new (every form) with one that counts the
// allocations made while a line of a representative session is evaluated and fails the
// N-th of them: once (the next allocation succeeds again), or persistently (every
// allocation fails until the line has been abandoned and reported). The session runs
// through the console's own loop for N = 1, 2, 3, ... until a run makes no allocation
// fail. Every run must end as the console ends after an abandoned line, with one notice
// on standard error; the output up to the failure must be a prefix of the normal
// output; after every line the table must be consistent (each reader list equal to the
// one rebuilt from the references, each stored variable's references those its formula
// reads); after the abandoned line every variable must hold its old entry or a new one
// as a whole; and every allocation must have been released once the table is cleared.
// Then storeVariable alone: after a failure the table is exactly as before.
//
// The allocator sits on malloc and free, which AddressSanitizer and LeakSanitizer watch.
#include "language/evaluate.h"
#include "language/lineInput.h"
#include "language/session.h"
#include "language/textOutput.h"
#include "table/names.h"
#include "table/variableTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// ----- the failing allocator --------------------------------------------------------

struct Plan {
    bool counting = false;   // only allocations made while a line is evaluated count
    long failAt = 0;         // the counted allocation that fails; 0: none
    bool persistent = false; // after it, every allocation fails until counting stops
    long counted = 0;
    bool failing = false;
    bool failed = false;
    std::size_t outputAtFailure = 0;
    long live = 0; // allocations not released yet, counted or not
};

constinit Plan plan;

// Where a run's output goes: a fixed buffer, as the program's own output allocates
// nothing once it has started.
class Capture : public tarsk::TextOutput {
public:
    Capture() { restart(); }
    void restart() { setArea(storage_, storage_, storage_ + sizeof storage_); }
    std::string_view text() const { return pending(); }

private:
    bool overflow() override { return false; }
    bool sync() override { return true; }

    char storage_[1 << 20];
};

Capture capture;

bool failsNow() noexcept
{
    if (!plan.counting)
        return false;
    if (plan.failing)
        return true;
    if (++plan.counted != plan.failAt)
        return false;
    plan.failed = true;
    plan.failing = plan.persistent;
    plan.outputAtFailure = capture.text().size();
    return true;
}

// Null when the plan fails this allocation.
void* allocate(std::size_t size, std::size_t alignment = 0) noexcept
{
    if (failsNow())
        return nullptr;
    void* memory = nullptr;
    if (size == 0)
        size = 1;
    if (alignment == 0)
        memory = std::malloc(size);
    else if (posix_memalign(&memory, alignment, size) != 0)
        memory = nullptr;
    if (memory != nullptr)
        ++plan.live;
    return memory;
}

void release(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    --plan.live;
    std::free(memory);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0)
{
    if (void* memory = allocate(size, alignment))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(memory);
}

namespace {

// ----- the session ------------------------------------------------------------------

const std::string longName(300, 'L');

// Assignments new and overwritten, names in two letter cases, propagation with fan-out,
// a cycle and a self reference stopped by the budget, references re-linked, a formula of
// over a thousand characters, long names, listings and diagnostics.
std::vector<std::string> sessionLines()
{
    std::string sum = "t=x";
    while (sum.size() < 1000)
        sum += "+x";
    std::vector<std::string> lines = {"x=1", "y=x+1", "z=x*y", "X=2", sum, "a=b+1", "b=a+1",
                                      "s=s+1"};
    for (int i = 1; i <= 12; ++i) {
        const std::string number = std::to_string(i);
        lines.push_back(std::string("f").append(number).append("=x*").append(number));
    }
    const std::vector<std::string> rest = {
        "x=3", "y=z+1", "y=X+x", longName + "=y*2+" + longName + "_", "x=4", "!", "!a-f",
        "!" + longName, "1/0", "w=1/0", "3 4", "(1+", "q=", "x=x", "!f10-f9", "f3=2",
        "x=5", "!f1-f4"};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// ----- the table as data ------------------------------------------------------------

struct Variable {
    std::string key;
    std::string formula;
    double value;
    std::vector<std::string> references;
    std::vector<std::string> readers;

    bool sameEntry(const Variable& other) const
    {
        return formula == other.formula && value == other.value && references == other.references;
    }
    bool isDefault() const { return formula.empty() && value == 0 && references.empty(); }
    bool operator==(const Variable&) const = default;
};

using Table = std::vector<Variable>;

Table snapshot(const tarsk::VariableTable& variables)
{
    Table table;
    for (const auto& [key, entry] : variables) {
        Variable variable{key, std::string(entry.formula.view()), entry.value, {}, {}};
        variable.references.assign(entry.references.begin(), entry.references.end());
        for (const tarsk::StoredVariable* reader : entry.readers)
            variable.readers.push_back(reader->first);
        table.push_back(std::move(variable));
    }
    return table;
}

const Variable* find(const Table& table, std::string_view key)
{
    for (const Variable& variable : table)
        if (variable.key == key)
            return &variable;
    return nullptr;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The names a stored formula reads, as its evaluation records them, and its target.
tarsk::NameSet namesRead(std::string_view formula, std::string& target)
{
    tarsk::NameSet names;
    std::size_t i = 0;
    while (i < formula.size() && formula[i] == ' ')
        ++i;
    const std::size_t start = i;
    while (i < formula.size() && (isLetter(formula[i]) || isDigit(formula[i])))
        ++i;
    target = formula.substr(start, i - start);
    i = formula.find('=', i) + 1;
    while (i < formula.size()) {
        if (isLetter(formula[i])) {
            const std::size_t name = i;
            while (i < formula.size() && (isLetter(formula[i]) || isDigit(formula[i])))
                ++i;
            names.insert(std::string(formula.substr(name, i - name)));
        } else if (isDigit(formula[i]) || formula[i] == '.') {
            while (i < formula.size() && (isDigit(formula[i]) || formula[i] == '.'))
                ++i;
        } else {
            ++i;
        }
    }
    return names;
}

// ----- checks -----------------------------------------------------------------------

std::vector<std::string> problems;

void problem(const std::string& text)
{
    if (problems.size() < 20)
        problems.push_back(text);
}

// Each reader list holds exactly the variables whose references hold its name, in
// table order; every name read has a slot, which the name index finds; every entry is
// the default one or a formula with the references it reads.
void checkConsistent(const tarsk::VariableTable& variables, const Table& table)
{
    for (const auto& [key, entry] : variables)
        if (variables.slot(key) == nullptr || &variables.slot(key)->second != &entry)
            problem("the name index does not find " + key);
    for (const Variable& read : table) {
        std::vector<std::string> rebuilt;
        for (const Variable& reader : table)
            for (const std::string& name : reader.references)
                if (tarsk::sameName(name, read.key))
                    rebuilt.push_back(reader.key);
        if (rebuilt != read.readers)
            problem("the readers of " + read.key + " differ from those the references give");
    }
    for (const Variable& variable : table) {
        for (const std::string& name : variable.references)
            if (variables.slot(name) == nullptr)
                problem(variable.key + " reads " + name + ", which has no slot");
        if (variable.formula.empty()) {
            if (!variable.isDefault())
                problem(variable.key + " has no formula but a value or references");
            continue;
        }
        std::string target;
        const tarsk::NameSet read = namesRead(variable.formula, target);
        if (!tarsk::sameName(target, variable.key))
            problem(variable.key + " holds the formula of " + target);
        if (!std::equal(read.begin(), read.end(), variable.references.begin(),
                        variable.references.end()))
            problem(variable.key + " holds references its formula does not read");
    }
}

// After an abandoned line every variable holds its entry of before the line, or a whole
// new one: the typed line's formula or one stored before, with the references that
// formula reads (checkConsistent); new variables hold that or the default entry.
void checkOldOrNew(const Table& before, const Table& after, const std::string& line)
{
    for (const Variable& old : before)
        if (find(after, old.key) == nullptr)
            problem("the abandoned line removed " + old.key);
    for (const Variable& now : after) {
        const Variable* old = find(before, now.key);
        if ((old != nullptr && now.sameEntry(*old)) || (old == nullptr && now.isDefault()))
            continue;
        bool known = now.formula == line;
        for (const Variable& stored : before)
            known = known || now.formula == stored.formula;
        if (!known)
            problem(now.key + " holds a formula that neither the line nor the table had");
    }
}

// ----- runs of the session ----------------------------------------------------------

struct Run {
    tarsk::SessionEnd end = tarsk::SessionEnd::endOfInput;
    bool failed = false;
    std::size_t outputAtFailure = 0;
    std::string output;
    std::string errors;
};

// Standard error of the runs goes into a file that each run starts afresh.
void restartErrors()
{
    if (ftruncate(STDERR_FILENO, 0) != 0 || lseek(STDERR_FILENO, 0, SEEK_SET) != 0)
        std::abort();
}

std::string readErrors()
{
    std::string errors(4096, '\0');
    const ssize_t got = pread(STDERR_FILENO, errors.data(), errors.size(), 0);
    errors.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return errors;
}

Run runSession(const std::vector<std::string>& lines, long failAt, bool persistent)
{
    Run run;
    capture.restart();
    restartErrors();
    const long liveBefore = plan.live;
    {
        plan = Plan{false, failAt, persistent, 0, false, false, 0, plan.live};
        tarsk::Session session;
        const tarsk::VariableTable& variables = tarsk::stateOf(session).table;
        tarsk::TextOutput& out = capture;
        std::size_t next = 0;
        Table before;
        bool checkedFailure = false;
        const tarsk::LineSource source = [&](tarsk::LineBuffer& buffer) {
            plan.counting = false;
            plan.failing = false;
            if (next > 0) {
                const Table after = snapshot(variables);
                checkConsistent(variables, after);
                if (plan.failed && !checkedFailure) {
                    checkOldOrNew(before, after, lines[next - 1]);
                    checkedFailure = true;
                }
            }
            if (next == lines.size())
                return tarsk::LineInput::Result::end;
            before = snapshot(variables);
            const tarsk::LineInput::Result result = tarsk::fitLine(lines[next++], buffer);
            plan.counting = true;
            return result;
        };
        run.end = session.run(source, out);
        plan.counting = false;
    }
    if (problems.empty() && plan.live != liveBefore)
        problem(std::to_string(plan.live - liveBefore) + " allocations never released");
    run.failed = plan.failed;
    run.outputAtFailure = plan.outputAtFailure;
    run.output = capture.text();
    run.errors = readErrors();
    return run;
}

// Runs the session for N = 1, 2, ... until no allocation fails; the number of runs that
// failed one, or -1 after the first run that went wrong.
long failEveryAllocation(const std::vector<std::string>& lines, const Run& normal,
                         bool persistent, std::FILE* report)
{
    const char* const mode = persistent ? "persistent" : "single";
    for (long failAt = 1;; ++failAt) {
        const Run run = runSession(lines, failAt, persistent);
        if (!run.failed) {
            if (run.end != tarsk::SessionEnd::endOfInput || run.output != normal.output)
                problem("the run without a failure differs from the normal run");
        } else {
            if (run.end != tarsk::SessionEnd::linesAbandoned)
                problem("the session did not end as after an abandoned line");
            if (run.errors != "tarsk: out of memory: the line was abandoned\n")
                problem("standard error holds \"" + run.errors + "\"");
            if (normal.output.compare(0, run.outputAtFailure, run.output, 0,
                                      run.outputAtFailure) != 0)
                problem("the output before the failure is not the normal output's beginning");
        }
        if (!problems.empty()) {
            std::fprintf(report, "%s failure of allocation %ld:\n", mode, failAt);
            for (const std::string& text : problems)
                std::fprintf(report, "  %s\n", text.c_str());
            return -1;
        }
        if (!run.failed)
            return failAt - 1;
    }
}

// ----- storeVariable alone ----------------------------------------------------------

struct StoreCase {
    const char* name;
    std::vector<std::string> setup;
    std::string target;
    std::string formula;
    double value;
    std::vector<std::string> references;
};

std::vector<StoreCase> storeCases()
{
    const std::string a = "a" + longName;
    const std::string b = "b" + longName;
    return {
        {"new variable reading two", {"a=1", "b=2"}, "n", "n=a+b", 3, {"a", "b"}},
        {"references re-linked", {"a=1", "b=2", "c=3", "y=a+b"}, "Y", "Y=b+c", 5, {"b", "c"}},
        {"second reader makes a tree", {"x=1", "f1=x"}, "f2", "f2=x", 1, {"x"}},
        {"third reader joins the tree", {"x=1", "f1=x", "f2=x"}, "f0", "f0=x", 1, {"x"}},
        {"reader leaves a tree", {"x=1", "f1=x", "f2=x", "f3=x"}, "f2", "f2=f1", 1, {"f1"}},
        {"new variable reading itself", {}, "s", "s=s+1", 1, {"s"}},
        {"names read not stored yet", {}, "p", "p=q+r", 0, {"q", "r"}},
        {"long names", {a + "=1"}, b, b + "=" + a + "*2", 2, {a}},
    };
}

tarsk::TextOutput& discard()
{
    static Capture sink;
    sink.restart();
    return sink;
}

// A fresh session in state, after the lines that set store up.
tarsk::VariableTable& prepare(std::optional<tarsk::SessionState>& state, const StoreCase& store)
{
    state.emplace();
    for (const std::string& line : store.setup)
        tarsk::evaluateInputLine(*state, line.c_str(), discard(), discard());
    return state->table;
}

// Whether storing failed; the store happens with the plan as it stands.
bool store(tarsk::VariableTable& table, const StoreCase& store)
{
    tarsk::NameSet references;
    for (const std::string& name : store.references)
        references.insert(name);
    tarsk::VariableEntry entry(store.formula, store.value, std::move(references));
    plan.counting = true;
    bool failed = false;
    try {
        tarsk::storeVariable(table, store.target, std::move(entry));
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    plan.counting = false;
    return failed;
}

// After a failure the table is as before, but for default entries of names read.
void checkUnchanged(const Table& before, const Table& after, const StoreCase& store)
{
    for (const Variable& old : before) {
        const Variable* now = find(after, old.key);
        if (now == nullptr || !(*now == old))
            problem(old.key + " changed");
    }
    for (const Variable& now : after) {
        bool read = false;
        for (const std::string& name : store.references)
            read = read || tarsk::sameName(name, now.key);
        if (find(before, now.key) == nullptr && !(read && now.isDefault()))
            problem(now.key + " was added");
    }
}

// The number of failed allocations over all cases, or -1.
long failEveryStore(std::FILE* report)
{
    long failures = 0;
    std::optional<tarsk::SessionState> state;
    for (const StoreCase& store : storeCases()) {
        plan = Plan{false, 0, false, 0, false, false, 0, plan.live};
        ::store(prepare(state, store), store);
        const Table expected = snapshot(state->table);
        for (long failAt = 1;; ++failAt) {
            tarsk::VariableTable& table = prepare(state, store);
            const Table before = snapshot(table);
            plan = Plan{false, failAt, false, 0, false, false, 0, plan.live};
            const bool failed = ::store(table, store);
            const Table after = snapshot(table);
            checkConsistent(table, after);
            if (failed)
                checkUnchanged(before, after, store);
            else if (after != expected)
                problem("the table after the store differs from the one expected");
            if (!problems.empty()) {
                std::fprintf(report, "storeVariable, %s, failure of allocation %ld:\n",
                             store.name, failAt);
                for (const std::string& text : problems)
                    std::fprintf(report, "  %s\n", text.c_str());
                return -1;
            }
            if (!failed)
                break;
            ++failures;
        }
    }
    return failures;
}

// The check of the whole program; standard error is the original one again after it,
// for LeakSanitizer's report at exit.
int check(std::FILE* report)
{
    const std::vector<std::string> lines = sessionLines();
    const Run normal = runSession(lines, 0, false);
    if (normal.end != tarsk::SessionEnd::endOfInput || !normal.errors.empty() ||
        !problems.empty()) {
        std::fprintf(report, "the normal run went wrong\n");
        for (const std::string& text : problems)
            std::fprintf(report, "  %s\n", text.c_str());
        return 1;
    }
    const long single = failEveryAllocation(lines, normal, false, report);
    const long persistent = single < 0 ? -1 : failEveryAllocation(lines, normal, true, report);
    const long stores = persistent < 0 ? -1 : failEveryStore(report);
    if (stores < 0)
        return 1;
    std::fprintf(report,
                 "%zu lines, %zu bytes of output: %ld runs each failing one allocation, %ld "
                 "runs failing every allocation from one on; storeVariable: %ld failures\n",
                 lines.size(), normal.output.size(), single, persistent, stores);
    return single > 0 && persistent > 0 && stores > 0 ? 0 : 1;
}

} // namespace

int main()
{
    // The runs' notices go to a file of their own; this program reports on the original.
    const int original = dup(STDERR_FILENO);
    std::FILE* report = fdopen(dup(STDERR_FILENO), "w");
    std::FILE* errors = std::tmpfile();
    if (original < 0 || report == nullptr || errors == nullptr ||
        dup2(fileno(errors), STDERR_FILENO) < 0)
        return 2;
    std::setvbuf(report, nullptr, _IONBF, 0);
    const int status = check(report);
    dup2(original, STDERR_FILENO);
    return status;
}
