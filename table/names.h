// Names of variables and their one comparison.
//
// A name is compared byte by byte with the ASCII letters folded to lower case, so x and
// X are the same name. Every ordered collection of names in tarsk (the variable table,
// the references of a formula, the bounds of a listing) uses this order.
//
// A formula reads few names and the table stores one set per variable, so NameSet is a
// sorted array rather than a tree: one allocation per set instead of one per name,
// which keeps a large table small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarsk {

namespace nameBytes {

// Only the ASCII letters fold; every other byte, 128 to 255 included, stays as it is.
inline unsigned fold(unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Whether the Word-sized runs of bytes at a and b are equal.
template <class Word>
inline bool sameBytes(const char* a, const char* b) noexcept
{
    Word x;
    Word y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

} // namespace nameBytes

// Negative, zero or positive as a sorts before, with, or after b; the end of a name
// counts as byte 0, so a proper prefix sorts first.
//
// Every lookup in the table makes a score of these comparisons, so it is defined here to
// be inlined. Names met in one lookup mostly share a prefix and mostly agree in letter
// case: a shared prefix is passed over eight or four bytes at a time, and letters are
// folded only where the bytes differ.
inline int compareNames(std::string_view a, std::string_view b) noexcept
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    while (common - i >= 8 && nameBytes::sameBytes<std::uint64_t>(a.data() + i, b.data() + i))
        i += 8;
    if (common - i >= 4 && nameBytes::sameBytes<std::uint32_t>(a.data() + i, b.data() + i))
        i += 4;
    for (; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        const unsigned foldedX = nameBytes::fold(x);
        const unsigned foldedY = nameBytes::fold(y);
        if (foldedX != foldedY)
            return foldedX < foldedY ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Whether a and b are the same name: they differ at most in letter case.
inline bool sameName(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() && compareNames(a, b) == 0;
}

// A hash of the name with its letters folded, so that the same name in any letter case
// has the same hash: 64-bit FNV-1a over the folded bytes, then mixed so that the low bits
// that pick a cell of a hash index depend on every byte.
inline std::size_t hashName(std::string_view name) noexcept
{
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : name)
        hash = (hash ^ nameBytes::fold(static_cast<unsigned char>(c))) * 1099511628211u;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash);
}

// Strict weak order of names under compareNames; transparent, so a lookup by
// string_view builds no string.
struct NameOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        return compareNames(a, b) < 0;
    }
};

// Ordered set of names under NameOrder, iterated in ascending order, holding the first
// letter-case form inserted of each name.
class NameSet {
public:
    using const_iterator = std::vector<std::string>::const_iterator;

    NameSet() = default;
    NameSet(std::initializer_list<std::string> names);

    const_iterator begin() const noexcept { return names_.begin(); }
    const_iterator end() const noexcept { return names_.end(); }
    std::size_t size() const noexcept { return names_.size(); }
    bool empty() const noexcept { return names_.empty(); }

    // The member that is the same name, or end().
    const_iterator find(std::string_view name) const noexcept;

    // Inserts name unless the same name is a member; the member and whether it was new.
    // A copy of name is made only when it is inserted.
    std::pair<const_iterator, bool> insert(std::string_view name);

    // Same members spelt the same way, as for standard sets of strings.
    friend bool operator==(const NameSet&, const NameSet&) = default;

private:
    // The first member not before name.
    const_iterator lowerBound(std::string_view name) const noexcept;

    std::vector<std::string> names_;
};

} // namespace tarsk
