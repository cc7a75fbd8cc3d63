#include "store/variableTable.h"

#include <utility>

namespace tarsk {

VariableTable variableTable;

const VariableEntry* findVariable(std::string_view name)
{
    const auto found = variableTable.find(name);
    return found == variableTable.end() ? nullptr : &found->second;
}

namespace {

StoredVariable& slotFor(std::string_view name)
{
    auto found = variableTable.lower_bound(name);
    if (found == variableTable.end() || compareNames(found->first, name) != 0)
        found = variableTable.emplace_hint(found, std::string(name), VariableEntry());
    return *found;
}

} // namespace

VariableEntry& variableFor(std::string_view name)
{
    return slotFor(name).second;
}

void storeVariable(std::string_view name, VariableEntry entry)
{
    StoredVariable& slot = slotFor(name);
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

} // namespace tarsk
