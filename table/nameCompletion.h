// Candidates for completing a variable name that is being typed.
//
// The line editor asks for the stored names that begin with the typed part of a word.
// The prefix ignores letter case as names do, and the table's order keeps all such
// names next to each other, so one lower_bound finds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

class VariableTable;

// The keys of table that begin with prefix in any letter case, in table order; every key
// when prefix is empty.
std::vector<std::string> namesBeginningWith(const VariableTable& table, std::string_view prefix);

} // namespace tarsk
