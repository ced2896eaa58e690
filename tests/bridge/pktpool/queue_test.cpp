/*
 * Exercises the packet queue from outside: FIFO order, count and byte totals, timed and blocking
 * get and peek, bounded put that refuses or waits, abort, and clear. Each blocking call runs on a
 * std::async thread and is judged by two helpers. stillBlocked expects the call to still be
 * waiting after a short moment, and finishes expects it to return within ten seconds. Every
 * multi-threaded test holds a Watchdog, so a deadlock ends the program with a message instead of
 * hanging the run.
 */
#include "tessel/pktpool.h"

#include "watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A short wait that a call blocked for good would still be in; it never makes a test pass
// that should fail, at worst a fault goes unseen on a very slow run.
constexpr auto kStillBlocked = 50ms;
// Upper bound for a call that was just released to return; it is long so that a slow run cannot
// turn a correct wake-up into a failure.
constexpr auto kSettles = 10s;

// After a successful put the queue owns the buffer, and clear or the queue's destruction frees it;
// after a refused put it stays the caller's to free. The tests only read size, never the contents.
pp::KxPacket mallocPacket(int size)
{
    pp::KxPacket packet;
    packet.data = std::malloc(size);
    packet.size = size;
    return packet;
}

template <typename T>
bool finishes(std::future<T>& f)
{
    // Does not read the value, so a following get() on the future returns at once.
    return f.wait_for(kSettles) == std::future_status::ready;
}

template <typename T>
bool stillBlocked(std::future<T>& f)
{
    // Called before the releasing action, this shows that the call really waits rather than
    // returning early.
    return f.wait_for(kStillBlocked) == std::future_status::timeout;
}

// put appends at the tail and at() counts from the head; at() gives an empty optional for -1 and
// for any index equal to count. bytes() adds kPacketOverhead per packet: here 60 plus three
// overheads, then 50 plus two after one get.
TEST(KxQueue, KeepsFifoOrderCountAndBytes)
{
    pp::KxQueue queue;
    for (int size : {10, 20, 30})
        ASSERT_EQ(queue.put(mallocPacket(size)), pp::KX_QUEUE_OK);
    EXPECT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.bytes(), 10 + 20 + 30 + 3 * pp::KxQueue::kPacketOverhead);
    EXPECT_EQ(queue.at(2)->size, 30);
    EXPECT_FALSE(queue.at(3).has_value());
    EXPECT_FALSE(queue.at(-1).has_value());

    pp::KxPacket out;
    // With data present, a non-waiting peek returns OK at once and copies the head without
    // removing it, so nothing is freed here.
    ASSERT_EQ(queue.peek(&out, false), pp::KX_QUEUE_OK);
    EXPECT_EQ(out.size, 10);
    EXPECT_EQ(queue.count(), 3);

    ASSERT_EQ(queue.get(&out, false), pp::KX_QUEUE_OK);
    EXPECT_EQ(out.size, 10);
    // get hands the buffer to the caller, hence the free, while the two remaining buffers stay the
    // queue's.
    std::free(out.data);
    EXPECT_EQ(queue.count(), 2);
    EXPECT_EQ(queue.bytes(), 20 + 30 + 2 * pp::KxQueue::kPacketOverhead);
    EXPECT_EQ(queue.at(0)->size, 20);

    queue.clear();  // frees both buffers
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(queue.bytes(), 0);
    // A non-waiting get on an empty queue reports NO_DATA instead of blocking.
    EXPECT_EQ(queue.get(&out, false), pp::KX_QUEUE_NO_DATA);

    // Whatever is still queued when the queue goes is freed with it.
    ASSERT_EQ(queue.put(mallocPacket(5)), pp::KX_QUEUE_OK);
}

TEST(KxQueue, GetOnEmptyQueueWaitsOnlyAsLongAsAsked)
{
    struct Case { int timeoutMs; std::chrono::milliseconds atLeast, below; };
    // Each case gives a timeout in milliseconds, the least time the call must take and a bound it
    // must stay under. Zero and negative timeouts return at once, within 40 ms for scheduling. A
    // 50 ms timeout must wait at least that long but end well before 2000 ms.
    const Case cases[] = {{0, 0ms, 40ms}, {-5, 0ms, 40ms}, {50, 50ms, 2000ms}};
    pp::KxQueue queue;
    for (const Case& c : cases) {
        // Tags any failure with its timeout, so the failing case can be told apart.
        SCOPED_TRACE(c.timeoutMs);
        pp::KxPacket out;
        const auto start = Clock::now();
        EXPECT_EQ(queue.get(&out, c.timeoutMs), pp::KX_QUEUE_NO_DATA);
        const auto elapsed = Clock::now() - start;
        EXPECT_GE(elapsed, c.atLeast);
        EXPECT_LT(elapsed, c.below);
    }
}

// Both orders pass: a get already waiting must wake for the put, and a get started after it finds
// the packet at once. In either case the getter thread owns and frees the buffer.
TEST(KxQueue, TimedGetTakesAPacketArrivingWhileItWaits)
{
    Watchdog watchdog(30s, "timed get");
    pp::KxQueue queue;
    auto getter = std::async(std::launch::async, [&] {
        pp::KxPacket out;
        const pp::KxQueueStatus status = queue.get(&out, 5000);
        std::free(out.data);
        return status;
    });
    ASSERT_EQ(queue.put(mallocPacket(8)), pp::KX_QUEUE_OK);
    ASSERT_TRUE(finishes(getter));
    EXPECT_EQ(getter.get(), pp::KX_QUEUE_OK);
}

TEST(KxQueue, BoundedPutRefusesOrWaitsWhenFull)
{
    Watchdog watchdog(30s, "bounded put");
    pp::KxQueue queue;
    pp::KxPacket refused;
    // A limit of 0 is rejected as a parameter error; the default packet has no buffer, so there is
    // nothing to free.
    EXPECT_EQ(queue.put(refused, 0, false), pp::KX_QUEUE_PARAM_ERROR);
    ASSERT_EQ(queue.put(mallocPacket(1), 2, false), pp::KX_QUEUE_OK);
    ASSERT_EQ(queue.put(mallocPacket(2), 2, false), pp::KX_QUEUE_OK);

    pp::KxPacket third = mallocPacket(3);
    // FULL leaves both the packet and the count untouched, so the same packet can be handed to the
    // waiting put below.
    EXPECT_EQ(queue.put(third, 2, false), pp::KX_QUEUE_FULL);
    EXPECT_EQ(queue.count(), 2);

    auto producer = std::async(std::launch::async, [&] { return queue.put(third, 2, true); });
    EXPECT_TRUE(stillBlocked(producer));
    pp::KxPacket out;
    ASSERT_EQ(queue.get(&out, false), pp::KX_QUEUE_OK);
    std::free(out.data);
    ASSERT_TRUE(finishes(producer));
    EXPECT_EQ(producer.get(), pp::KX_QUEUE_OK);
    // The head of size 1 was removed, so the queue holds the size-2 packet and then, at index 1,
    // the one the woken producer added.
    EXPECT_EQ(queue.at(1)->size, 3);
}

// Abort wakes a put waiting for room and a get and peek waiting for data, and each returns ABORT.
// After that every call returns ABORT, even a non-waiting one on a queue holding data, until
// setAbort(false) brings back normal use.
TEST(KxQueue, AbortReleasesEveryWaiterAndLaterCallsUntilCleared)
{
    Watchdog watchdog(30s, "abort");
    pp::KxQueue queue;
    ASSERT_EQ(queue.put(mallocPacket(1), 1, false), pp::KX_QUEUE_OK);
    pp::KxPacket extra = mallocPacket(2);
    auto blockedPut = std::async(std::launch::async, [&] { return queue.put(extra, 1, true); });

    // A second, empty queue lets get and peek block for lack of data while the first queue's put
    // blocks on its limit of 1.
    pp::KxQueue empty;
    auto blockedGet = std::async(std::launch::async, [&] {
        pp::KxPacket out;
        return empty.get(&out, true);
    });
    auto blockedPeek = std::async(std::launch::async, [&] {
        pp::KxPacket out;
        return empty.peek(&out, true);
    });
    EXPECT_TRUE(stillBlocked(blockedPut));
    EXPECT_TRUE(stillBlocked(blockedGet));

    // Abort comes after put and get were seen waiting, so their ABORT results come from being
    // woken, not from meeting an already aborted queue.
    queue.abort();
    empty.abort();
    empty.abort();  // a second abort changes nothing
    ASSERT_TRUE(finishes(blockedPut));
    ASSERT_TRUE(finishes(blockedGet));
    ASSERT_TRUE(finishes(blockedPeek));
    EXPECT_EQ(blockedPut.get(), pp::KX_QUEUE_ABORT);
    std::free(extra.data);  // a refused packet stays the caller's
    EXPECT_EQ(blockedGet.get(), pp::KX_QUEUE_ABORT);
    EXPECT_EQ(blockedPeek.get(), pp::KX_QUEUE_ABORT);

    pp::KxPacket out;
    EXPECT_EQ(queue.get(&out, false), pp::KX_QUEUE_ABORT);
    EXPECT_EQ(queue.peek(&out, false), pp::KX_QUEUE_ABORT);
    // The empty default packet owns no buffer, so its refusal needs no free.
    EXPECT_EQ(queue.put(pp::KxPacket{}), pp::KX_QUEUE_ABORT);
    EXPECT_TRUE(queue.isAborted());

    queue.setAbort(false);
    EXPECT_FALSE(queue.isAborted());
    // The size-1 packet queued before the abort survives it and comes back once the flag is
    // cleared.
    ASSERT_EQ(queue.get(&out, false), pp::KX_QUEUE_OK);
    std::free(out.data);
}

// clear empties a full queue and wakes a producer waiting for room, whose packet then becomes the
// only entry; the queue owns it from then on.
TEST(KxQueue, ClearGivesRoomToABlockedProducer)
{
    Watchdog watchdog(30s, "clear");
    pp::KxQueue queue;
    ASSERT_EQ(queue.put(mallocPacket(1), 1, false), pp::KX_QUEUE_OK);
    auto producer =
        std::async(std::launch::async, [&] { return queue.put(mallocPacket(2), 1, true); });
    EXPECT_TRUE(stillBlocked(producer));
    queue.clear();
    ASSERT_TRUE(finishes(producer));
    EXPECT_EQ(producer.get(), pp::KX_QUEUE_OK);
    EXPECT_EQ(queue.count(), 1);
}

// A peek and a get both wait on an empty queue, and one put must finish both. The peek returns OK
// without removing anything, and the get then takes the packet.
TEST(KxQueue, AWaitingPeekDoesNotSwallowTheWakeUpOfAWaitingConsumer)
{
    Watchdog watchdog(30s, "peek and get");
    pp::KxQueue queue;
    auto peeker = std::async(std::launch::async, [&] {
        pp::KxPacket out;
        return queue.peek(&out, true);
    });
    EXPECT_TRUE(stillBlocked(peeker));
    auto consumer = std::async(std::launch::async, [&] {
        pp::KxPacket out;
        const pp::KxQueueStatus status = queue.get(&out, true);
        std::free(out.data);
        return status;
    });
    EXPECT_TRUE(stillBlocked(consumer));

    ASSERT_EQ(queue.put(mallocPacket(4)), pp::KX_QUEUE_OK);
    // If the peek hangs, the && skips waiting on the consumer; bothDone is false either way.
    const bool bothDone = finishes(peeker) && finishes(consumer);
    queue.abort();  // lets a stuck waiter go, so the failure is reported instead of hanging
    EXPECT_TRUE(bothDone);
    // After the abort, a waiter that had been stuck returns ABORT, so these checks fail with a
    // value instead of blocking in get().
    EXPECT_EQ(peeker.get(), pp::KX_QUEUE_OK);
    EXPECT_EQ(consumer.get(), pp::KX_QUEUE_OK);
}

}  // namespace
