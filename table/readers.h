// The index of readers: for every stored variable, the variables whose stored
// references hold its name.
//
// Propagation needs, for a changed name, the formulas that read it, in ascending
// NameOrder of the reading variables. Scanning every reference in the table would make
// each assignment cost time in proportion to the whole table; the index makes it cost
// time in proportion to the readers found. A variable's list lives in its own table slot,
// so it lasts exactly as long as the table does, and storeVariable keeps every list up
// to date whenever it replaces a variable's references.
//
// A list is an ordered tree, whose nodes come from the table's pool, so that adding or removing a reader costs a logarithm of the
// list's length whatever the order in which names arrive. Most variables have at most
// one reader (a link of a chain, a running total); that one is held in the slot itself,
// and the tree is made only for the second.
#pragma once

#include "table/names.h"
#include "table/nodePool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tarsk {

struct VariableEntry;
class VariableTable;

// One slot of the variable table: the key and its entry. Slots never move.
using StoredVariable = std::pair<const std::string, VariableEntry>;

// Slots in ascending NameOrder of their keys.
struct KeyOrder {
    bool operator()(const StoredVariable* a, const StoredVariable* b) const noexcept;
};

// The slots whose references hold one name, in ascending NameOrder of their keys, the
// order in which propagation evaluates them.
//
// One word holds the list: null for none, the one reader, or (its lowest bit set, which
// no slot's address has) the tree that owns the readers, so a variable's entry pays a
// single pointer for its readers.
class ReaderList {
    using Tree = std::set<const StoredVariable*, KeyOrder, PoolAllocator<const StoredVariable*>>;

public:
    // Visits the readers in order: either the one held in place or those of the tree.
    // Defined with the table entry, which an operation on a slot's pointer needs.
    class const_iterator {
    public:
        const StoredVariable* operator*() const noexcept;
        const_iterator& operator++() noexcept;
        bool operator==(const const_iterator& other) const noexcept;

    private:
        friend class ReaderList;
        const_iterator(const StoredVariable* only, bool inTree, Tree::const_iterator tree)
            : only_(only), inTree_(inTree), tree_(tree)
        {
        }

        // The one reader not visited yet, when the list holds no tree.
        const StoredVariable* only_;
        bool inTree_;
        Tree::const_iterator tree_;
    };

    ReaderList() noexcept = default;
    ReaderList(const ReaderList& other);
    ReaderList(ReaderList&& other) noexcept : word_(std::exchange(other.word_, 0)) {}
    ReaderList& operator=(const ReaderList& other);
    ReaderList& operator=(ReaderList&& other) noexcept;
    ~ReaderList();

    // Enters reader, which is not a member yet; the nodes of a tree come from pool.
    void add(const StoredVariable* reader, NodePool& pool);
    // Takes reader out; nothing happens when it is not a member.
    void remove(const StoredVariable* reader) noexcept;

    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;
    std::size_t size() const noexcept;

private:
    static constexpr std::uintptr_t treeBit = 1;

    Tree* tree() const noexcept
    {
        return (word_ & treeBit) != 0 ? reinterpret_cast<Tree*>(word_ & ~treeBit) : nullptr;
    }
    // The one reader, or null for none or a tree.
    const StoredVariable* only() const noexcept
    {
        return (word_ & treeBit) != 0 ? nullptr : reinterpret_cast<const StoredVariable*>(word_);
    }
    void holdOnly(const StoredVariable* reader) noexcept { word_ = reinterpret_cast<std::uintptr_t>(reader); }
    void holdTree(Tree* tree) noexcept { word_ = reinterpret_cast<std::uintptr_t>(tree) | treeBit; }

    std::uintptr_t word_ = 0;
};

// Enters reader in the list of every name that after holds and before does not,
// creating the default entry of a name that is not stored yet. When that fails, every
// list is as it was.
void linkAdded(VariableTable& table, const StoredVariable& reader, const NameSet& before,
               const NameSet& after);

// Takes reader out of the list of every name that before holds and after does not.
void unlinkRemoved(VariableTable& table, const StoredVariable& reader, const NameSet& before,
                   const NameSet& after) noexcept;

// The stored variables whose references hold name, in ascending NameOrder of their keys,
// or null when no variable of that name is stored; valid until the next storeVariable.
const ReaderList* readersOf(const VariableTable& table, std::string_view name);

} // namespace tarsk
