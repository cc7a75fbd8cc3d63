#include "store/propagation.h"

#include "console/evaluate.h"
#include "console/interruption.h"
#include "store/readerSnapshot.h"

namespace tarsk {

int propagationCount = 0;

namespace {

// What a refused pass prints; built once, as it may be printed for most of a long pass.
const std::string refusal =
    "stopped: more than " + std::to_string(propagationBudget) + " recursive calls \n";

} // namespace

void propagateChange(std::string changedName, tarskParser* parser)
{
    const int pass = propagationCount++;
    if (pass >= propagationBudget) {
        parser->err << refusal;
        return;
    }
    const ReaderSnapshot readers(changedName);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (interruptRequested != 0)
            return;
        evaluateLine(readers.prepare(i), parser->out, parser->err);
    }
}

} // namespace tarsk
