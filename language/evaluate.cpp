#include "language/evaluate.h"

#include "language/sessionState.h"
#include "language/statement.h"
#include "language/tarskParser.h"

#include <new>

namespace tarsk {

bool evaluateInputLine(SessionState& session, const char* line, TextOutput& out, TextOutput& err)
{
    session.propagationCount = 0;
    bool evaluated = true;
    try {
        evaluateLine(session, line, out, err);
    } catch (const std::bad_alloc&) {
        // Propagation passes of every depth end here together: the whole line is
        // abandoned, not only the formula that was being evaluated.
        evaluated = false;
    }
    session.propagationCount = 0;
    return evaluated;
}

void evaluateLine(SessionState& session, const char* line, TextOutput& out, TextOutput& err,
                  const std::string* variable)
{
    const char* cursor = line;
    tarskParser parser(session, cursor, out, err);
    parser.variable = variable;
    out.precision(16);
    try {
        parseStatement(cursor, &parser);
    } catch (const tarskParser::tarskParserException&) {
        // The evaluation of this text ends here, with the diagnostic that fail recorded.
        parser.report(parser.failedAt, parser.failure);
    }
}

} // namespace tarsk
