/*
 * Keeps, for each name a formula reads, a sorted list of the table slots that read it. Linking and
 * unlinking both walk the reader's current references, so a change of references needs unlinking
 * before it and linking after it.
 */
#include "store/readers.h"

#include "store/variableTable.h"

#include <algorithm>

namespace tarsk {

namespace {

bool keyBefore(const StoredVariable* a, const StoredVariable* b)
{
    return compareNames(a->first, b->first) < 0;
}

} // namespace

void ReaderList::add(const StoredVariable* reader)
{
    // Inserting at the lower bound keeps the order that the binary search in remove relies on.
    readers_.insert(std::lower_bound(readers_.begin(), readers_.end(), reader, keyBefore), reader);
}

void ReaderList::remove(const StoredVariable* reader)
{
    // Keys are distinct, so the reader is the one slot its key can stand at.
    const auto found = std::lower_bound(readers_.begin(), readers_.end(), reader, keyBefore);
    if (found != readers_.end() && *found == reader)
        readers_.erase(found);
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

const std::vector<const StoredVariable*>& readersOf(std::string_view name)
{
    // Static, so the reference returned for an unknown name outlives the call.
    static const std::vector<const StoredVariable*> none;
    const VariableEntry* entry = findVariable(name);
    return entry == nullptr ? none : entry->readers.readers();
}

} // namespace tarsk
