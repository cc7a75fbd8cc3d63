#include "store/propagation.h"

#include "console/evaluate.h"
#include "store/variableTable.h"

#include <vector>

namespace tarsk {

int propagationCount = 0;

namespace {

// The formulas that read name, copied out in table order before any is evaluated, so
// that no traversal is under way while the nested assignments overwrite entries.
std::vector<std::string> collectReaders(const std::string& name)
{
    std::vector<std::string> formulas;
    for (const auto& [key, entry] : variableTable)
        for (const std::string& reference : entry.references)
            if (compareNames(reference, name) == 0)
                formulas.push_back(entry.formula);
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
