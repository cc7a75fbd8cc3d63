/*
 * Orders names without regard to ASCII letter case and keeps a set of them in a sorted array.
 * Lookup, insertion and removal start from the same binary search, so they depend on the array
 * staying sorted and free of repeated names.
 */
#include "store/names.h"

#include <algorithm>

namespace tarsk {

namespace {

// Only the ASCII letters fold; every other byte, 128 to 255 included, stays as it is.
unsigned foldLetter(unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

} // namespace

int compareNames(std::string_view a, std::string_view b) noexcept
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned x = foldLetter(static_cast<unsigned char>(a[i]));
        const unsigned y = foldLetter(static_cast<unsigned char>(b[i]));
        // Letters fold to lower case, so '_' (95) sorts before them: a_ precedes aB because 95 <
        // 98.
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

NameSet::NameSet(std::initializer_list<std::string> names)
{
    names_.reserve(names.size());
    // Inserting one by one sorts the names and drops repeats: {x, X} leaves x.
    for (const std::string& name : names)
        insert(name);
}

NameSet::const_iterator NameSet::lower_bound(std::string_view name) const noexcept
{
    return std::lower_bound(names_.begin(), names_.end(), name, NameOrder());
}

NameSet::const_iterator NameSet::find(std::string_view name) const noexcept
{
    const auto found = lower_bound(name);
    // The lower bound may be a later name, so equality is checked as well.
    return found != names_.end() && compareNames(*found, name) == 0 ? found : names_.end();
}

std::pair<NameSet::const_iterator, bool> NameSet::insert(std::string name)
{
    const auto position = lower_bound(name);
    if (position != names_.end() && compareNames(*position, name) == 0)
        return {position, false};
    return {names_.insert(position, std::move(name)), true};
}

NameSet::size_type NameSet::erase(std::string_view name)
{
    const auto found = find(name);
    if (found == names_.end())
        return 0;
    names_.erase(found);
    return 1;
}

} // namespace tarsk
