#include "store/names.h"

#include <cstddef>

namespace tarsk {

namespace {

// Only the ASCII letters fold; every other byte, 128 to 255 included, stays as it is.
unsigned foldLetter(unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

} // namespace

int compareNames(std::string_view a, std::string_view b) noexcept
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned x = foldLetter(static_cast<unsigned char>(a[i]));
        const unsigned y = foldLetter(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace tarsk
