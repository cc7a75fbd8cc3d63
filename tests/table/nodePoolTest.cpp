// The pool of the table's nodes: nodes taken are distinct and aligned and keep what is
// written in them, a node given back is the next one taken, a standard node container
// over the pool holds and gives back its nodes, and what the pool does not serve goes
// to the standard allocator.
#include "table/nodePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace tarsk {
namespace {

TEST(NodePoolTest, NodesAreDistinctAlignedAndKeepTheirBytes)
{
    // Sizes of the slots and of the nodes of the lists, and one that is a word.
    for (const std::size_t size : {std::size_t{120}, std::size_t{40}, sizeof(void*)}) {
        NodePool pool;
        ASSERT_TRUE(pool.serves(size, alignof(void*)));
        std::vector<unsigned char*> nodes;
        // Enough for several blocks, the largest included.
        const std::size_t count = 3 * (std::size_t{1} << 20) / size;
        for (std::size_t i = 0; i < count; ++i) {
            auto* node = static_cast<unsigned char*>(pool.take(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(node) % alignof(void*), 0u);
            std::memset(node, static_cast<int>(i % 251), size);
            nodes.push_back(node);
        }
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t byte = 0; byte < size; byte += size - 1)
                ASSERT_EQ(nodes[i][byte], i % 251) << "node " << i << " of " << size;
    }
}

TEST(NodePoolTest, ANodeGivenBackIsTakenAgainFirst)
{
    NodePool pool;
    void* first = pool.take(48);
    void* second = pool.take(48);
    pool.give(first);
    pool.give(second);
    EXPECT_EQ(pool.take(48), second);
    EXPECT_EQ(pool.take(48), first);
    void* fresh = pool.take(48);
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);
}

TEST(NodePoolTest, ServesOneSizeFixedByTheFirstNode)
{
    struct Case {
        std::size_t size;
        std::size_t alignment;
        bool served;
    };
    NodePool pool;
    EXPECT_FALSE(pool.serves(2 * NodePool::largestNode, 8));
    EXPECT_FALSE(pool.serves(1, 1)); // smaller than the link a free node holds
    pool.take(64);
    // The blocks' alignment is that of std::max_align_t: 16 on most machines, 8 on armhf.
    const Case cases[] = {{64, 8, true}, {64, alignof(std::max_align_t), true},
                          {32, 8, false}, {72, 8, false},
                          {64, 2 * alignof(std::max_align_t), false}};
    for (const Case& c : cases)
        EXPECT_EQ(pool.serves(c.size, c.alignment), c.served) << c.size << " " << c.alignment;
}

TEST(NodePoolTest, AStandardSetKeepsItsMembersInThePool)
{
    NodePool pool;
    using Set = std::set<int, std::less<int>, PoolAllocator<int>>;
    Set set{std::less<int>(), PoolAllocator<int>(pool)};
    for (int i = 0; i < 20000; ++i)
        set.insert((i * 7919) % 20000);
    for (int i = 0; i < 20000; i += 2)
        set.erase(i);
    for (int i = 0; i < 10000; ++i)
        set.insert(-i);
    Set copy(set);
    EXPECT_EQ(copy.get_allocator(), set.get_allocator());
    std::vector<int> members(set.begin(), set.end());
    // The odd numbers below 20000, and 0 down to -9999.
    ASSERT_EQ(members.size(), 20000u);
    for (std::size_t i = 1; i < members.size(); ++i)
        ASSERT_LT(members[i - 1], members[i]);
    EXPECT_EQ(members.front(), -9999);
    EXPECT_EQ(members.back(), 19999);
    // A request for more than one object goes to the standard allocator.
    PoolAllocator<int> allocator(pool);
    int* many = allocator.allocate(4);
    many[3] = 1;
    allocator.deallocate(many, 4);
}

} // namespace
} // namespace tarsk
