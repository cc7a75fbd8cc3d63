// The parser of the tarsk formula language.
//
// tarsk recognises and evaluates a line in one pass of recursive descent with
// backtracking: no tokens, no syntax tree. Every grammar rule is a free function taking
// the cursor (a reference to a pointer into the NUL-terminated text) and the parser of
// that text; it returns true when it matched, leaving the cursor after what it consumed
// and any number in `value`, and false with the cursor back where it was. A fatal
// problem records where it stands and which it is (language/diagnostic.h) and throws
// tarskParserException, caught once per text, where the diagnostic is reported.
// One tarskParser lives for one evaluation of one text; nested evaluations of stored
// formulas each get their own. Through it the rules reach the state of their session.
#pragma once

#include "language/diagnostic.h"
#include "language/textOutput.h"
#include "table/names.h"

#include <exception>
#include <string>
#include <string_view>

namespace tarsk {

struct SessionState;

// The position of a rule in its text; rules advance it past what they consume.
using Cursor = const char*&;

class tarskParser {
public:
    // Thrown by fail, after it recorded its diagnostic in the parser; carries nothing.
    struct tarskParserException : std::exception {
        ~tarskParserException() override = default;
    };

    SessionState& session;
    TextOutput& out;
    TextOutput& err;
    double value = 0.0;
    std::string target;
    NameSet references;
    std::string listRange[2];
    const char* const lineStart;
    // The variable whose stored formula the text is; null for the typed line.
    const std::string* variable = nullptr;
    // Where fail stood and which diagnostic it recorded.
    const char* failedAt = nullptr;
    DiagnosticId failure = DiagnosticId::endOfInputExpected;

    // The text starts at the cursor's current position; the cursor does not move.
    tarskParser(SessionState& session, const char* cursor, TextOutput& out, TextOutput& err)
        : session(session), out(out), err(err), lineStart(cursor)
    {
    }
    tarskParser(const tarskParser&) = delete;
    tarskParser& operator=(const tarskParser&) = delete;

    // Writes one diagnostic line on err: the position's column in spaces, up to three
    // characters from the position, ".. ", the subject and the message of id.
    void printDiagnostic(const char* position, DiagnosticId id, std::string_view subject = {});

    // Prints the diagnostic and gives it to the session (language/sessionState.h). Off
    // the paths of lines that evaluate without one.
    [[gnu::cold]] void report(const char* position, DiagnosticId id, std::string_view subject = {});

    // Reports the warning and returns true; the caller goes on with a substitute.
    bool warn(const char* position, DiagnosticId id, std::string_view subject = {});

    // Records the error and throws tarskParserException; never returns. evaluateLine
    // reports it.
    [[noreturn]] bool fail(const char* position, DiagnosticId id);

    // Replaces a NaN by 0 and an infinity by the largest finite double of its sign,
    // warning at the position; true when the value was replaced.
    bool checkResult(const char* position, double& value);
};

} // namespace tarsk
