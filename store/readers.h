// The index of readers: for every stored variable, the variables whose stored
// references hold its name.
//
// Propagation needs, for a changed name, the formulas that read it, in ascending
// NameOrder of the reading variables. Scanning every reference in the table would make
// each assignment cost time in proportion to the whole table; the index makes it cost
// time in proportion to the readers found. A variable's list lives in its own table slot,
// so it lasts exactly as long as the table does, and storeVariable keeps every list up
// to date whenever it replaces a variable's references.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarsk {

struct VariableEntry;

// One slot of the variable table: the key and its entry. Slots never move.
using StoredVariable = std::pair<const std::string, VariableEntry>;

// The slots whose references hold one name, kept in ascending NameOrder of their keys,
// the order in which propagation evaluates them.
class ReaderList {
public:
    void add(const StoredVariable* reader);
    void remove(const StoredVariable* reader);
    const std::vector<const StoredVariable*>& readers() const noexcept { return readers_; }

private:
    std::vector<const StoredVariable*> readers_;
};

// Enters reader in the list of every name its references hold, creating the default
// entry of a name that is not stored yet.
void linkReferences(const StoredVariable& reader);

// Takes reader out of the list of every name its references hold.
void unlinkReferences(const StoredVariable& reader);

// The stored variables whose references hold name, in ascending NameOrder of their keys;
// valid until the next storeVariable.
const std::vector<const StoredVariable*>& readersOf(std::string_view name);

} // namespace tarsk
