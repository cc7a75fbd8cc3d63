// Names of variables and their one comparison.
//
// A name is compared byte by byte with the ASCII letters folded to lower case, so x and
// X are the same name. Every ordered collection of names in tarsk (the variable table,
// the references of a formula, the bounds of a listing) uses this order.
//
// A formula reads few names and the table stores one set per variable, so NameSet is a
// sorted run of names in one allocation rather than a tree: one allocation per set
// instead of one per name, which keeps a large table small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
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
//
// The names share one allocation, each after its length: a stored formula that reads
// one name pays a pointer and a small block for its set, where a vector of strings cost
// three pointers and a block of 40 bytes.
class NameSet {
public:
    // Visits the members as views of their characters, valid while the set is not
    // changed.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() noexcept = default;
        std::string_view operator*() const noexcept { return {at_ + lengthBytes, length()}; }
        const_iterator& operator++() noexcept
        {
            at_ += lengthBytes + length();
            return *this;
        }
        const_iterator operator++(int) noexcept
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const noexcept { return at_ == other.at_; }

    private:
        friend class NameSet;
        explicit const_iterator(const char* at) noexcept : at_(at) {}
        std::size_t length() const noexcept
        {
            std::uint32_t length;
            std::memcpy(&length, at_, sizeof length);
            return length;
        }

        const char* at_ = nullptr; // the length of the member
    };

    NameSet() noexcept = default;
    NameSet(std::initializer_list<std::string_view> names);
    NameSet(const NameSet& other);
    NameSet(NameSet&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    NameSet& operator=(const NameSet& other);
    NameSet& operator=(NameSet&& other) noexcept;
    ~NameSet();

    const_iterator begin() const noexcept { return const_iterator(members()); }
    const_iterator end() const noexcept { return const_iterator(members() + head().bytes); }
    std::size_t size() const noexcept { return head().count; }
    bool empty() const noexcept { return block_ == nullptr; }

    // The allocation that holds the members, or null; for a prefetch.
    const void* storage() const noexcept { return block_; }

    // The member that is the same name, or end().
    const_iterator find(std::string_view name) const noexcept;

    // Inserts name unless the same name is a member; the member and whether it was new.
    // A copy of name is made only when it is inserted; when that fails, the set is as it
    // was.
    std::pair<const_iterator, bool> insert(std::string_view name);

    // Same members spelt the same way, as for standard sets of strings.
    friend bool operator==(const NameSet& a, const NameSet& b) noexcept;

private:
    // The head of the allocation: how many members, and the bytes they take.
    struct Head {
        std::uint32_t count;
        std::uint32_t bytes;
    };
    // Each member's length before it.
    static constexpr std::size_t lengthBytes = sizeof(std::uint32_t);

    Head head() const noexcept
    {
        Head head{0, 0};
        if (block_ != nullptr)
            std::memcpy(&head, block_, sizeof head);
        return head;
    }
    const char* members() const noexcept { return block_ != nullptr ? block_ + sizeof(Head) : nullptr; }

    // The first member not before name.
    const_iterator lowerBound(std::string_view name) const noexcept;

    char* block_ = nullptr; // null for the empty set
};

} // namespace tarsk
