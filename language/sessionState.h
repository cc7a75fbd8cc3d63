// The state of one session: everything that lasts from one line to the next.
//
// The grammar rules reach it through the parser of the text they evaluate
// (language/tarskParser.h); nothing of a session lives anywhere else, so sessions in one
// process are independent of one another. Front ends hold it inside a Session
// (language/session.h).
#pragma once

#include "language/diagnostic.h"
#include "language/frontEndHook.h"
#include "language/lineInput.h"
#include "table/variableTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

struct SessionState {
    SessionState() = default;
    SessionState(const SessionState&) = delete;
    SessionState& operator=(const SessionState&) = delete;

    VariableTable table;
    // Passes of propagation made since the current typed line began, refused ones
    // included (language/propagation.h).
    int propagationCount = 0;
    // The lowest address at which a bracket may still open; 0 for no bound
    // (language/nesting.h).
    std::uintptr_t stackFloor = 0;
    // The front end's hook, which the table's long stretches of work ask too.
    FrontEndHook hook;
    // The line being evaluated, as the session loop reads it, and its number in the
    // run, counted from 1.
    LineBuffer line;
    std::size_t lineNumber = 0;
    // Whether the diagnostics of a run are kept as values, those kept, and whether one
    // could not be kept for want of memory.
    bool collectingDiagnostics = false;
    std::vector<Diagnostic> diagnostics;
    bool diagnosticsLost = false;

    void installHook(const FrontEndHook& next) noexcept
    {
        hook = next;
        table.reportProgressTo({next.flushWhenDue, next.context});
    }

    // Whether the front end asks to stop the current line.
    bool stopRequested() const noexcept
    {
        return hook.stopRequested != nullptr && hook.stopRequested(hook.context);
    }

    // Lets the front end write out waiting output.
    void flushWhenDue() const
    {
        if (hook.flushWhenDue != nullptr)
            hook.flushWhenDue(hook.context);
    }

    // Keeps a diagnostic of the current line as a value, when the session collects them.
    // Never fails: one that finds no memory is noted as lost.
    void noteDiagnostic(const std::string* variable, std::size_t column, DiagnosticId id,
                        std::string_view subject) noexcept
    {
        if (collectingDiagnostics)
            keepDiagnostic(variable, column, id, subject);
    }
    void keepDiagnostic(const std::string* variable, std::size_t column, DiagnosticId id,
                        std::string_view subject) noexcept;

    // Tells the front end that the session abandoned the line under way.
    void lineAbandoned() const noexcept
    {
        if (hook.lineAbandoned != nullptr)
            hook.lineAbandoned(hook.context);
    }
};

class Session;

// The state inside a session, for the engine's own code and its tests.
SessionState& stateOf(Session& session) noexcept;

} // namespace tarsk
