// A session of tarsk: its variables and the loop that both front ends run over lines of
// input, the banner first, a line over the limit reported and a line that ran out of
// memory abandoned. Sessions are values: each holds all of its state, and any number
// of them may live in one process side by side.
#pragma once

#include "language/diagnostic.h"
#include "language/frontEndHook.h"
#include "language/lineInput.h"
#include "language/sessionState.h"
#include "language/textOutput.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

// How a session's run ended: at the end of input, or on a failed read or write. At the
// end of input after one or more lines were abandoned for want of memory: linesAbandoned.
enum class SessionEnd { endOfInput, readFailed, writeFailed, linesAbandoned };

// Where a run takes its lines from: fills the buffer as LineInput::next does.
using LineSource = std::function<LineInput::Result(LineBuffer&)>;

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

    // Whether the runs from now on keep their diagnostics as values; off until asked.
    void collectDiagnostics(bool on) noexcept { state_.collectingDiagnostics = on; }

    // The diagnostics of the last run, in the order they were printed, when the session
    // collects them: each with its line in the run, counted from 1.
    const std::vector<Diagnostic>& diagnostics() const noexcept { return state_.diagnostics; }

    // False when memory ran out for keeping one of the last run's diagnostics, which
    // were all printed nonetheless.
    bool diagnosticsComplete() const noexcept { return !state_.diagnosticsLost; }

    // The names of the session's variables that begin with prefix in any letter case, in
    // the table's order; every name when prefix is empty.
    std::vector<std::string> namesBeginningWith(std::string_view prefix) const;

    SessionState& state() noexcept { return state_; }

private:
    SessionState state_;
};

} // namespace tarsk
