#include "store/propagation.h"

#include "console/evaluate.h"
#include "store/readers.h"
#include "store/variableTable.h"

#include <vector>

namespace tarsk {

int propagationCount = 0;

namespace {

// The formulas that read name, in table order, copied out before any is evaluated:
// the nested assignments overwrite the entries they come from.
std::vector<std::string> collectReaders(const std::string& name)
{
    std::vector<std::string> formulas;
    for (const StoredVariable* reader : readersOf(name))
        formulas.push_back(reader->second.formula);
    return formulas;
}

} // namespace

void propagateChange(std::string changedName, tarskParser* parser)
{
    const int pass = propagationCount++;
    if (pass >= propagationBudget) {
        parser->err << "stopped: more than " << propagationBudget << " recursive calls \n";
        return;
    }
    const std::vector<std::string> formulas = collectReaders(changedName);
    for (std::size_t i = 0; i < formulas.size(); ++i)
        evaluateLine(formulas[i].c_str(), parser->out, parser->err);
}

} // namespace tarsk
