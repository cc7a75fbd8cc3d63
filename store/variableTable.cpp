#include "store/variableTable.h"

#include <stdexcept>
#include <utility>

namespace tarsk {

VariableTable variableTable;

const VariableEntry& VariableTable::at(std::string_view name) const
{
    const StoredVariable* found = index_.find(name);
    if (found == nullptr)
        throw std::out_of_range("no variable of that name");
    return found->second;
}

StoredVariable& VariableTable::slotFor(std::string_view name)
{
    if (StoredVariable* found = slot(name))
        return *found;
    // Everything that can fail comes before the slot is entered in the index.
    index_.reserveOne();
    StoredVariable& inserted = *slots_.emplace(std::string(name), VariableEntry()).first;
    index_.insert(&inserted);
    return inserted;
}

void VariableTable::clear() noexcept
{
    expected_ = nullptr;
    index_.clear();
    slots_.clear();
}

const VariableEntry* findVariable(std::string_view name)
{
    const StoredVariable* found = variableTable.slot(name);
    return found == nullptr ? nullptr : &found->second;
}

VariableEntry& variableFor(std::string_view name)
{
    return variableTable.slotFor(name).second;
}

void storeVariable(std::string_view name, VariableEntry entry)
{
    StoredVariable& slot = variableTable.slotFor(name);
    VariableEntry& stored = slot.second;
    // A formula evaluated again mostly reads what it read before; then the index stands.
    const bool sameReferences = stored.references == entry.references;
    if (!sameReferences)
        unlinkReferences(slot);
    // Field by field: the slot's own list of readers stays as it is.
    stored.formula = std::move(entry.formula);
    stored.value = entry.value;
    stored.references = std::move(entry.references);
    if (!sameReferences)
        linkReferences(slot);
}

FormulaText formulaFor(std::string_view name, const char* text)
{
    const VariableEntry* stored = findVariable(name);
    if (stored != nullptr && stored->formula.c_str() == text)
        return stored->formula;
    return FormulaText(text);
}

} // namespace tarsk
