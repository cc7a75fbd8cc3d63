#include "table/readers.h"

#include "table/variableTable.h"

namespace tarsk {

bool KeyOrder::operator()(const StoredVariable* a, const StoredVariable* b) const noexcept
{
    return compareNames(a->first, b->first) < 0;
}

const StoredVariable* ReaderList::const_iterator::operator*() const noexcept
{
    return inPlace_ != nullptr ? *inPlace_ : *inTree_;
}

ReaderList::const_iterator& ReaderList::const_iterator::operator++() noexcept
{
    if (inPlace_ != nullptr)
        ++inPlace_;
    else
        ++inTree_;
    return *this;
}

bool ReaderList::const_iterator::operator==(const const_iterator& other) const noexcept
{
    return inPlace_ == other.inPlace_ && inTree_ == other.inTree_;
}

ReaderList::ReaderList(const ReaderList& other)
    : only_(other.only_), tree_(other.tree_ ? std::make_unique<Tree>(*other.tree_) : nullptr)
{
}

ReaderList& ReaderList::operator=(const ReaderList& other)
{
    ReaderList copy(other);
    return *this = std::move(copy);
}

void ReaderList::add(const StoredVariable* reader)
{
    if (tree_) {
        tree_->insert(reader);
    } else if (only_ == nullptr) {
        only_ = reader;
    } else {
        // The tree is complete before the list changes.
        auto tree = std::make_unique<Tree>();
        tree->insert(only_);
        tree->insert(reader);
        tree_ = std::move(tree);
        only_ = nullptr;
    }
}

void ReaderList::remove(const StoredVariable* reader) noexcept
{
    if (!tree_) {
        if (only_ == reader)
            only_ = nullptr;
        return;
    }
    // Keys are distinct, so the reader is the one member its key can stand for.
    tree_->erase(reader);
    if (tree_->size() == 1) {
        only_ = *tree_->begin();
        tree_.reset();
    }
}

ReaderList::const_iterator ReaderList::begin() const noexcept
{
    return tree_ ? const_iterator(nullptr, tree_->begin()) : const_iterator(&only_, {});
}

ReaderList::const_iterator ReaderList::end() const noexcept
{
    return tree_ ? const_iterator(nullptr, tree_->end())
                 : const_iterator(&only_ + (only_ != nullptr ? 1 : 0), {});
}

std::size_t ReaderList::size() const noexcept
{
    return tree_ ? tree_->size() : (only_ != nullptr ? 1 : 0);
}

namespace {

// Calls act for every member of a that is not the same name as a member of b, in
// ascending order: one walk over both, as both are in NameOrder.
template <class Act>
void forEachOnlyIn(const NameSet& a, const NameSet& b, Act act)
{
    auto other = b.begin();
    for (const std::string& name : a) {
        while (other != b.end() && compareNames(*other, name) < 0)
            ++other;
        if (other == b.end() || compareNames(*other, name) != 0)
            act(name);
    }
}

} // namespace

void linkAdded(const StoredVariable& reader, const NameSet& before, const NameSet& after)
{
    std::size_t linked = 0;
    try {
        forEachOnlyIn(after, before, [&](const std::string& name) {
            variableFor(name).readers.add(&reader);
            ++linked;
        });
    } catch (...) {
        // The lists entered so far are the first ones of the same walk.
        forEachOnlyIn(after, before, [&](const std::string& name) {
            if (linked == 0)
                return;
            --linked;
            variableTable.slot(name)->second.readers.remove(&reader);
        });
        throw;
    }
}

void unlinkRemoved(const StoredVariable& reader, const NameSet& before,
                   const NameSet& after) noexcept
{
    forEachOnlyIn(before, after, [&](const std::string& name) {
        if (StoredVariable* read = variableTable.slot(name))
            read->second.readers.remove(&reader);
    });
}

const ReaderList& readersOf(std::string_view name)
{
    static const ReaderList none;
    const VariableEntry* entry = findVariable(name);
    return entry == nullptr ? none : entry->readers;
}

} // namespace tarsk
