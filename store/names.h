// Names of variables and their one comparison.
//
// A name is compared byte by byte with the ASCII letters folded to lower case, so x and
// X are the same name. Every ordered collection of names in tarsk (the variable table,
// the references of a formula, the bounds of a listing) uses this order.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tarsk {

// Negative, zero or positive as a sorts before, with, or after b; the end of a name
// counts as byte 0, so a proper prefix sorts first.
int compareNames(std::string_view a, std::string_view b) noexcept;

// Strict weak order of names under compareNames; transparent, so a lookup by
// string_view builds no string.
struct NameOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        return compareNames(a, b) < 0;
    }
};

// Ordered set of names, holding the first letter-case form inserted of each name.
using NameSet = std::set<std::string, NameOrder>;

} // namespace tarsk
