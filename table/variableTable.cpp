#include "table/variableTable.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tarsk {

const VariableEntry& VariableTable::at(std::string_view name) const
{
    const StoredVariable* found = index_.find(name);
    if (found == nullptr)
        throw std::out_of_range("no variable of that name");
    return found->second;
}

StoredVariable& VariableTable::slotFor(std::string_view name)
{
    if (StoredVariable* found = slot(name))
        return *found;
    StoredVariable& inserted = stage(name, 0);
    enter(inserted);
    return inserted;
}

StoredVariable& VariableTable::stage(std::string_view name, std::size_t enteringFirst)
{
    // Everything that can fail comes before the slot is entered in the index.
    index_.reserve(1 + enteringFirst, progress_);
    const std::size_t slots = slots_.size() + 1 + enteringFirst;
    if (marking_.capacity() < slots)
        marking_.reserve(std::max(slots, 2 * marking_.capacity()));
    // Names often arrive in the table's order (a generated table, a1, a2, ...): the
    // slot is tried right after the one staged before it, where the map then enters it
    // without a walk down from its root, a cache miss a level in a large table.
    const auto hint = lastStaged_ == slots_.end() ? slots_.end() : std::next(lastStaged_);
    lastStaged_ = slots_.emplace_hint(hint, std::string(name), VariableEntry());
    return *lastStaged_;
}

void VariableTable::enter(StoredVariable& staged) noexcept
{
    index_.insert(&staged);
    if (watcher_.entered != nullptr)
        watcher_.entered(watcher_.context, staged);
}

void VariableTable::withdraw(StoredVariable& staged) noexcept
{
    if (expected_ == &staged)
        expected_ = nullptr;
    const auto position = slots_.find(staged.first);
    if (position == lastStaged_)
        lastStaged_ = slots_.end();
    slots_.erase(position);
}

std::size_t VariableTable::markLeftBehind(const StoredVariable& changed) noexcept
{
    std::size_t marked = 0;
    for (const StoredVariable* reader : changed.second.readers)
        if (reader->second.stored < changed.second.stored)
            marked += markDownstream(*reader);
    return marked;
}

std::size_t VariableTable::markDownstream(const StoredVariable& slot) noexcept
{
    if (slot.second.stale)
        return 0;
    mark(slot);
    std::size_t marked = 1;
    while (!marking_.empty()) {
        const StoredVariable* next = marking_.back();
        marking_.pop_back();
        for (const StoredVariable* reader : next->second.readers)
            if (!reader->second.stale) {
                mark(*reader);
                ++marked;
            }
    }
    return marked;
}

void VariableTable::mark(const StoredVariable& slot) noexcept
{
    // The table's own slot, which the lists of readers hold as const.
    setStale(const_cast<StoredVariable&>(slot), true);
    marking_.push_back(&slot); // within the room made for every slot
    if (watcher_.marked != nullptr)
        watcher_.marked(watcher_.context, slot);
}

const VariableEntry* findVariable(VariableTable& table, std::string_view name)
{
    const StoredVariable* found = table.slot(name);
    return found == nullptr ? nullptr : &found->second;
}

VariableEntry& variableFor(VariableTable& table, std::string_view name)
{
    return table.slotFor(name).second;
}

namespace {

static_assert(std::is_nothrow_move_assignable_v<FormulaText> &&
              std::is_nothrow_move_assignable_v<NameSet>);

// Field by field: the slot's own list of readers stays as it is.
void replaceFields(VariableEntry& stored, VariableEntry& entry) noexcept
{
    stored.formula = std::move(entry.formula);
    stored.value = entry.value;
    stored.references = std::move(entry.references);
}

// Whether a name that references hold is stale, before the store that reads it.
bool readsStale(const VariableTable& table, const NameSet& references) noexcept
{
    for (const std::string_view name : references) {
        const StoredVariable* read = table.slot(name);
        if (read != nullptr && read->second.stale)
            return true;
    }
    return false;
}

// The last step of a store, which cannot fail.
void commitStore(VariableTable& table, StoredVariable& slot, VariableEntry& entry) noexcept
{
    const bool stale = readsStale(table, entry.references);
    replaceFields(slot.second, entry);
    table.setStale(slot, stale);
    table.numberStore(slot);
}

} // namespace

void storeVariable(VariableTable& table, std::string_view name, VariableEntry entry)
{
    StoredVariable* slot = table.slot(name);
    // A formula evaluated again mostly reads what it read before; then the index stands
    // and nothing here can fail.
    if (slot != nullptr && slot->second.references == entry.references) {
        commitStore(table, *slot, entry);
        return;
    }
    // Whatever allocates comes first, and a step that fails undoes the steps before it;
    // the commit after them cannot fail. A new target is staged: names read that are
    // not stored yet enter the table meanwhile, and one that reads itself is stored first.
    if (slot == nullptr && entry.references.find(name) != entry.references.end())
        slot = &table.slotFor(name);
    const bool isNew = slot == nullptr;
    if (isNew)
        slot = &table.stage(name, entry.references.size());
    VariableEntry& stored = slot->second;
    try {
        linkAdded(table, *slot, stored.references, entry.references);
    } catch (...) {
        if (isNew)
            table.withdraw(*slot);
        throw;
    }
    unlinkRemoved(table, *slot, stored.references, entry.references);
    if (isNew)
        table.enter(*slot);
    commitStore(table, *slot, entry);
}

FormulaText formulaFor(VariableTable& table, std::string_view name, const char* text)
{
    const VariableEntry* stored = findVariable(table, name);
    if (stored != nullptr && stored->formula.c_str() == text)
        return stored->formula;
    return FormulaText(text);
}

} // namespace tarsk
