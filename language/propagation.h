// Re-evaluation of the stored formulas that read a changed variable.
//
// Every committed assignment makes one pass. A pass re-evaluates, depth first and in
// table order, the formulas whose references hold the changed name; each of those is an
// assignment and makes its own pass. Only the first ten passes of a typed line work.
#pragma once

#include "language/tarskParser.h"

#include <string>

namespace tarsk {

// The working passes allowed per typed line.
constexpr int propagationBudget = 10;

// One pass for the variable just stored, printing on the parser's out and err.
void propagateChange(std::string changedName, tarskParser* parser);

} // namespace tarsk
