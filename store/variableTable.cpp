#include "store/variableTable.h"

namespace tarsk {

VariableTable variableTable;

const VariableEntry* findVariable(std::string_view name)
{
    const auto found = variableTable.find(name);
    return found == variableTable.end() ? nullptr : &found->second;
}

VariableEntry& variableFor(std::string_view name)
{
    auto found = variableTable.lower_bound(name);
    if (found == variableTable.end() || compareNames(found->first, name) != 0)
        found = variableTable.emplace_hint(found, std::string(name), VariableEntry());
    return found->second;
}

void storeVariable(std::string_view name, const VariableEntry& entry)
{
    variableFor(name) = entry;
}

} // namespace tarsk
