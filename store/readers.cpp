#include "store/readers.h"

#include "store/variableTable.h"

#include <algorithm>

namespace tarsk {

void ReaderList::remove(const StoredVariable* reader)
{
    // Order does not matter here: readersOf sorts what it hands out.
    const auto found = std::find(readers_.begin(), readers_.end(), reader);
    if (found == readers_.end())
        return;
    *found = readers_.back();
    readers_.pop_back();
}

void linkReferences(const StoredVariable& reader)
{
    for (const std::string& name : reader.second.references)
        variableFor(name).readers.add(&reader);
}

void unlinkReferences(const StoredVariable& reader)
{
    for (const std::string& name : reader.second.references)
        variableFor(name).readers.remove(&reader);
}

std::vector<const StoredVariable*> readersOf(std::string_view name)
{
    const VariableEntry* entry = findVariable(name);
    if (entry == nullptr)
        return {};
    std::vector<const StoredVariable*> found = entry->readers.readers();
    std::sort(found.begin(), found.end(), [](const StoredVariable* a, const StoredVariable* b) {
        return compareNames(a->first, b->first) < 0;
    });
    return found;
}

} // namespace tarsk
