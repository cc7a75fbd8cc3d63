#include "language/propagation.h"

#include "language/evaluate.h"
#include "language/sessionState.h"
#include "table/readerSnapshot.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarsk {

namespace {

constexpr std::string_view refusalText = kindOf(DiagnosticId::passesRefused).text;
static_assert(refusalText.ends_with(" 10 recursive calls") && propagationBudget == 10,
              "the notice names the budget");

// The row a refused pass prints: the message, a blank and a line feed, without a column
// or an excerpt. Made once, as the row may be printed for most of a long pass, where one
// write of a known size is a few moves; and one that allocates nothing before the
// program starts, when an allocation that fails could not even be reported.
constexpr auto refusalRow = [] {
    std::array<char, refusalText.size() + 2> row{};
    std::copy(refusalText.begin(), refusalText.end(), row.begin());
    row[refusalText.size()] = ' ';
    row[refusalText.size() + 1] = '\n';
    return row;
}();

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
        parser->err.write(refusalRow.data(), refusalRow.size());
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
