#include "table/nodePool.h"

#include <algorithm>
#include <new>

namespace tarsk {

namespace {

// The first block holds a few nodes, so that a small table takes little more than it
// holds, even when memory is short; each block after it twice the one before, up to a
// MiB.
constexpr std::size_t firstBlockNodes = 4;
constexpr std::size_t largestBlockBytes = std::size_t{1} << 20;

} // namespace

bool NodePool::serves(std::size_t size, std::size_t alignment) const noexcept
{
    if (alignment > alignof(std::max_align_t) || size % alignment != 0)
        return false;
    return size_ == 0 ? size >= sizeof(FreeNode) && size <= largestNode : size == size_;
}

void* NodePool::take(std::size_t size)
{
    if (free_ != nullptr) {
        FreeNode* node = free_;
        free_ = node->next;
        return node;
    }
    if (static_cast<std::size_t>(end_ - next_) < size) {
        const std::size_t bytes =
            blockBytes_ == 0 ? firstBlockNodes * size : std::min(2 * blockBytes_, largestBlockBytes);
        // The block is kept before the pool changes, so that a failure leaves it as it was.
        std::unique_ptr<char[]> block(new char[bytes]);
        blocks_.push_back(std::move(block));
        next_ = blocks_.back().get();
        end_ = next_ + bytes;
        blockBytes_ = bytes;
    }
    size_ = size;
    void* node = next_;
    next_ += size;
    return node;
}

void NodePool::give(void* node) noexcept
{
    free_ = ::new (node) FreeNode{free_};
}

} // namespace tarsk
