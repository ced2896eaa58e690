/*
 * Exercises bg channels, either a named pair whose ends come from Channel_Mgr::create and connect
 * (open connects, or creates when the name is unknown), or a standalone Channel whose otherEnd()
 * gives the peer. What one end writes the other reads as whole messages, and sameEnd() hands out
 * further handles on the same pipes for several threads. Reads return a byte count, 0 after an
 * abort, on a timeout or for an empty message, and -1 for bad arguments. An abort wakes blocked
 * readers and drops later writes but keeps queued messages, while exitAll aborts every channel
 * until a new manager exists.
 */
#include "tessel/channel.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Upper bound on waits for background work, so a hang fails the test instead of stalling the
// suite.
constexpr auto kWatchdog = 30s;

// Waits at most 1000 ms. A negative result is clamped to 0, so an error, a timeout and an empty
// message all read as "". A message longer than `size` is cut, and its rest is lost.
std::string readText(bg::Channel* channel, int size = 64)
{
    std::vector<char> buf(static_cast<size_t>(size));
    const int n = channel->readTimed(buf.data(), size, 1000);
    return std::string(buf.data(), static_cast<size_t>(std::max(n, 0)));
}

void writeText(bg::Channel* channel, const std::string& text)
{
    // ASSERT inside a void helper only leaves the helper; the calling test goes on running.
    ASSERT_EQ(channel->write(text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
}

TEST(ChannelTest, CreatorAndConnectorTalkBothWays)
{
    bg::Channel_Mgr mgr;
    bg::Channel* a = mgr.create("x");
    bg::Channel* b = mgr.connect("x");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    writeText(a, "hi");
    char buf[16] = {};
    // read blocks until a message arrives and returns its length; the zeroed buffer supplies the
    // terminator for the string compare.
    EXPECT_EQ(b->read(buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "hi");

    writeText(b, "back");
    EXPECT_EQ(readText(a), "back");

    // A second handle on either end shares its pipes.
    bg::Channel* a2 = mgr.create("x");
    bg::Channel* b2 = mgr.connect("x");
    writeText(a2, "again");
    EXPECT_EQ(readText(b2), "again");
    // release also clears the caller's pointer, shown here for a2.
    mgr.release(&a2);
    mgr.release(&b2);
    EXPECT_EQ(a2, nullptr);
}

TEST(ChannelTest, ConnectNeedsACreatorAndOpenFallsBackToCreate)
{
    bg::Channel_Mgr mgr;
    // connect needs an existing creator for the name, and null names are refused by both calls.
    EXPECT_EQ(mgr.connect("nobody"), nullptr);
    EXPECT_EQ(mgr.connect(nullptr), nullptr);
    EXPECT_EQ(mgr.create(nullptr), nullptr);

    // The first open finds no creator and creates; the second finds it and connects, so the two
    // can talk.
    bg::Channel* creator = mgr.open("nobody");
    ASSERT_NE(creator, nullptr);
    bg::Channel* other = mgr.open("nobody");
    ASSERT_NE(other, nullptr);
    writeText(creator, "ping");
    EXPECT_EQ(readText(other), "ping");
}

TEST(ChannelTest, MessagesKeepTheirBoundaries)
{
    bg::Channel creator;
    std::unique_ptr<bg::Channel> other(creator.otherEnd());

    writeText(&creator, "0123456789");
    writeText(&creator, "next");
    writeText(&creator, "");
    char small[4];
    // Reading 4 bytes of the 10-byte message returns "0123" and discards the other six, since the
    // next read yields "next".
    EXPECT_EQ(other->read(small, sizeof small), 4);
    EXPECT_EQ(std::string(small, 4), "0123");
    EXPECT_EQ(readText(other.get()), "next");
    // An empty message is a message of its own, not lost.
    char byte = 'z';
    // The empty message is consumed with result 0 and leaves the byte untouched. The zero-timeout
    // read on the now empty queue then returns 0 at once.
    EXPECT_EQ(other->read(&byte, 1), 0);
    EXPECT_EQ(other->readTimed(&byte, 1, 0), 0);
    EXPECT_EQ(byte, 'z');
}

TEST(ChannelTest, BadLengthsAreRefused)
{
    bg::Channel creator;
    std::unique_ptr<bg::Channel> other(creator.otherEnd());
    char buf[4];
    // A negative length or null buffer gives -1 and leaves the queue as it was, so "kept" is still
    // delivered afterwards.
    EXPECT_EQ(creator.write(buf, -1), -1);
    EXPECT_EQ(creator.write(nullptr, 3), -1);
    writeText(&creator, "kept");
    EXPECT_EQ(other->read(buf, -1), -1);
    EXPECT_EQ(other->read(nullptr, 4), -1);
    EXPECT_EQ(readText(other.get()), "kept");
}

TEST(ChannelTest, TimedReadOnAnEmptyPipeWaitsThenGivesZero)
{
    bg::Channel creator;
    char buf[4];
    const auto start = std::chrono::steady_clock::now();
    // Nothing is written, so the read waits the full 50 ms and returns 0. 45 ms allows for timer
    // slack, and 5 s catches a wait that ignores the timeout.
    EXPECT_EQ(creator.readTimed(buf, sizeof buf, 50), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 45ms);
    EXPECT_LT(waited, 5s);
}

TEST(ChannelTest, AbortWakesABlockedReaderAndKeepsQueuedMessages)
{
    bg::Channel creator;
    std::unique_ptr<bg::Channel> other(creator.otherEnd());
    auto blocked = std::async(std::launch::async, [&] {
        char buf[4];
        return creator.read(buf, sizeof buf);
    });
    // Still pending after 50 ms shows that the reader is really blocked before the abort.
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    // The abort is made through the peer, yet the creator reports aborted: both ends share the
    // abort state.
    other->abort();
    ASSERT_EQ(blocked.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(blocked.get(), 0);
    EXPECT_TRUE(creator.isAborted());

    // Messages queued before an abort are still delivered; later ones are dropped.
    bg::Channel second;
    std::unique_ptr<bg::Channel> reader(second.otherEnd());
    writeText(&second, "before");
    second.abort();
    // The write after the abort still reports its full length, but nothing arrives, so the second
    // read times out and gives "".
    writeText(&second, "after");
    EXPECT_EQ(readText(reader.get()), "before");
    EXPECT_EQ(readText(reader.get()), "");
}

TEST(ChannelTest, HandlesOutliveEachOther)
{
    auto* creator = new bg::Channel;
    bg::Channel* other = creator->otherEnd();
    writeText(creator, "left behind");
    // destroy frees the handle and clears the pointer, while the queued message stays readable
    // through the other handle.
    creator->destroy(&creator);
    EXPECT_EQ(creator, nullptr);
    EXPECT_EQ(readText(other), "left behind");
    // Dropping one handle does not abort a pipe another handle still uses.
    EXPECT_FALSE(other->isAborted());
    other->destroy(&other);
}

TEST(ChannelTest, ExitAllAbortsEveryChannelUntilTheNextManager)
{
    // Held by pointer so it can be replaced later in the test.
    auto mgr = std::make_unique<bg::Channel_Mgr>();
    bg::Channel* stored = mgr->create("worker");
    bg::Channel* peer = mgr->connect("worker");
    bg::Channel loose;
    std::unique_ptr<bg::Channel> looseOther(loose.otherEnd());
    auto blocked = std::async(std::launch::async, [&] {
        char buf[4];
        return peer->read(buf, sizeof buf);
    });
    EXPECT_EQ(blocked.wait_for(20ms), std::future_status::timeout);

    mgr->exitAll();
    ASSERT_EQ(blocked.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(blocked.get(), 0);
    EXPECT_TRUE(stored->isAborted());
    // `loose` was never registered with the manager, yet exitAll aborts it too.
    EXPECT_TRUE(loose.isAborted());
    writeText(&loose, "dropped");
    EXPECT_EQ(readText(looseOther.get()), "");

    // make_unique builds the new manager before the assignment destroys the old one. Channels made
    // afterwards start unaborted.
    mgr = std::make_unique<bg::Channel_Mgr>();
    bg::Channel fresh;
    std::unique_ptr<bg::Channel> freshOther(fresh.otherEnd());
    EXPECT_FALSE(fresh.isAborted());
    writeText(&fresh, "alive");
    EXPECT_EQ(readText(freshOther.get()), "alive");
}

// Two producers and two consumers share one channel; every message arrives exactly once
// and each consumer sees each producer's messages in the order they were written.
TEST(ChannelTest, TwoProducersTwoConsumersLoseNothing)
{
    constexpr int kProducers = 2;
    // 2 producers × 50000 gives 100000 messages in all.
    constexpr int kPerProducer = 50000;
    // Marks the stop message. One is written per consumer, after both producers have joined, so it
    // is last in the queue.
    constexpr int kStop = -1;
    struct Message {
        int producer;
        int seq;
    };

    bg::Channel_Mgr mgr;
    bg::Channel* creator = mgr.create("stress");
    bg::Channel* consumerEnd = mgr.connect("stress");
    std::array<std::vector<Message>, 2> received;

    // All threads run inside one async task so the watchdog below can bound the whole exchange.
    auto run = std::async(std::launch::async, [&] {
        std::vector<std::thread> threads;
        for (int c = 0; c < 2; ++c) {
            // Each consumer reads through its own sameEnd handle on the connecting end. It stops
            // on a short read (0 after an abort) or on a stop message, then deletes its handle.
            threads.emplace_back([&, c, handle = consumerEnd->sameEnd()] {
                Message message{};
                while (handle->read(&message, sizeof message) == sizeof message && message.producer != kStop)
                    received[static_cast<size_t>(c)].push_back(message);
                delete handle;
            });
        }
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p, handle = creator->sameEnd()] {
                for (int i = 0; i < kPerProducer; ++i) {
                    const Message message{p, i};
                    handle->write(&message, sizeof message);
                }
                delete handle;
            });
        }
        for (auto& t : producers)
            t.join();
        const Message stop{kStop, 0};
        creator->write(&stop, sizeof stop);
        // Two stop messages, one for each consumer, since each exits after reading one.
        creator->write(&stop, sizeof stop);
        for (auto& t : threads)
            t.join();
    });
    if (run.wait_for(kWatchdog) != std::future_status::ready) {
        // Aborting wakes any consumer still blocked, so the task can finish before the test fails.
        creator->abort();
        run.wait();
        FAIL() << "messages stopped flowing";
    }

    std::set<std::pair<int, int>> seen;
    size_t total = 0;
    for (const auto& consumed : received) {
        // Starting each producer's last seen sequence at -1 and requiring a strict increase checks
        // per-producer order within this consumer.
        std::array<int, kProducers> lastSeq{-1, -1};
        for (const Message& m : consumed) {
            ASSERT_TRUE(m.producer >= 0 && m.producer < kProducers);
            ASSERT_GT(m.seq, lastSeq[static_cast<size_t>(m.producer)]) << "order broken for producer " << m.producer;
            lastSeq[static_cast<size_t>(m.producer)] = m.seq;
            seen.emplace(m.producer, m.seq);
        }
        total += consumed.size();
    }
    // Both the total and the set must reach 100000: a lost message lowers both counts, while a
    // duplicate raises the total above the set size.
    EXPECT_EQ(total, static_cast<size_t>(kProducers * kPerProducer)) << "duplicates or losses";
    EXPECT_EQ(seen.size(), static_cast<size_t>(kProducers * kPerProducer));
}

}  // namespace
