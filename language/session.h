// The engine's public face: a session of tarsk, its variables and the loop that both
// front ends run over lines of input, the banner first, a line over the limit reported
// and a line that ran out of memory abandoned.
//
// Sessions are values: each holds all of its state, and any number of them may live in
// one process side by side. A front end (or any program that embeds tarsk) includes
// this header and the few it names: the output streams (language/textOutput.h), lines
// of input (language/lineInput.h), the hook (language/frontEndHook.h), diagnostics
// (language/diagnostic.h), number text (language/numberFormat.h) and the completion of
// names (language/completion.h).
//
//     tarsk::Session session;
//     tarsk::StringOutput out;
//     session.run("x=2\ny=x*3\nx=4\n", out);    // out: ">> x= 2\n\n>> y= 6\n\n..."
//     session.find("y")->value();               // 12
#pragma once

#include "language/diagnostic.h"
#include "language/frontEndHook.h"
#include "language/lineInput.h"
#include "language/sessionState.h"
#include "language/textOutput.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

// How a session's run ended: at the end of input, or on a failed read or write. At the
// end of input after one or more lines were abandoned for want of memory: linesAbandoned.
enum class SessionEnd { endOfInput, readFailed, writeFailed, linesAbandoned };

// Where a run takes its lines from: fills the buffer as LineInput::next does.
using LineSource = std::function<LineInput::Result(LineBuffer&)>;

// One variable of a session as the session holds it, valid as long as the session lives
// (a session never removes a variable); what it tells is what the session holds now. A
// name that a formula read before any line assigned it is a variable too, with the
// value 0 and an empty formula.
class Variable {
public:
    // The name in the letter case in which it was first met.
    std::string_view name() const noexcept;
    double value() const noexcept;
    // The line that last assigned it, as it was typed; empty for none.
    std::string_view formula() const noexcept;
    // Whether its value was computed from a value that is stale or out of date, as a
    // pass of propagation that did not reach everything leaves it.
    bool isStale() const noexcept;
    // Calls visit with each name its formula reads, as the session keeps it.
    template <class Visit>
    void forEachReference(Visit visit) const
    {
        for (const std::string_view reference : slot_->second.references) {
            const StoredVariable* stored = table_->slot(reference);
            visit(stored != nullptr ? std::string_view(stored->first) : reference);
        }
    }
    // Calls visit with each variable whose formula reads it, in the order of names.
    template <class Visit>
    void forEachReader(Visit visit) const
    {
        for (const StoredVariable* reader : slot_->second.readers)
            visit(Variable(*table_, *reader));
    }

    // Whether this one comes before other in the order of names (letter case aside).
    bool before(const Variable& other) const noexcept;
    bool operator==(const Variable& other) const noexcept { return slot_ == other.slot_; }
    // Tells variables apart, for sorting them and removing repeats.
    const void* identity() const noexcept { return slot_; }

private:
    friend class Session;
    Variable(const VariableTable& table, const StoredVariable& slot) : table_(&table), slot_(&slot) {}

    const VariableTable* table_;
    const StoredVariable* slot_;
};

// What a front end that shows the variables learns of their changes as a run makes
// them: a variable that a run created, one that a store has just replaced, and one
// marked stale without being stored; each with the context given. Any may be null.
struct VariableWatcher {
    void (*entered)(void* context, Variable variable) noexcept = nullptr;
    void (*stored)(void* context, Variable variable) noexcept = nullptr;
    void (*marked)(void* context, Variable variable) noexcept = nullptr;
    void* context = nullptr;
};

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Makes hook the one the session asks from now on.
    void installHook(const FrontEndHook& hook) noexcept { state_.installHook(hook); }

    // The lowest address of the stack at which a bracket may still open, for a front end
    // whose stack limit allows less than the deepest evaluation; 0 for no bound.
    void setStackFloor(std::uintptr_t floor) noexcept { state_.stackFloor = floor; }

    // Writes the banner, then evaluates every line of input, each line's output followed
    // by an empty line, until input ends or reading or writing fails.
    SessionEnd run(LineInput& input, TextOutput& out);

    // The same over any source of lines, such as the line editor at a terminal.
    SessionEnd run(const LineSource& nextLine, TextOutput& out);

    // The lines of text, as the console runs them from a pipe but without the banner.
    SessionEnd run(std::string_view text, TextOutput& out);

    // Whether the runs from now on keep their diagnostics as values; off until asked.
    void collectDiagnostics(bool on) noexcept { state_.collectingDiagnostics = on; }

    // The diagnostics of the last run, in the order they were printed, when the session
    // collects them: each with its line in the run, counted from 1.
    const std::vector<Diagnostic>& diagnostics() const noexcept { return state_.diagnostics; }

    // False when memory ran out for keeping one of the last run's diagnostics, which
    // were all printed nonetheless.
    bool diagnosticsComplete() const noexcept { return !state_.diagnosticsLost; }

    // The number of variables.
    std::size_t variableCount() const noexcept { return state_.table.size(); }

    // The number of variables that are stale.
    std::size_t staleCount() const noexcept { return state_.table.staleCount(); }

    // The variable of that name in any letter case, if there is one.
    std::optional<Variable> find(std::string_view name) const;

    // The variable after variable in the order of names, if there is one.
    std::optional<Variable> after(const Variable& variable) const;

    // Calls visit with every variable in the order of names.
    template <class Visit>
    void forEachVariable(Visit visit) const
    {
        for (const StoredVariable& slot : state_.table)
            visit(Variable(state_.table, slot));
    }

    // Makes watcher the one told of changes from now on.
    void watch(const VariableWatcher& watcher) noexcept;

    // The names of the variables that begin with prefix in any letter case, in the
    // order of names; every name when prefix is empty.
    std::vector<std::string> namesBeginningWith(std::string_view prefix) const;

private:
    friend SessionState& stateOf(Session& session) noexcept;

    // Every line of nextLine, without the banner.
    SessionEnd runLines(const LineSource& nextLine, TextOutput& out);

    static void entered(void* session, const StoredVariable& slot) noexcept;
    static void stored(void* session, const StoredVariable& slot) noexcept;
    static void marked(void* session, const StoredVariable& slot) noexcept;

    SessionState state_;
    VariableWatcher watcher_;
};

} // namespace tarsk
