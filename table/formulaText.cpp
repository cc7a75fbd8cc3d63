#include "table/formulaText.h"

#include <cstring>
#include <limits>
#include <new>

namespace tarsk {

FormulaText::FormulaText(std::string_view text)
{
    if (text.empty())
        return;
    if (text.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::bad_alloc();
    void* memory = ::operator new(sizeof(Block) + text.size() + 1);
    block_ = ::new (memory) Block{1, static_cast<std::uint16_t>(text.size())};
    char* characters = static_cast<char*>(memory) + sizeof(Block);
    std::memcpy(characters, text.data(), text.size());
    characters[text.size()] = '\0';
}

namespace {

constexpr auto largestCount = std::numeric_limits<std::uint16_t>::max();

} // namespace

FormulaText::FormulaText(const FormulaText& other) noexcept : block_(other.block_)
{
    share(block_);
}

FormulaText& FormulaText::operator=(const FormulaText& other) noexcept
{
    share(other.block_);
    release();
    block_ = other.block_;
    return *this;
}

FormulaText& FormulaText::operator=(FormulaText&& other) noexcept
{
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

FormulaText::~FormulaText()
{
    release();
}

void FormulaText::share(Block* block) noexcept
{
    if (block != nullptr && block->count != largestCount)
        ++block->count;
}

void FormulaText::release() noexcept
{
    if (block_ != nullptr && block_->count != largestCount && --block_->count == 0)
        ::operator delete(block_);
    block_ = nullptr;
}

} // namespace tarsk
