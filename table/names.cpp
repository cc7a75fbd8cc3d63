/*
 * Builds and searches a sorted array of names in which letter case does not tell two names apart.
 */
#include "table/names.h"

#include <algorithm>

namespace tarsk {

NameSet::NameSet(std::initializer_list<std::string> names)
{
    names_.reserve(names.size());
    for (const std::string& name : names)
        insert(name);
}

NameSet::const_iterator NameSet::lowerBound(std::string_view name) const noexcept
{
    return std::lower_bound(names_.begin(), names_.end(), name, NameOrder());
}

NameSet::const_iterator NameSet::find(std::string_view name) const noexcept
{
    const auto found = lowerBound(name);
    return found != names_.end() && compareNames(*found, name) == 0 ? found : names_.end();
}

std::pair<NameSet::const_iterator, bool> NameSet::insert(std::string_view name)
{
    // The position serves twice: as the only place where an equal name could stand, and as the
    // place where a new one keeps the order.
    const auto position = lowerBound(name);
    if (position != names_.end() && compareNames(*position, name) == 0)
        return {position, false};
    return {names_.emplace(position, name), true};
}

} // namespace tarsk
