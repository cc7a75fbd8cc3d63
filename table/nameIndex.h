// A hash index from a name, in any letter case, to the table slot stored under it.
//
// Every formula that propagation evaluates again looks up its target and the names it
// reads; in a large table the ordered map makes each of those a walk down a tree, one
// cache miss per level. The index finds a slot with one probe of a flat array in the
// usual case and one visit of the slot to compare the key. Open addressing with linear
// probing, at most half full, a word a cell; names are never removed, only all at once, so there are
// no tombstones. A standard unordered set would cost two more cache misses per lookup
// (a bucket points at the node before the one looked for).
#pragma once

#include "table/progress.h"
#include "table/readers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarsk {

class NameIndex {
public:
    // The slot whose key is the same name, or null.
    StoredVariable* find(std::string_view name) const noexcept;

    // Makes room for count more slots, calling progress during a rehash; when that
    // fails, the index is as it was.
    void reserve(std::size_t count, const TableProgress& progress);

    // Enters slot, whose key is in no slot yet, after room was made for it.
    void insert(StoredVariable* slot) noexcept;

    // Asks for the memory of the cell where a lookup of name begins, ahead of the lookup.
    void prefetch(std::string_view name) const noexcept;

private:
    // A cell is one word: the slot's address, whose alignment leaves its lowest bits
    // clear, with the highest bits of its name's hash in them, so that a probe visits a
    // slot of another name only once in 2^bits; 0 for a free cell. A word instead of a
    // hash and an address halves the index, 16 MiB for a million names.
    using Cell = std::uintptr_t;

    // The cell of the slot that is the same name, or the free cell where it would go.
    Cell probe(std::string_view name, std::size_t hash) const noexcept;
    static void place(std::vector<Cell>& cells, Cell cell, std::size_t hash) noexcept;

    std::vector<Cell> cells_; // empty, or a power of two of them
    std::size_t used_ = 0;
};

} // namespace tarsk
