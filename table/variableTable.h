// The variable table: the state of a session that lasts from one input line to the next.
//
// An ordered map from name to VariableEntry under NameOrder, which listing, completion
// and traversals walk, and beside it a hash index from the name in any letter case to
// its slot, which serves every lookup on the paths that evaluate formulas in expected
// constant time. Slots of the map never move, so the index holds their positions; they
// and the nodes of the lists of readers come from pools of the table (table/nodePool.h).
// Entries are created or overwritten, never removed, and a key keeps the letter case in
// which its variable was first created. Each slot also holds the index of the variables
// that read it (table/readers.h), which only storeVariable changes.
//
// Every store is numbered: an entry keeps the number of the store that last evaluated
// it, so a variable is out of date when a name its formula reads was stored after it, as
// a pass of propagation that did not reach it leaves it. A value is stale when it was
// computed from a value that is stale or out of date: each entry carries that mark, set
// when it is stored from what its formula read, and set on the whole downstream of what
// a pass left out of date.
#pragma once

#include "table/formulaText.h"
#include "table/nameIndex.h"
#include "table/names.h"
#include "table/nodePool.h"
#include "table/progress.h"
#include "table/readers.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

// A stored variable: the line that last assigned it, its value and the names that line
// read. The default entry (empty formula, 0, no references) stands for a variable that
// only a reference created. `readers` belongs to the slot, and `stored` (the number of
// the store that set the other three, 0 for the default entry) and `stale` are the
// table's: storeVariable replaces formula, value and references, numbers the store and
// marks the entry stale when a name it read is.
struct VariableEntry {
    FormulaText formula;
    double value;
    NameSet references;
    ReaderList readers;
    // One word for both keeps a slot within 128 bytes.
    std::uint64_t stored : 63 = 0;
    std::uint64_t stale : 1 = 0;

    VariableEntry(FormulaText formula = {}, double value = 0.0, NameSet references = {})
        : formula(std::move(formula)), value(value), references(std::move(references))
    {
    }
};

// What a front end that shows the table learns of its changes: a slot that entered the
// table (a default entry), a slot that storeVariable has just replaced, and one marked
// stale without being stored, each with the context it was given. Any may be null; the
// console follows nothing.
struct TableWatcher {
    void (*entered)(void* context, const StoredVariable& slot) noexcept = nullptr;
    void (*stored)(void* context, const StoredVariable& slot) noexcept = nullptr;
    void (*marked)(void* context, const StoredVariable& slot) noexcept = nullptr;
    void* context = nullptr;
};

class VariableTable {
    using Slots = std::map<std::string, VariableEntry, NameOrder, PoolAllocator<StoredVariable>>;

public:
    using const_iterator = Slots::const_iterator;

    VariableTable() = default;
    // Slots are linked to one another and to the index: a table stays where it is.
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    // Traversal in ascending NameOrder; entries change only through storeVariable.
    const_iterator begin() const noexcept { return slots_.begin(); }
    const_iterator end() const noexcept { return slots_.end(); }
    std::size_t size() const noexcept { return slots_.size(); }
    bool empty() const noexcept { return slots_.empty(); }

    // The first slot whose key is not before name, and the first whose key is after it.
    const_iterator lower_bound(std::string_view name) const { return slots_.lower_bound(name); }
    const_iterator upper_bound(std::string_view name) const { return slots_.upper_bound(name); }

    // The position of the slot of the same name, or end(); a walk down the map, unlike
    // slot.
    const_iterator find(std::string_view name) const { return slots_.find(name); }

    // The entry of the same name; throws std::out_of_range when there is none.
    const VariableEntry& at(std::string_view name) const;

    // The slot of the same name, or null; expected constant time. The expected slot is
    // compared first, which spares the index its cache misses in a large table.
    StoredVariable* slot(std::string_view name) noexcept
    {
        if (expected_ != nullptr && sameName(expected_->first, name))
            return expected_;
        return index_.find(name);
    }
    const StoredVariable* slot(std::string_view name) const noexcept
    {
        return const_cast<VariableTable*>(this)->slot(name);
    }

    // Asks for the memory where a lookup of name will begin, unless name is the expected
    // slot's: in a large table the index's cell for a new name is a cache miss, which
    // then overlaps with the work before the lookup.
    void prefetch(std::string_view name) const noexcept
    {
        if (expected_ == nullptr || !sameName(expected_->first, name))
            index_.prefetch(name);
    }

    // Makes slot, which is in the table, the expected slot: a pass calls it before it
    // evaluates a formula again, whose target is then looked up three times.
    void expect(const StoredVariable& slot) noexcept
    {
        // The table's own slot, which the lists of readers hold as const.
        expected_ = const_cast<StoredVariable*>(&slot);
    }

    // The slot of the same name, after inserting the default entry under the name as
    // written when there was none. When that fails, the table is as it was.
    StoredVariable& slotFor(std::string_view name);

    // A new default entry under name, of which no slot holds the same name yet. Lookups
    // find it only after enter; withdraw takes it out again. Up to enteringFirst other
    // slots may enter the table in between (the index makes room for them too), none of
    // them under the same name. When this fails, the table is as it was.
    StoredVariable& stage(std::string_view name, std::size_t enteringFirst);
    void enter(StoredVariable& staged) noexcept;
    void withdraw(StoredVariable& staged) noexcept;

    // The number of the latest store, 0 before the first.
    std::uint64_t lastStore() const noexcept { return stores_; }
    // Numbers the store of slot as the latest one, and tells the watcher.
    void numberStore(StoredVariable& slot) noexcept
    {
        slot.second.stored = ++stores_;
        if (watcher_.stored != nullptr)
            watcher_.stored(watcher_.context, slot);
    }

    // Marks stale every reader of changed that was stored before it, and every variable
    // downstream of those, through the lists of readers; returns how many it marked.
    std::size_t markLeftBehind(const StoredVariable& changed) noexcept;

    // Sets or clears the stale mark of slot, which is in the table.
    void setStale(StoredVariable& slot, bool stale) noexcept
    {
        staleCount_ += stale ? !slot.second.stale : 0;
        staleCount_ -= !stale ? slot.second.stale : 0;
        slot.second.stale = stale;
    }
    // The number of slots marked stale.
    std::size_t staleCount() const noexcept { return staleCount_; }

    // The pool of the nodes of the lists of readers.
    NodePool& readerNodes() noexcept { return readerNodes_; }

    // Makes watcher the one told of changes from now on.
    void watch(TableWatcher watcher) noexcept { watcher_ = watcher; }

    // The function that long stretches of work call from now on (table/progress.h).
    void reportProgressTo(TableProgress progress) noexcept { progress_ = progress; }
    const TableProgress& progress() const noexcept { return progress_; }

private:
    // Marks slot and everything downstream of it that is not marked yet; a marked
    // variable's readers are marked already.
    std::size_t markDownstream(const StoredVariable& slot) noexcept;
    void mark(const StoredVariable& slot) noexcept;

    // The pools outlive the slots and their lists, whose nodes they hold.
    NodePool slotNodes_;
    NodePool readerNodes_;
    Slots slots_{NameOrder(), Slots::allocator_type(slotNodes_)};
    Slots::iterator lastStaged_ = slots_.end(); // the end, or the slot staged last
    NameIndex index_;
    StoredVariable* expected_ = nullptr; // null, or a slot in the table
    std::uint64_t stores_ = 0;
    std::size_t staleCount_ = 0;
    TableWatcher watcher_;
    TableProgress progress_;
    // The slots marked whose readers are still to be marked: room for every slot is
    // made as slots are staged, so that marking never allocates.
    std::vector<const StoredVariable*> marking_;
};

// The entry stored under the same name in table, or null; creates nothing.
const VariableEntry* findVariable(VariableTable& table, std::string_view name);

// The entry stored under the same name, after inserting the default entry under the
// name as written when there was none.
VariableEntry& variableFor(VariableTable& table, std::string_view name);

// Inserts the entry under the name as written, or overwrites formula, value and
// references of the entry already stored under the same name, keeping its key. Every
// name the references hold gets the default entry when it is not stored yet (a formula
// that was evaluated has created them already), so that it can list its readers.
// When memory runs out, every stored variable and list of readers is as it was; only
// default entries made for names the references hold may stay, as the evaluation that
// read those names would have made them.
void storeVariable(VariableTable& table, std::string_view name, VariableEntry entry);

// Whether entry's value was computed from a value that is stale or out of date.
inline bool isStale(const VariableEntry& entry) noexcept
{
    return entry.stale;
}

// The formula text to store for the variable name assigned by text: the stored formula
// itself when text is that formula being evaluated again, else a copy of text.
FormulaText formulaFor(VariableTable& table, std::string_view name, const char* text);

} // namespace tarsk
