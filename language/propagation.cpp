#include "language/propagation.h"

#include "language/evaluate.h"
#include "language/sessionState.h"
#include "table/readerSnapshot.h"

#include <string_view>

namespace tarsk {

namespace {

// What a refused pass prints after its message; the row has no column and no excerpt.
constexpr std::string_view afterRefusal = " \n";
static_assert(kindOf(DiagnosticId::passesRefused).text.ends_with(" 10 recursive calls") &&
                  propagationBudget == 10,
              "the notice names the budget");

// Marks, however the pass ends (done, refused, stopped or abandoned), the downstream of
// the readers it left out of date.
class LeftBehind {
public:
    LeftBehind(VariableTable& table, std::string_view name) noexcept
        : table_(table), changed_(table.slot(name))
    {
    }
    LeftBehind(const LeftBehind&) = delete;
    LeftBehind& operator=(const LeftBehind&) = delete;
    ~LeftBehind()
    {
        if (changed_ != nullptr)
            table_.markLeftBehind(*changed_);
    }

private:
    VariableTable& table_;
    const StoredVariable* changed_;
};

} // namespace

void propagateChange(std::string changedName, tarskParser* parser)
{
    SessionState& session = parser->session;
    const LeftBehind leftBehind(session.table, changedName);
    const int pass = session.propagationCount++;
    if (pass >= propagationBudget) {
        parser->err << kindOf(DiagnosticId::passesRefused).text << afterRefusal;
        // It stands at the start of the formula whose store made the pass.
        session.noteDiagnostic(parser->variable, 0, DiagnosticId::passesRefused, {});
        return;
    }
    const ReaderSnapshot readers(session.table, changedName);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (session.stopRequested())
            return;
        session.flushWhenDue();
        const char* formula = readers.prepare(i);
        evaluateLine(session, formula, parser->out, parser->err, &readers.nameAt(i));
    }
}

} // namespace tarsk
