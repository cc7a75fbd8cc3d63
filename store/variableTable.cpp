#include "store/variableTable.h"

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
    // A formula evaluated again mostly reads what it read before; then the index stands.
    const bool sameReferences = slot.second.references == entry.references;
    if (!sameReferences)
        unlinkReferences(slot);
    slot.second = std::move(entry);
    if (!sameReferences)
        linkReferences(slot);
}

} // namespace tarsk
