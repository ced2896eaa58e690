// Many threads through one packet pool: no packet may be lost, duplicated or freed twice, and
// no thread may hang, whether the run drains normally or is aborted half-way.
#include "tessel/pktpool.h"

#include "watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr int kNodes = 200000;
constexpr int kProducers = 2;
constexpr int kConsumers = 2;
constexpr int kMaxQueued = 64;
constexpr int kMinSize = static_cast<int>(sizeof(uint32_t)) + 1;  // room for both stamps
constexpr int kMaxSize = 8192;
constexpr uint32_t kEndMark = kNodes;  // sequence number that tells a consumer to stop
constexpr auto kTimeLimit = 240s;      // generous for sanitizer builds on a busy machine

// Each node carries its sequence number at the front and its low byte at the end.
void stamp(pp::KxMemNode* node, uint32_t seq)
{
    std::memcpy(node->data, &seq, sizeof seq);
    node->data[node->used - 1] = static_cast<char>(seq);
}

bool readStamp(const pp::KxMemNode* node, uint32_t* seq)
{
    if (node->used < kMinSize || node->used > node->capacity)
        return false;
    std::memcpy(seq, node->data, sizeof *seq);
    return node->data[node->used - 1] == static_cast<char>(*seq);
}

enum class Ending { Drain, AbortMidway };

class PacketPoolStress : public testing::TestWithParam<Ending> {
protected:
    void produce(int producer)
    {
        std::mt19937 random(1234 + producer);
        std::uniform_int_distribution<int> sizes(kMinSize, kMaxSize);
        for (uint32_t seq = producer; seq < static_cast<uint32_t>(kNodes); seq += kProducers) {
            pp::KxMemNode* node = pool.alloc(sizes(random));
            if (!node)
                return;  // aborted
            stamp(node, seq);
            // Half the packets wait for room, half push the oldest out.
            const pp::KxQueueStatus status = (seq / kProducers) % 2
                                                 ? pool.push(node, kMaxQueued, true)
                                                 : pool.pushDropOldest(node, kMaxQueued);
            if (status != pp::KX_QUEUE_OK) {
                pool.releaseNode(&node);  // a refused node stays the producer's
                if (status != pp::KX_QUEUE_ABORT)
                    unexpected++;
                return;
            }
        }
    }

    void consume()
    {
        for (;;) {
            pp::KxMemNode* node = nullptr;
            const pp::KxQueueStatus status = pool.pop(&node, true);
            if (status == pp::KX_QUEUE_ABORT)
                return;
            if (status != pp::KX_QUEUE_OK || !node) {
                unexpected++;
                return;
            }
            uint32_t seq = 0;
            const bool intact = readStamp(node, &seq);
            pool.releaseNode(&node);
            if (!intact || seq > kEndMark) {
                corrupted++;
                continue;
            }
            if (seq == kEndMark)
                return;
            seen[seq]++;
            if (++consumed == kNodes / 2 && GetParam() == Ending::AbortMidway)
                pool.abort();
        }
    }

    void run()
    {
        std::vector<std::thread> consumers;
        for (int i = 0; i < kConsumers; ++i)
            consumers.emplace_back([this] { consume(); });
        std::vector<std::thread> producers;
        for (int i = 0; i < kProducers; ++i)
            producers.emplace_back([this, i] { produce(i); });
        for (std::thread& t : producers)
            t.join();
        if (GetParam() == Ending::Drain) {
            // Queued behind every real packet, one end mark per consumer.
            for (int i = 0; i < kConsumers; ++i) {
                pp::KxMemNode* mark = pool.alloc(kMinSize);
                stamp(mark, kEndMark);
                ASSERT_EQ(pool.push(mark, kMaxQueued, true), pp::KX_QUEUE_OK);
            }
        }
        for (std::thread& t : consumers)
            t.join();
    }

    pp::KxPacketPool pool;
    std::vector<std::atomic<uint8_t>> seen = std::vector<std::atomic<uint8_t>>(kNodes);
    std::atomic<int> consumed{0};
    std::atomic<int> corrupted{0};
    std::atomic<int> unexpected{0};
};

TEST_P(PacketPoolStress, EveryNodeComesBackExactlyOnce)
{
    CaptureStderr();
    {
        Watchdog watchdog(kTimeLimit, "packet pool stress run");
        run();
    }
    pool.clear();  // whatever an abort left queued
    const std::string diagnostics = GetCapturedStderr();

    EXPECT_EQ(diagnostics, "");  // in particular no "same node, can't double free"
    EXPECT_EQ(corrupted, 0);
    EXPECT_EQ(unexpected, 0);
    int duplicates = 0;
    for (const auto& count : seen)
        duplicates += count > 1;
    EXPECT_EQ(duplicates, 0);
    if (GetParam() == Ending::AbortMidway) {
        EXPECT_GE(consumed, kNodes / 2);
        EXPECT_LT(consumed, kNodes);
    }

    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.bytes(), 0);
    const std::vector<const pp::KxMemNode*> free = pool.memPool().freeNodes();
    EXPECT_EQ(static_cast<int>(free.size()), pool.memPool().createdCount());
    EXPECT_EQ(std::set<const pp::KxMemNode*>(free.begin(), free.end()).size(), free.size());
    int64_t capacities = 0;
    for (const pp::KxMemNode* node : free) {
        EXPECT_EQ(node->ref, 0);
        capacities += node->capacity;
    }
    EXPECT_EQ(pool.memPool().freeBytes(), capacities);
}

INSTANTIATE_TEST_SUITE_P(Endings, PacketPoolStress,
                         testing::Values(Ending::Drain, Ending::AbortMidway),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return info.param == Ending::Drain ? "Drain" : "AbortMidway";
                         });

}  // namespace
