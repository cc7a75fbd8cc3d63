// Completing a name being typed: where it begins, and what the candidates share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

// Where the name that ends text begins: the earliest position from which a whole name
// reaches the end of text; the end itself when none does.
std::size_t nameStart(std::string_view text);

// The longest beginning of the first name that every name begins with, in any letter
// case; empty for no names.
std::string_view commonNamePrefix(const std::vector<std::string>& names);

} // namespace tarsk
