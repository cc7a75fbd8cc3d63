#include "table/names.h"

#include <new>

namespace tarsk {

NameSet::NameSet(std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names)
        insert(name);
}

NameSet::NameSet(const NameSet& other)
{
    if (other.block_ == nullptr)
        return;
    const std::size_t size = sizeof(Head) + other.head().bytes;
    block_ = new char[size];
    std::memcpy(block_, other.block_, size);
}

NameSet& NameSet::operator=(const NameSet& other)
{
    NameSet copy(other);
    return *this = std::move(copy);
}

NameSet& NameSet::operator=(NameSet&& other) noexcept
{
    if (this != &other) {
        delete[] block_;
        block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
}

NameSet::~NameSet()
{
    delete[] block_;
}

NameSet::const_iterator NameSet::lowerBound(std::string_view name) const noexcept
{
    const const_iterator last = end();
    const_iterator member = begin();
    while (member != last && compareNames(*member, name) < 0)
        ++member;
    return member;
}

NameSet::const_iterator NameSet::find(std::string_view name) const noexcept
{
    const auto found = lowerBound(name);
    return found != end() && compareNames(*found, name) == 0 ? found : end();
}

std::pair<NameSet::const_iterator, bool> NameSet::insert(std::string_view name)
{
    const auto position = lowerBound(name);
    if (position != end() && compareNames(*position, name) == 0)
        return {position, false};
    const Head before = head();
    const std::size_t preceding = static_cast<std::size_t>(position.at_ - members());
    const std::size_t added = lengthBytes + name.size();
    const Head after{before.count + 1, static_cast<std::uint32_t>(before.bytes + added)};
    char* block = new char[sizeof(Head) + after.bytes];
    // The members before name, name after its length, then the members after it.
    char* at = block;
    std::memcpy(at, &after, sizeof after);
    at += sizeof after;
    if (preceding != 0)
        std::memcpy(at, members(), preceding);
    at += preceding;
    const auto length = static_cast<std::uint32_t>(name.size());
    std::memcpy(at, &length, sizeof length);
    if (!name.empty())
        std::memcpy(at + lengthBytes, name.data(), name.size());
    if (before.bytes != preceding)
        std::memcpy(at + added, members() + preceding, before.bytes - preceding);
    delete[] block_;
    block_ = block;
    return {const_iterator(at), true};
}

bool operator==(const NameSet& a, const NameSet& b) noexcept
{
    const NameSet::Head head = a.head();
    return head.bytes == b.head().bytes &&
           (head.bytes == 0 || std::memcmp(a.block_, b.block_, sizeof head + head.bytes) == 0);
}

} // namespace tarsk
