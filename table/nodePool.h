// Memory for the nodes of the table's trees, carved from large blocks in the order in
// which they are made.
//
// A table of a million variables holds a million nodes of its ordered map and as many
// of the sets of readers. Each from an allocation of its own would pay the allocator's
// header and rounding, and would lie among the other allocations of its line: the walk
// of a million readers, or of their slots, met a cache miss at nearly every node. Carved
// in order from blocks, nodes made one after the other sit one after the other, and a
// walk in that order reads memory as a stream. A pool serves nodes of one size, fixed by
// the first one it gives out; a node given back is handed out again before new memory.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tarsk {

class NodePool {
public:
    NodePool() noexcept = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // The largest node a pool serves.
    static constexpr std::size_t largestNode = 1024;

    // Whether a node of this size and alignment comes from the pool: before the first,
    // any up to the largest whose alignment the blocks have; after it, those of its size.
    bool serves(std::size_t size, std::size_t alignment) const noexcept;

    // Memory for one node that the pool serves; throws std::bad_alloc when a new block
    // cannot be had, and the pool is as it was.
    void* take(std::size_t size);
    // Gives back a node that take gave out.
    void give(void* node) noexcept;

private:
    struct FreeNode {
        FreeNode* next;
    };

    std::size_t size_ = 0; // 0 before the first node
    FreeNode* free_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t blockBytes_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
};

// The allocator of a standard node container over a pool: single nodes from it, every
// other request (and what the pool does not serve) from the standard allocator.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(NodePool& pool) noexcept : pool_(&pool) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.pool())
    {
    }

    T* allocate(std::size_t count)
    {
        if (count == 1 && pool_->serves(sizeof(T), alignof(T)))
            return static_cast<T*>(pool_->take(sizeof(T)));
        return std::allocator<T>().allocate(count);
    }

    void deallocate(T* node, std::size_t count) noexcept
    {
        if (count == 1 && pool_->serves(sizeof(T), alignof(T)))
            pool_->give(node);
        else
            std::allocator<T>().deallocate(node, count);
    }

    NodePool* pool() const noexcept { return pool_; }

    template <class U>
    bool operator==(const PoolAllocator<U>& other) const noexcept
    {
        return pool_ == other.pool();
    }

private:
    NodePool* pool_;
};

} // namespace tarsk
