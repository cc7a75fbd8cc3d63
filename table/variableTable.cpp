#include "table/variableTable.h"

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
    return *slots_.emplace(std::string(name), VariableEntry()).first;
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
    slots_.erase(slots_.find(staged.first));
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

// The last step of a store, which cannot fail.
void commitStore(VariableTable& table, StoredVariable& slot, VariableEntry& entry) noexcept
{
    replaceFields(slot.second, entry);
    table.numberStore(slot);
}

} // namespace

bool isStale(const VariableTable& table, const VariableEntry& entry) noexcept
{
    for (const std::string& name : entry.references) {
        const StoredVariable* read = table.slot(name);
        if (read != nullptr && read->second.stored > entry.stored)
            return true;
    }
    return false;
}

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
