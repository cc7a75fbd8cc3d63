#include "table/nameCompletion.h"

#include "table/names.h"
#include "table/variableTable.h"

namespace tarsk {

std::vector<std::string> namesBeginningWith(const VariableTable& table, std::string_view prefix)
{
    std::vector<std::string> names;
    for (auto entry = table.lower_bound(prefix); entry != table.end(); ++entry) {
        const std::string_view key = entry->first;
        if (key.size() < prefix.size() || compareNames(key.substr(0, prefix.size()), prefix) != 0)
            break;
        names.push_back(entry->first);
    }
    return names;
}

} // namespace tarsk
