#include "table/readerSnapshot.h"

#include "table/variableTable.h"

namespace tarsk {

namespace {

// How many places ahead memory is asked for: far enough for it to arrive before it is
// reached, near enough for it to stay in the cache until then (measured on the sheet of
// 40,000 formulas: 4 and 8 beat 2 and 16).
constexpr std::size_t ahead = 4;

// Asks for the cache line at address. GCC drops a prefetch in a function that does
// nothing else, so this one is inlined into functions that do.
[[gnu::always_inline]] inline void prefetch(const void* address)
{
    __builtin_prefetch(address);
}

} // namespace

ReaderSnapshot::ReaderSnapshot(VariableTable& table, std::string_view name) : table_(table)
{
    const ReaderList* readers = readersOf(table, name);
    if (readers == nullptr)
        return;
    readers_.reserve(readers->size());
    for (const StoredVariable* reader : *readers)
        readers_.push_back({reader, {}});
    // The texts are shared in a walk of their own, which finds each slot, and then its
    // text, in the cache.
    for (std::size_t i = 0; i < readers_.size(); ++i) {
        if (i % progressStep == progressStep - 1)
            table.progress()();
        if (i + 2 * ahead < readers_.size())
            prefetch(readers_[i + 2 * ahead].slot);
        if (i + ahead < readers_.size())
            prefetch(readers_[i + ahead].slot->second.formula.c_str());
        readers_[i].formula = readers_[i].slot->second.formula;
    }
}

const char* ReaderSnapshot::prepare(std::size_t i) const noexcept
{
    // What evaluating a formula reads of its own variable: the text, the key, which the
    // lookups of its target compare, and the stored references, which storeVariable
    // compares with the new ones.
    if (i + 2 * ahead < readers_.size()) {
        const Reader& later = readers_[i + 2 * ahead];
        prefetch(later.formula.c_str());
        prefetch(later.slot);
        prefetch(&later.slot->second.references);
    }
    if (i + ahead < readers_.size()) {
        const NameSet& references = readers_[i + ahead].slot->second.references;
        if (!references.empty())
            prefetch(references.storage());
    }
    table_.expect(*readers_[i].slot);
    return readers_[i].formula.c_str();
}

const std::string& ReaderSnapshot::nameAt(std::size_t i) const noexcept
{
    return readers_[i].slot->first;
}

} // namespace tarsk
