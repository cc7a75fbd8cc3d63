// The formulas that a pass evaluates again, taken before any of them is evaluated.
//
// A pass evaluates the readers of a changed name in table order, and the nested
// assignments overwrite the very entries the pass comes from, so it works on a snapshot:
// each reader's slot and a share of its stored text, which never changes, so that the
// snapshot copies no text. In a large table the readers' slots and texts lie far apart
// in memory, and each of them would cost a wait for memory when it is reached; the
// snapshot asks for them a few places ahead instead, while the formulas before them are
// copied or evaluated.
#pragma once

#include "table/formulaText.h"
#include "table/readers.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

class ReaderSnapshot {
public:
    // The readers of name in table, in ascending NameOrder of their keys.
    ReaderSnapshot(VariableTable& table, std::string_view name);

    std::size_t size() const noexcept { return readers_.size(); }

    // The text of the formula at position i, about to be evaluated: its slot is made the
    // table's expected slot, and the memory of the formulas a few places on is asked for.
    const char* prepare(std::size_t i) const noexcept;

    // The name of the variable at position i, as the table keeps it.
    const std::string& nameAt(std::size_t i) const noexcept;

private:
    struct Reader {
        const StoredVariable* slot;
        FormulaText formula;
    };

    VariableTable& table_;
    std::vector<Reader> readers_;
};

} // namespace tarsk
