#include "language/session.h"

#include "language/evaluate.h"
#include "language/tarskParser.h"
#include "table/nameCompletion.h"

#include <cstdio>

namespace tarsk {

namespace {

constexpr std::string_view banner =
    "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n"
    "print statement !, or just expression e.g. 3*(5+x)\n"
    "\n";

// The line that ends the output of a line the front end stopped.
constexpr std::string_view interruptNotice = "interrupted\n";

// A line over the limit is not evaluated; its diagnostic stands at its first character.
void reportLongLine(SessionState& session, const char* line, TextOutput& out)
{
    tarskParser parser(session, line, out, out);
    parser.report(line, DiagnosticId::lineTooLong);
}

// What the abandoned line wrote goes out before the notice. Nothing here allocates.
void reportAbandonedLine(const SessionState& session, TextOutput& out)
{
    out.flush();
    session.lineAbandoned();
    std::fputs("tarsk: out of memory: the line was abandoned\n", stderr);
}

} // namespace

SessionEnd Session::run(LineInput& input, TextOutput& out)
{
    return run([&input](LineBuffer& line) { return input.next(line); }, out);
}

SessionEnd Session::run(const LineSource& nextLine, TextOutput& out)
{
    out << banner;
    return runLines(nextLine, out);
}

SessionEnd Session::run(std::string_view text, TextOutput& out)
{
    LineInput input(text);
    return runLines([&input](LineBuffer& line) { return input.next(line); }, out);
}

SessionEnd Session::runLines(const LineSource& nextLine, TextOutput& out)
{
    LineBuffer& line = state_.line;
    state_.lineNumber = 0;
    state_.diagnostics.clear();
    state_.diagnosticsLost = false;
    bool abandoned = false;
    for (;;) {
        const LineInput::Result read = nextLine(line);
        ++state_.lineNumber;
        if (read == LineInput::Result::end)
            break;
        if (read == LineInput::Result::error)
            return SessionEnd::readFailed;
        if (read == LineInput::Result::tooLong)
            reportLongLine(state_, line, out);
        else if (!evaluateInputLine(state_, line, out, out)) {
            abandoned = true;
            reportAbandonedLine(state_, out);
        }
        if (state_.stopRequested())
            out << interruptNotice;
        out << '\n';
        state_.flushWhenDue();
        if (!out)
            return SessionEnd::writeFailed;
    }
    out.flush();
    if (!out)
        return SessionEnd::writeFailed;
    return abandoned ? SessionEnd::linesAbandoned : SessionEnd::endOfInput;
}

std::vector<std::string> Session::namesBeginningWith(std::string_view prefix) const
{
    return tarsk::namesBeginningWith(state_.table, prefix);
}

std::optional<Variable> Session::find(std::string_view name) const
{
    const StoredVariable* slot = state_.table.slot(name);
    if (slot == nullptr)
        return std::nullopt;
    return Variable(state_.table, *slot);
}

std::optional<Variable> Session::after(const Variable& variable) const
{
    auto next = state_.table.find(variable.name());
    if (next != state_.table.end())
        ++next;
    if (next == state_.table.end())
        return std::nullopt;
    return Variable(state_.table, *next);
}

void Session::watch(const VariableWatcher& watcher) noexcept
{
    watcher_ = watcher;
    state_.table.watch({entered, stored, marked, this});
}

void Session::entered(void* session, const StoredVariable& slot) noexcept
{
    const Session& self = *static_cast<Session*>(session);
    if (self.watcher_.entered != nullptr)
        self.watcher_.entered(self.watcher_.context, Variable(self.state_.table, slot));
}

void Session::stored(void* session, const StoredVariable& slot) noexcept
{
    const Session& self = *static_cast<Session*>(session);
    if (self.watcher_.stored != nullptr)
        self.watcher_.stored(self.watcher_.context, Variable(self.state_.table, slot));
}

void Session::marked(void* session, const StoredVariable& slot) noexcept
{
    const Session& self = *static_cast<Session*>(session);
    if (self.watcher_.marked != nullptr)
        self.watcher_.marked(self.watcher_.context, Variable(self.state_.table, slot));
}

SessionState& stateOf(Session& session) noexcept
{
    return session.state_;
}

std::string_view Variable::name() const noexcept
{
    return slot_->first;
}

double Variable::value() const noexcept
{
    return slot_->second.value;
}

std::string_view Variable::formula() const noexcept
{
    return slot_->second.formula.view();
}

bool Variable::isStale() const noexcept
{
    return tarsk::isStale(slot_->second);
}

bool Variable::before(const Variable& other) const noexcept
{
    return compareNames(slot_->first, other.slot_->first) < 0;
}

} // namespace tarsk
