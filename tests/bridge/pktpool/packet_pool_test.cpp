/*
 * Tests a packet queue that carries nodes from its own node pool: push checks its input and can
 * wait for room or drop the oldest node, pop hands the node to the caller, and peek lends it with
 * an extra reference. read() streams bytes across nodes, returning each node to the pool once it
 * is used up. abort() makes every call return an abort status and wakes blocked readers. Also
 * checks the packed properties and the exported create and destroy functions. It also checks that
 * plain queues and packet pools each release their own kind of packet.
 */
#include "tessel/pktpool.h"

#include "watchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Generous time for a woken thread to finish, so a slow machine does not fail the test.
constexpr auto kSettles = 10s;

// The node's used length is the text length, and no terminator is copied.
pp::KxMemNode* textNode(pp::KxPacketPool& pool, const std::string& text)
{
    pp::KxMemNode* node = pool.alloc(static_cast<int>(text.size()));
    std::memcpy(node->data, text.data(), text.size());
    return node;
}

TEST(KxPacketPool, RefusesBadNodesCountsAndAbortedQueues)
{
    pp::KxPacketPool pool;
    pp::KxMemNode* node = pool.alloc(8);
    // A copy whose used length is negative, to test refusal without touching the real node.
    pp::KxMemNode negative = *node;
    negative.used = -1;

    EXPECT_EQ(pool.push(nullptr), pp::KX_QUEUE_PARAM_ERROR);
    EXPECT_EQ(pool.push(&negative), pp::KX_QUEUE_PARAM_ERROR);
    EXPECT_EQ(pool.push(&negative, 4, false), pp::KX_QUEUE_PARAM_ERROR);
    EXPECT_EQ(pool.pushDropOldest(nullptr, 4), pp::KX_QUEUE_PARAM_ERROR);
    // No count below 1 can ever make room: refused rather than waiting or dropping forever.
    EXPECT_EQ(pool.push(node, 0, true), pp::KX_QUEUE_PARAM_ERROR);
    EXPECT_EQ(pool.pushDropOldest(node, 0), pp::KX_QUEUE_PARAM_ERROR);
    EXPECT_EQ(pool.pop(nullptr, false), pp::KX_QUEUE_PARAM_ERROR);
    EXPECT_EQ(pool.count(), 0);

    // Once aborted, alloc() gives null and push, pushDropOldest and pop return KX_QUEUE_ABORT, pop
    // also nulling its out pointer.
    pool.abort();
    EXPECT_TRUE(pool.isAborted());
    EXPECT_EQ(pool.alloc(8), nullptr);
    EXPECT_EQ(pool.push(node), pp::KX_QUEUE_ABORT);
    EXPECT_EQ(pool.push(node, 4, true), pp::KX_QUEUE_ABORT);
    EXPECT_EQ(pool.pushDropOldest(node, 4), pp::KX_QUEUE_ABORT);
    pp::KxMemNode* out = node;
    EXPECT_EQ(pool.pop(&out, true), pp::KX_QUEUE_ABORT);
    EXPECT_EQ(out, nullptr);

    // Clearing the flag makes the same queue usable again.
    pool.setAbort(false);
    EXPECT_EQ(pool.push(node), pp::KX_QUEUE_OK);
    EXPECT_EQ(pool.count(), 1);
}

TEST(KxPacketPool, PushAndPopHandOverTheNode)
{
    pp::KxPacketPool pool;
    pp::KxMemNode* a = textNode(pool, "abc");
    pp::KxMemNode* b = textNode(pool, "defg");
    ASSERT_EQ(pool.push(a), pp::KX_QUEUE_OK);
    ASSERT_EQ(pool.push(b, 2, false), pp::KX_QUEUE_OK);
    EXPECT_EQ(pool.count(), 2);
    // Each queued node counts a fixed kNodePacketSize plus the queue's overhead, whatever its data
    // length: "abc" and "defg" cost the same.
    EXPECT_EQ(pool.bytes(), 2 * (pp::KxPacketPool::kNodePacketSize + pp::KxQueue::kPacketOverhead));
    // nodeAt() indexes from the head and gives null past the end.
    EXPECT_EQ(pool.nodeAt(0), a);
    EXPECT_EQ(pool.nodeAt(1), b);
    EXPECT_EQ(pool.nodeAt(2), nullptr);

    pp::KxMemNode* out = nullptr;
    // The popped node keeps its one reference, now the caller's; releaseNode() returns it to the
    // pool and nulls the handle.
    ASSERT_EQ(pool.pop(&out, false), pp::KX_QUEUE_OK);
    EXPECT_EQ(out, a);
    EXPECT_EQ(out->ref, 1);
    EXPECT_EQ(std::string(out->data, out->used), "abc");
    pool.releaseNode(&out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(pool.memPool().freeCount(), 1);

    ASSERT_EQ(pool.popTimed(&out, 10), pp::KX_QUEUE_OK);
    EXPECT_EQ(out, b);
    pool.releaseNode(&out);
    // An empty queue answers KX_QUEUE_NO_DATA once the wait runs out, with a null out pointer.
    EXPECT_EQ(pool.popTimed(&out, 10), pp::KX_QUEUE_NO_DATA);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.bytes(), 0);

    // Recycled nodes come back instead of new ones.
    pp::KxMemNode* again = pool.alloc(100);
    EXPECT_TRUE(again == a || again == b);
    EXPECT_EQ(pool.memPool().createdCount(), 2);
    pool.releaseNode(&again);

    // clearMem() frees the recycled nodes.
    pool.clearMem();
    EXPECT_EQ(pool.memPool().freeCount(), 0);
}

TEST(KxPacketPool, PushDropOldestReleasesTheOldestNodeWhenFull)
{
    pp::KxPacketPool pool;
    pp::KxMemNode* a = textNode(pool, "a");
    pp::KxMemNode* b = textNode(pool, "b");
    pp::KxMemNode* c = textNode(pool, "c");
    ASSERT_EQ(pool.pushDropOldest(a, 2), pp::KX_QUEUE_OK);
    ASSERT_EQ(pool.pushDropOldest(b, 2), pp::KX_QUEUE_OK);
    EXPECT_EQ(pool.memPool().freeCount(), 0);

    // With room for two, the third push releases the oldest node a, whose last reference goes, so
    // it lands on the free list.
    ASSERT_EQ(pool.pushDropOldest(c, 2), pp::KX_QUEUE_OK);
    EXPECT_EQ(pool.count(), 2);
    EXPECT_EQ(pool.nodeAt(0), b);
    EXPECT_EQ(pool.nodeAt(1), c);
    EXPECT_EQ(a->ref, 0);
    EXPECT_EQ(pool.memPool().freeNodes(), std::vector<const pp::KxMemNode*>{a});
}

TEST(KxPacketPool, PeekHandsOutAnExtraReference)
{
    pp::KxPacketPool pool;
    pp::KxMemNode* out = nullptr;
    EXPECT_EQ(pool.peek(&out, false), pp::KX_QUEUE_NO_DATA);

    pp::KxMemNode* node = textNode(pool, "x");
    ASSERT_EQ(pool.push(node), pp::KX_QUEUE_OK);
    // Peek leaves the node queued and adds a reference, so it reaches the free list only after
    // both the popper and the peeker release it.
    ASSERT_EQ(pool.peek(&out, false), pp::KX_QUEUE_OK);
    EXPECT_EQ(out, node);
    EXPECT_EQ(node->ref, 2);
    EXPECT_EQ(pool.count(), 1);

    pp::KxMemNode* popped = nullptr;
    ASSERT_EQ(pool.pop(&popped, false), pp::KX_QUEUE_OK);
    pool.releaseNode(&popped);
    EXPECT_EQ(pool.memPool().freeCount(), 0);  // the peeker still holds it
    pool.releaseNode(&out);
    EXPECT_EQ(pool.memPool().freeCount(), 1);
}

TEST(KxPacketPool, PeekOfANodeWithoutReferencesReportsIt)
{
    pp::KxPacketPool pool;
    pp::KxMemNode* node = textNode(pool, "x");
    ASSERT_EQ(pool.push(node), pp::KX_QUEUE_OK);
    // A negative count forced on a queued node: peek is expected to report it and leave the count
    // at 0.
    node->ref = -3;

    pp::KxMemNode* out = nullptr;
    CaptureStderr();
    EXPECT_EQ(pool.peek(&out, false), pp::KX_QUEUE_OK);
    EXPECT_EQ(GetCapturedStderr(), "[ERROR] *** KxMemNode invalid ref\n");
    EXPECT_EQ(node->ref, 0);
    node->ref = 1;  // lets clear() return it normally
}

TEST(KxPacketPool, ReadStreamsBytesAcrossNodes)
{
    pp::KxPacketPool pool;
    // Three nodes of 5, 3 and 3 bytes.
    for (const char* part : {"hello", "wor", "ld!"})
        ASSERT_EQ(pool.push(textNode(pool, part)), pp::KX_QUEUE_OK);

    char buffer[16] = {};
    // A zero length or a null buffer is refused.
    EXPECT_EQ(pool.read(buffer, 0), pp::KX_QUEUE_PARAM_ERROR);
    EXPECT_EQ(pool.read(nullptr, 4), pp::KX_QUEUE_PARAM_ERROR);

    // Two bytes come from the first node, which stays queued, partly read.
    ASSERT_EQ(pool.read(buffer, 2), pp::KX_QUEUE_OK);
    EXPECT_EQ(std::string(buffer, 2), "he");
    EXPECT_EQ(pool.memPool().freeCount(), 0);

    // "llo" ends the first node, "wor" the second and "l" starts the third: the first two go back
    // to the pool.
    ASSERT_EQ(pool.read(buffer, 7), pp::KX_QUEUE_OK);
    EXPECT_EQ(std::string(buffer, 7), "lloworl");
    EXPECT_EQ(pool.memPool().freeCount(), 2);  // the first two nodes are used up

    ASSERT_EQ(pool.read(buffer, 2), pp::KX_QUEUE_OK);
    EXPECT_EQ(std::string(buffer, 2), "d!");
    EXPECT_EQ(pool.memPool().freeCount(), 3);
    EXPECT_EQ(pool.count(), 0);
}

TEST(KxPacketPool, ReadWaitsForMoreNodesAndEndsOnAbort)
{
    // Fails the run instead of hanging if a read never returns.
    Watchdog watchdog(30s, "read");
    pp::KxPacketPool pool;
    char buffer[8] = {};
    // The read needs 4 bytes: after "ab" it must still wait, and "cdef" completes it with "abcd".
    auto reader = std::async(std::launch::async, [&] { return pool.read(buffer, 4); });
    ASSERT_EQ(pool.push(textNode(pool, "ab")), pp::KX_QUEUE_OK);
    EXPECT_EQ(reader.wait_for(50ms), std::future_status::timeout);
    ASSERT_EQ(pool.push(textNode(pool, "cdef")), pp::KX_QUEUE_OK);
    ASSERT_EQ(reader.wait_for(kSettles), std::future_status::ready);
    EXPECT_EQ(reader.get(), pp::KX_QUEUE_OK);
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    // "ef" stays as the partly read node; a clear meanwhile returns it to the pool.
    EXPECT_EQ(pool.memPool().freeCount(), pool.memPool().createdCount() - 1);
    // clear() also returns the partly read node, so every node made is free again.
    pool.clear();
    EXPECT_EQ(pool.memPool().freeCount(), pool.memPool().createdCount());

    // Nothing is queued, so this read waits until abort() wakes it with KX_QUEUE_ABORT.
    auto stuck = std::async(std::launch::async, [&] { return pool.read(buffer, 4); });
    EXPECT_EQ(stuck.wait_for(50ms), std::future_status::timeout);
    pool.abort();
    ASSERT_EQ(stuck.wait_for(kSettles), std::future_status::ready);
    EXPECT_EQ(stuck.get(), pp::KX_QUEUE_ABORT);
}

TEST(KxPacketPool, PropertiesComeBackAsOnePackedValue)
{
    pp::KxPacketPool pool;
    // The two ints come back packed: first in the high 32 bits, second in the low, where -2 is
    // 0xFFFFFFFE.
    pool.setProperty("rate", 48000, -2);
    int a = 7;
    int b = 7;
    EXPECT_EQ(pool.getProperty("rate", &a, &b),
              static_cast<int64_t>((uint64_t{48000} << 32) | 0xFFFFFFFEu));
    EXPECT_EQ(a, 48000);
    EXPECT_EQ(b, -2);

    // Setting the same name again replaces both values.
    pool.setProperty("rate", 1, 2);
    EXPECT_EQ(pool.getProperty("rate"), (int64_t{1} << 32) | 2);

    // An unknown name gives 0 and zeroes both out values; a null name is ignored and reads as 0.
    EXPECT_EQ(pool.getProperty("missing", &a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    pool.setProperty(nullptr, 1, 1);
    EXPECT_EQ(pool.getProperty(nullptr), 0);
}

TEST(KxPacketPool, CreateAndDestroyThroughTheExportedFunctions)
{
    // destroy_pktpool() frees the pool with anything still queued, nulls the handle, and accepts a
    // null handle or a null pointer.
    pp::Abstract_PacketPool* pool = pp::create_pktpool();
    ASSERT_NE(pool, nullptr);
    // Nodes still queued at destruction go back to the pool, which frees them.
    ASSERT_EQ(pool->push(pool->alloc(100)), pp::KX_QUEUE_OK);
    pp::destroy_pktpool(&pool);
    EXPECT_EQ(pool, nullptr);
    pp::destroy_pktpool(&pool);
    pp::destroy_pktpool(nullptr);
}

// Plain queues hold malloc'd buffers, packet pools hold nodes; whichever kind is created
// first, each must give its packets back its own way (a node must never reach free(), a
// buffer never release_pnode).
TEST(PacketRelease, PlainQueuesAndPacketPoolsReleaseTheirOwnPackets)
{
    // Each kind is made first in one pass, so neither creation order may change how the other
    // releases packets.
    for (bool queueFirst : {true, false}) {
        SCOPED_TRACE(queueFirst ? "queue first" : "pool first");
        std::unique_ptr<pp::KxQueue> queue;
        std::unique_ptr<pp::KxPacketPool> pool;
        if (queueFirst)
            queue = std::make_unique<pp::KxQueue>();
        pool = std::make_unique<pp::KxPacketPool>();
        if (!queueFirst)
            queue = std::make_unique<pp::KxQueue>();

        pp::KxPacket packet;
        packet.data = std::malloc(32);
        packet.size = 32;
        ASSERT_EQ(queue->put(packet), pp::KX_QUEUE_OK);
        pp::KxMemNode* node = pool->alloc(32);
        ASSERT_EQ(pool->push(node), pp::KX_QUEUE_OK);

        // clear() on the queue frees its buffer, while the pool's clear returns the node with no
        // reference left to its free list.
        queue->clear();
        pool->clear();
        EXPECT_EQ(node->ref, 0);
        EXPECT_EQ(pool->memPool().freeNodes(), std::vector<const pp::KxMemNode*>{node});

        // The same on destruction with packets still queued.
        packet.data = std::malloc(32);
        ASSERT_EQ(queue->put(packet), pp::KX_QUEUE_OK);
        // This alloc reuses the node just freed, so the free list is empty again.
        ASSERT_EQ(pool->push(pool->alloc(32)), pp::KX_QUEUE_OK);
        pp::KxMemNode* dropped = pool->alloc(32);
        // A limit of 1 drops the node queued above, the only one on the free list afterwards; both
        // queues are then destroyed with packets still in them.
        ASSERT_EQ(pool->pushDropOldest(dropped, 1), pp::KX_QUEUE_OK);
        EXPECT_EQ(pool->memPool().freeCount(), 1);
    }
}

}  // namespace
