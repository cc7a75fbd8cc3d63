#include "store/propagation.h"

#include "console/evaluate.h"
#include "console/interruption.h"
#include "store/readers.h"
#include "store/variableTable.h"

#include <vector>

namespace tarsk {

int propagationCount = 0;

namespace {

// What a refused pass prints; built once, as it may be printed for most of a long pass.
const std::string refusal =
    "stopped: more than " + std::to_string(propagationBudget) + " recursive calls \n";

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
        parser->err << refusal;
        return;
    }
    const std::vector<std::string> formulas = collectReaders(changedName);
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        if (interruptRequested != 0)
            return;
        evaluateLine(formulas[i].c_str(), parser->out, parser->err);
    }
}

} // namespace tarsk
