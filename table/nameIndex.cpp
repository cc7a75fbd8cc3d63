#include "table/nameIndex.h"

#include "table/variableTable.h"

#include <utility>

namespace tarsk {

const NameIndex::Cell& NameIndex::probe(std::string_view name, std::size_t hash) const noexcept
{
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Cell& cell = cells_[i];
        if (cell.slot == nullptr || (cell.hash == hash && sameName(cell.slot->first, name)))
            return cell;
    }
}

StoredVariable* NameIndex::find(std::string_view name) const noexcept
{
    if (cells_.empty())
        return nullptr;
    return probe(name, hashName(name)).slot;
}

void NameIndex::place(std::vector<Cell>& cells, const Cell& cell) noexcept
{
    const std::size_t mask = cells.size() - 1;
    std::size_t i = cell.hash & mask;
    while (cells[i].slot != nullptr)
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
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (i % progressStep == progressStep - 1)
            progress();
        if (cells_[i].slot != nullptr)
            place(grown, cells_[i]);
    }
    cells_ = std::move(grown);
}

void NameIndex::insert(StoredVariable* slot) noexcept
{
    place(cells_, Cell{hashName(slot->first), slot});
    ++used_;
}

} // namespace tarsk
