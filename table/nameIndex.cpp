#include "table/nameIndex.h"

#include "table/variableTable.h"

#include <limits>
#include <utility>

namespace tarsk {

namespace {

// The bits of a cell that hold its tag: those a slot's alignment leaves clear.
constexpr std::uintptr_t tagMask = alignof(StoredVariable) - 1;
static_assert(tagMask >= 3, "a slot's address leaves at least two bits clear");

// The tag of a name of this hash: its highest bits, as its lowest pick its cell.
std::uintptr_t tagOf(std::size_t hash) noexcept
{
    const std::size_t highest = hash >> (std::numeric_limits<std::size_t>::digits - 8);
    return static_cast<std::uintptr_t>(highest) & tagMask;
}

StoredVariable* slotOf(std::uintptr_t cell) noexcept
{
    return reinterpret_cast<StoredVariable*>(cell & ~tagMask);
}

} // namespace

NameIndex::Cell NameIndex::probe(std::string_view name, std::size_t hash) const noexcept
{
    const std::size_t mask = cells_.size() - 1;
    const Cell tag = tagOf(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Cell cell = cells_[i];
        if (cell == 0 || ((cell & tagMask) == tag && sameName(slotOf(cell)->first, name)))
            return cell;
    }
}

StoredVariable* NameIndex::find(std::string_view name) const noexcept
{
    if (cells_.empty())
        return nullptr;
    return slotOf(probe(name, hashName(name)));
}

void NameIndex::place(std::vector<Cell>& cells, Cell cell, std::size_t hash) noexcept
{
    const std::size_t mask = cells.size() - 1;
    std::size_t i = hash & mask;
    while (cells[i] != 0)
        i = (i + 1) & mask;
    cells[i] = cell;
}

void NameIndex::reserve(std::size_t count, const TableProgress& progress)
{
    if (2 * (used_ + count) <= cells_.size())
        return;
    std::size_t size = cells_.empty() ? 16 : 2 * cells_.size();
    while (2 * (used_ + count) > size)
        size *= 2;
    std::vector<Cell> grown(size);
    // The slots lie in the order they were made, and their names are hashed again.
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (i % progressStep == progressStep - 1)
            progress();
        if (cells_[i] != 0)
            place(grown, cells_[i], hashName(slotOf(cells_[i])->first));
    }
    cells_ = std::move(grown);
}

void NameIndex::prefetch(std::string_view name) const noexcept
{
    if (!cells_.empty())
        __builtin_prefetch(&cells_[hashName(name) & (cells_.size() - 1)]);
}

void NameIndex::insert(StoredVariable* slot) noexcept
{
    const std::size_t hash = hashName(slot->first);
    place(cells_, reinterpret_cast<Cell>(slot) | tagOf(hash), hash);
    ++used_;
}

} // namespace tarsk
