/*
 * Collects the stored names that begin with a prefix by walking the ordered table from the
 * prefix's lower bound.
 */
#include "table/nameCompletion.h"

#include "table/names.h"
#include "table/variableTable.h"

namespace tarsk {

std::vector<std::string> namesBeginningWith(std::string_view prefix)
{
    std::vector<std::string> names;
    for (auto entry = variableTable.lower_bound(prefix); entry != variableTable.end(); ++entry) {
        const std::string_view key = entry->first;
        // For prefix ab, Abc and abd are taken and ac ends the walk.
        if (key.size() < prefix.size() || compareNames(key.substr(0, prefix.size()), prefix) != 0)
            break;
        names.push_back(entry->first);
    }
    return names;
}

} // namespace tarsk
