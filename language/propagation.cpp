#include "language/propagation.h"

#include "language/evaluate.h"
#include "language/sessionState.h"
#include "table/readerSnapshot.h"

#include <string_view>

namespace tarsk {

namespace {

// What a refused pass prints; one constant, as it may be printed for most of a long
// pass, and one that allocates nothing before the program starts, when an allocation
// that fails could not even be reported.
constexpr std::string_view refusal = "stopped: more than 10 recursive calls \n";
static_assert(propagationBudget == 10, "the notice names the budget");

} // namespace

void propagateChange(std::string changedName, tarskParser* parser)
{
    SessionState& session = parser->session;
    const int pass = session.propagationCount++;
    if (pass >= propagationBudget) {
        parser->err << refusal;
        return;
    }
    const ReaderSnapshot readers(session.table, changedName);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (session.stopRequested())
            return;
        session.flushWhenDue();
        evaluateLine(session, readers.prepare(i), parser->out, parser->err);
    }
}

} // namespace tarsk
