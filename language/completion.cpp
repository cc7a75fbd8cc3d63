#include "language/completion.h"

#include "language/references.h"
#include "table/names.h"

namespace tarsk {

std::size_t nameStart(std::string_view text)
{
    // The rule reads up to a NUL; a copy of the text ends in one.
    const std::string terminated(text);
    for (std::size_t start = 0; start < terminated.size(); ++start) {
        const char* cursor = terminated.c_str() + start;
        if (scanIdentifier(cursor, nullptr) && cursor == terminated.c_str() + terminated.size())
            return start;
    }
    return text.size();
}

std::string_view commonNamePrefix(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    std::string_view common = names.front();
    for (const std::string& name : names) {
        const std::string_view other = name;
        std::size_t length = 0;
        while (length < common.size() && length < other.size() &&
               compareNames(common.substr(length, 1), other.substr(length, 1)) == 0)
            ++length;
        common = common.substr(0, length);
    }
    return common;
}

} // namespace tarsk
