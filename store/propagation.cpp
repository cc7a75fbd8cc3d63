#include "store/propagation.h"

#include "console/evaluate.h"
#include "console/interruption.h"
#include "store/readers.h"
#include "store/variableTable.h"

#include <string_view>
#include <vector>

namespace tarsk {

int propagationCount = 0;

namespace {

// What a refused pass prints; one constant, as it may be printed for most of a long
// pass, and one that allocates nothing before the program starts, when an allocation
// that fails could not even be reported.
constexpr std::string_view refusal = "stopped: more than 10 recursive calls \n";
static_assert(propagationBudget == 10, "the notice names the budget");

// The formulas that read name, in table order, taken before any is evaluated: the
// nested assignments overwrite the entries they come from. Each is a share of the
// stored text, which never changes, so the snapshot copies no text.
std::vector<FormulaText> collectReaders(const std::string& name)
{
    const ReaderList& readers = readersOf(name);
    std::vector<FormulaText> formulas;
    formulas.reserve(readers.size());
    for (const StoredVariable* reader : readers)
        formulas.push_back(reader->second.formula);
    return formulas;
}

} // namespace

void propagateChange(std::string changedName, tarskParser* parser)
{
    const int pass = propagationCount++;
    if (pass >= propagationBudget) {
        parser->err << refusal;
        return;
    }
    const std::vector<FormulaText> formulas = collectReaders(changedName);
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        if (interruptRequested != 0)
            return;
        evaluateLine(formulas[i].c_str(), parser->out, parser->err);
    }
}

} // namespace tarsk
