#include "console/wordStart.h"

#include <cwchar>
#include <cwctype>

namespace tarsk {

namespace {

// The character at the start of text (not empty): its size in bytes and whether it is
// a letter or a digit.
struct Character {
    std::size_t size;
    bool alphanumeric;
};

Character characterAt(std::string_view text, std::mbstate_t& state)
{
    wchar_t decoded = 0;
    const std::size_t size = std::mbrtowc(&decoded, text.data(), text.size(), &state);
    if (size == 0)
        return {1, false};
    if (size > text.size()) {
        // Not a whole character: the byte stands alone, and decoding starts afresh.
        state = std::mbstate_t{};
        return {1, false};
    }
    return {size, std::iswalnum(static_cast<wint_t>(decoded)) != 0};
}

} // namespace

std::size_t wordStartBefore(std::string_view line, std::size_t point)
{
    std::mbstate_t state{};
    std::size_t start = 0;
    bool inWord = false;
    for (std::size_t at = 0; at < point;) {
        const Character next = characterAt(line.substr(at, point - at), state);
        if (next.alphanumeric && !inWord)
            start = at;
        inWord = next.alphanumeric;
        at += next.size;
    }
    return start;
}

} // namespace tarsk
