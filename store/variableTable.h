// The variable table: the one state that lasts from one input line to the next.
//
// A global ordered map from name to VariableEntry under NameOrder. Entries are created
// or overwritten, never removed, and a key keeps the letter case in which its variable
// was first created. Each slot also holds the index of the variables that read it
// (store/readers.h), which only storeVariable changes.
#pragma once

#include "store/names.h"
#include "store/readers.h"

#include <map>
#include <string>
#include <string_view>

namespace tarsk {

// A stored variable: the line that last assigned it, its value and the names that line
// read. The default entry (empty formula, 0, no references) stands for a variable that
// only a reference created. `readers` belongs to the slot: storeVariable replaces the
// other three and leaves it.
struct VariableEntry {
    std::string formula;
    double value;
    NameSet references;
    ReaderList readers;

    VariableEntry(std::string formula = {}, double value = 0.0, NameSet references = {})
        : formula(std::move(formula)), value(value), references(std::move(references))
    {
    }
};

using VariableTable = std::map<std::string, VariableEntry, NameOrder>;

// Every stored variable, in ascending NameOrder.
extern VariableTable variableTable;

// The entry stored under the same name, or null; creates nothing.
const VariableEntry* findVariable(std::string_view name);

// The entry stored under the same name, after inserting the default entry under the
// name as written when there was none.
VariableEntry& variableFor(std::string_view name);

// Inserts the entry under the name as written, or overwrites formula, value and
// references of the entry already stored under the same name, keeping its key. Every
// name the references hold gets the default entry when it is not stored yet (a formula
// that was evaluated has created them already), so that it can list its readers.
void storeVariable(std::string_view name, VariableEntry entry);

} // namespace tarsk
