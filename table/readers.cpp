#include "table/readers.h"

#include "table/variableTable.h"

namespace tarsk {

bool KeyOrder::operator()(const StoredVariable* a, const StoredVariable* b) const noexcept
{
    return compareNames(a->first, b->first) < 0;
}

const StoredVariable* ReaderList::const_iterator::operator*() const noexcept
{
    return inTree_ ? *tree_ : only_;
}

ReaderList::const_iterator& ReaderList::const_iterator::operator++() noexcept
{
    if (inTree_)
        ++tree_;
    else
        only_ = nullptr;
    return *this;
}

bool ReaderList::const_iterator::operator==(const const_iterator& other) const noexcept
{
    // Tree positions are compared only when both sides have one; a single reader stepped past
    // becomes null, which equals end().
    return inTree_ ? other.inTree_ && tree_ == other.tree_ : !other.inTree_ && only_ == other.only_;
}

ReaderList::ReaderList(const ReaderList& other) : word_(other.word_)
{
    // The word copied above still points at the other list's tree until this replaces it; if the
    // copy throws, no destructor runs for this list, so that tree stays with its owner.
    if (const Tree* tree = other.tree())
        holdTree(new Tree(*tree));
}

ReaderList& ReaderList::operator=(const ReaderList& other)
{
    ReaderList copy(other);
    return *this = std::move(copy);
}

ReaderList& ReaderList::operator=(ReaderList&& other) noexcept
{
    if (this != &other) {
        delete tree();
        word_ = std::exchange(other.word_, 0);
    }
    return *this;
}

ReaderList::~ReaderList()
{
    delete tree();
}

void ReaderList::add(const StoredVariable* reader, NodePool& pool)
{
    if (Tree* tree = this->tree()) {
        tree->insert(reader);
    } else if (only() == nullptr) {
        holdOnly(reader);
    } else {
        // The tree is complete before the list changes.
        auto made = std::make_unique<Tree>(KeyOrder(), Tree::allocator_type(pool));
        made->insert(only());
        made->insert(reader);
        holdTree(made.release());
    }
}

void ReaderList::remove(const StoredVariable* reader) noexcept
{
    Tree* tree = this->tree();
    if (tree == nullptr) {
        if (only() == reader)
            holdOnly(nullptr);
        return;
    }
    // Keys are distinct, so the reader is the one member its key can stand for.
    tree->erase(reader);
    // Between calls a tree holds at least two readers: taking a out of {a, b} leaves b, which is
    // read from the tree before the tree is freed.
    if (tree->size() == 1) {
        holdOnly(*tree->begin());
        delete tree;
    }
}

ReaderList::const_iterator ReaderList::begin() const noexcept
{
    const Tree* tree = this->tree();
    return tree != nullptr ? const_iterator(nullptr, true, tree->begin())
                           : const_iterator(only(), false, {});
}

ReaderList::const_iterator ReaderList::end() const noexcept
{
    const Tree* tree = this->tree();
    return tree != nullptr ? const_iterator(nullptr, true, tree->end())
                           : const_iterator(nullptr, false, {});
}

std::size_t ReaderList::size() const noexcept
{
    const Tree* tree = this->tree();
    return tree != nullptr ? tree->size() : (only() != nullptr ? 1 : 0);
}

namespace {

// Calls act for every member of a that is not the same name as a member of b, in
// ascending order: one walk over both, as both are in NameOrder.
template <class Act>
void forEachOnlyIn(const NameSet& a, const NameSet& b, Act act)
{
    auto other = b.begin();
    for (const std::string_view name : a) {
        while (other != b.end() && compareNames(*other, name) < 0)
            ++other;
        if (other == b.end() || compareNames(*other, name) != 0)
            act(name);
    }
}

} // namespace

void linkAdded(VariableTable& table, const StoredVariable& reader, const NameSet& before,
               const NameSet& after)
{
    std::size_t linked = 0;
    try {
        forEachOnlyIn(after, before, [&](std::string_view name) {
            variableFor(table, name).readers.add(&reader, table.readerNodes());
            ++linked;
        });
    } catch (...) {
        // The lists entered so far are the first ones of the same walk.
        forEachOnlyIn(after, before, [&](std::string_view name) {
            if (linked == 0)
                return;
            --linked;
            table.slot(name)->second.readers.remove(&reader);
        });
        throw;
    }
}

void unlinkRemoved(VariableTable& table, const StoredVariable& reader, const NameSet& before,
                   const NameSet& after) noexcept
{
    forEachOnlyIn(before, after, [&](std::string_view name) {
        if (StoredVariable* read = table.slot(name))
            read->second.readers.remove(&reader);
    });
}

const ReaderList* readersOf(const VariableTable& table, std::string_view name)
{
    const StoredVariable* slot = table.slot(name);
    return slot == nullptr ? nullptr : &slot->second.readers;
}

} // namespace tarsk
