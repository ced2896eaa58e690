/*
 * Tests the node pool behind the packet queues: alloc() hands out a node with reference count 1
 * and a capacity rounded up to a multiple of 512, and releasing the last reference puts it on a
 * free list ordered by capacity for reuse. Recycled nodes are picked by request size and grown
 * when too small. The pool reports double recycling and nodes without a pool on standard error.
 * Also checks the status texts of pcQueErr().
 */
#include "tessel/pktpool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Capacities of the free nodes in free-list order.
std::vector<int> freeCapacities(const pp::KxMemPool& pool)
{
    std::vector<int> capacities;
    for (const pp::KxMemNode* node : pool.freeNodes())
        capacities.push_back(node->capacity);
    return capacities;
}

TEST(KxMemPool, NewNodesHaveRoundedCapacityAndFreshIds)
{
    struct Case { int size; int capacity; };
    // Capacity is the size rounded up to a multiple of 512: 1 gives 512, 513 gives 1024, 4097
    // gives 4608; used keeps the requested size.
    const Case cases[] = {{1, 512}, {512, 512}, {513, 1024}, {4096, 4096}, {4097, 4608}};
    pp::KxMemPool pool;
    std::vector<pp::KxMemNode*> nodes;
    int expectedId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        pp::KxMemNode* node = pool.alloc(c.size);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->capacity, c.capacity);
        EXPECT_EQ(node->used, c.size);
        EXPECT_EQ(node->ref, 1);
        // Ids count from 0 per pool, one per node created.
        EXPECT_EQ(node->id, expectedId++);
        EXPECT_EQ(node->pool, &pool);
        std::memset(node->data, 0x5a, node->capacity);  // the whole capacity is usable
        nodes.push_back(node);
    }
    EXPECT_EQ(pool.createdCount(), expectedId);
    EXPECT_EQ(pool.freeCount(), 0);
    // Releasing the only reference of each node puts all five on the free list.
    for (pp::KxMemNode* node : nodes)
        pp::release_pnode(&node);
    EXPECT_EQ(pool.freeCount(), expectedId);
}

TEST(KxMemPool, RejectsSizesItCannotServe)
{
    pp::KxMemPool pool;
    // Zero and negative sizes are refused, and INT_MAX too: rounded up to a multiple of 512 it
    // would be 2147483648, past the int range.
    for (int size : {0, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(pool.alloc(size), nullptr);
    }
    EXPECT_EQ(pool.createdCount(), 0);
}

TEST(KxMemPool, SmallRequestTakesSmallestFreeNodeLargeRequestTheLargest)
{
    pp::KxMemPool pool;
    pp::KxMemNode* small = pool.alloc(1);
    pp::KxMemNode* large = pool.alloc(4096);
    pp::KxMemNode* a = small;
    pp::KxMemNode* b = large;
    pp::release_pnode(&a);
    pp::release_pnode(&b);
    // Free bytes 512 + 4096 = 4608, average over the two nodes 2304.
    EXPECT_EQ(pool.freeBytes(), 512 + 4096);
    EXPECT_EQ(pool.averageFree(), 2304);

    // A small request takes the 512 node; only the 4096 one is left, so the average becomes 4096.
    EXPECT_EQ(pool.alloc(100), small);
    EXPECT_EQ(pool.averageFree(), 4096);
    // The 3000 request takes the 4096 node without shrinking it, and the empty list averages 0,
    // not a division by zero.
    EXPECT_EQ(pool.alloc(3000), large);
    EXPECT_EQ(large->capacity, 4096);
    EXPECT_EQ(pool.averageFree(), 0);
    EXPECT_EQ(pool.createdCount(), 2);
    pp::release_pnode(&small);
    pp::release_pnode(&large);
}

TEST(KxMemPool, GrowsARecycledNodeThatIsTooSmall)
{
    pp::KxMemPool pool;
    pp::KxMemNode* node = pool.alloc(1);
    pp::KxMemNode* copy = node;
    pp::release_pnode(&copy);

    // The only free node holds 512, too little for 2000, so it is grown to the rounded 2048
    // instead of a new node being made.
    pp::KxMemNode* again = pool.alloc(2000);
    ASSERT_EQ(again, node);
    EXPECT_EQ(again->capacity, 2048);
    EXPECT_EQ(again->used, 2000);
    EXPECT_EQ(again->ref, 1);
    std::memset(again->data, 1, again->capacity);
    pp::release_pnode(&again);
    EXPECT_EQ(pool.freeBytes(), 2048);
}

TEST(KxMemPool, FreeListIsOrderedByCapacityEqualOnesInArrivalOrder)
{
    pp::KxMemPool pool;
    // Capacities 3072, 512, 1024 and 512 in that order.
    std::vector<pp::KxMemNode*> nodes = {pool.alloc(3000), pool.alloc(1), pool.alloc(600),
                                         pool.alloc(2)};
    // Ascending by capacity; the two 512 nodes stay in the order they were released, nodes[1]
    // before nodes[3].
    std::vector<const pp::KxMemNode*> expected = {nodes[1], nodes[3], nodes[2], nodes[0]};
    for (pp::KxMemNode* node : nodes)
        pp::release_pnode(&node);
    EXPECT_EQ(pool.freeNodes(), expected);
    EXPECT_EQ(freeCapacities(pool), (std::vector<int>{512, 512, 1024, 3072}));
    for (const pp::KxMemNode* node : pool.freeNodes()) {
        // Nodes on the free list carry no reference and no used bytes.
        EXPECT_EQ(node->ref, 0);
        EXPECT_EQ(node->used, 0);
    }
}

TEST(KxMemPool, RecyclingANodeTwiceIsReportedAndKeepsOneCopy)
{
    struct Case { int index; const char* prefix; };
    // The free list holds capacities 512, 1024, 1536: first, further in, last.
    const Case cases[] = {{0, "2.same node"}, {1, "3.same node"}, {2, "1.same node"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        pp::KxMemPool pool;
        pp::KxMemNode* nodes[] = {pool.alloc(512), pool.alloc(1024), pool.alloc(1536)};
        for (pp::KxMemNode* node : nodes)
            pool.recycle(node);

        CaptureStderr();
        pool.recycle(nodes[c.index]);
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(err, std::string(c.prefix) + ", can't double free, id=" +
                           std::to_string(nodes[c.index]->id) + ", ref=1\n");
        // The duplicate is not added: still three nodes and the same bytes.
        EXPECT_EQ(pool.freeCount(), 3);
        EXPECT_EQ(pool.freeBytes(), 512 + 1024 + 1536);
    }
}

TEST(KxMemPool, RecycleIgnoresNodesItDoesNotOwnOrThatAreNotReferenced)
{
    pp::KxMemPool pool;
    pp::KxMemPool other;
    pp::KxMemNode* foreign = other.alloc(10);
    pp::KxMemNode* unreferenced = pool.alloc(10);
    // Null, a node of another pool and a node with no reference are each ignored by recycle().
    unreferenced->ref = 0;

    pool.recycle(nullptr);
    pool.recycle(foreign);
    pool.recycle(unreferenced);
    EXPECT_EQ(pool.freeCount(), 0);

    // Restored so release_pnode can hand it back normally; the foreign node goes to its own pool.
    unreferenced->ref = 1;
    pp::release_pnode(&unreferenced);
    pp::release_pnode(&foreign);
    EXPECT_EQ(other.freeCount(), 1);
}

TEST(ReleasePnode, DropsOneReferenceAndRecyclesOnTheLast)
{
    pp::KxMemPool pool;
    pp::KxMemNode* node = pool.alloc(10);
    // Two references: the first release only drops one and nulls the caller's handle.
    node->ref = 2;

    pp::KxMemNode* handle = node;
    pp::release_pnode(&handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(node->ref, 1);
    EXPECT_EQ(pool.freeCount(), 0);

    handle = node;
    pp::release_pnode(&handle);
    EXPECT_EQ(node->ref, 0);
    EXPECT_EQ(pool.freeCount(), 1);

    // A stale handle released again stays harmless and silent.
    CaptureStderr();
    // Releasing a node that already has no reference changes nothing and prints nothing.
    handle = node;
    pp::release_pnode(&handle);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(node->ref, 0);
    EXPECT_EQ(pool.freeCount(), 1);

    // Both a null pointer to a handle and a null handle are accepted.
    pp::release_pnode(nullptr);
    pp::KxMemNode* none = nullptr;
    pp::release_pnode(&none);
}

TEST(ReleasePnode, NodeWithoutPoolFreesItsBuffer)
{
    // A node made outside any pool: releasing it reports the missing pool and frees its buffer,
    // nulling data and the handle.
    pp::KxMemNode node;
    node.data = static_cast<char*>(std::malloc(64));
    node.ref = 1;
    pp::KxMemNode* handle = &node;

    CaptureStderr();
    pp::release_pnode(&handle);
    EXPECT_EQ(GetCapturedStderr(), "[ERROR] *** KxMemNode's pool is NULL, exit\n");
    EXPECT_EQ(node.data, nullptr);
    EXPECT_EQ(node.ref, 0);
    EXPECT_EQ(handle, nullptr);
}

TEST(KxMemPool, ShowMemListsFreeNodesAndClearMemFreesThem)
{
    pp::KxMemPool pool;
    // big is id 0 with 1024 bytes, small is id 1 with 512, so the listing shows id 1 first.
    pp::KxMemNode* big = pool.alloc(1000);
    pp::KxMemNode* small = pool.alloc(10);
    pp::release_pnode(&big);
    pp::release_pnode(&small);

    CaptureStderr();
    pool.showMem("after");
    EXPECT_EQ(GetCapturedStderr(),
              "-------------- KxMemory show : after ----------\n"
              "node[0] (id=1) --> ref=0, used=0, total=512\n"
              "node[1] (id=0) --> ref=0, used=0, total=1024\n"
              "[end]\n\n");

    // clearMem() frees every free node but keeps the id counter: the next node gets id 2.
    pool.clearMem();
    EXPECT_EQ(pool.freeCount(), 0);
    EXPECT_EQ(pool.freeBytes(), 0);
    EXPECT_EQ(pool.averageFree(), 0);
    // Ids keep counting after the free nodes are gone.
    pp::KxMemNode* next = pool.alloc(1);
    EXPECT_EQ(next->id, 2);
    pp::release_pnode(&next);
}

TEST(PcQueErr, GivesTheFixedTextOfEachStatus)
{
    // Codes outside 0 to 5 other than -1 all share one fallback text.
    const std::pair<int, const char*> cases[] = {
        {-1, "default -1"}, {0, "no error (OK)"}, {1, "force exit"},     {2, "no data"},
        {3, "queue full"},  {4, "malloc failed"}, {5, "param error"},    {6, "unknow queue statu"},
        {7, "unknow queue statu"}, {-2, "unknow queue statu"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(pp::pcQueErr(static_cast<pp::KxQueueStatus>(code)), text) << code;
}

}  // namespace
