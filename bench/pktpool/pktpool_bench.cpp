// Streams 4 KiB packets from producer threads to consumer threads through a bounded queue:
// the packet pool (recycled, reference-counted nodes) side by side with a plain
// mutex + condition variable + deque of vectors that allocates every packet afresh.
#include "tessel/pktpool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kPacketSize = 4096;
// The bound both channels put on the number of queued packets.
constexpr int kQueueDepth = 64;
constexpr int kPacketsPerRun = 20000;

class PoolChannel {
public:
    void produce(int seq)
    {
        // The packet is filled with the low byte of seq, so the last byte the consumer reads
        // varies from packet to packet.
        pp::KxMemNode* node = pool_.alloc(kPacketSize);
        std::memset(node->data, seq, kPacketSize);
        // If the push is refused, for example after the run has been aborted, the node is released
        // rather than leaked.
        if (pool_.push(node, kQueueDepth, true) != pp::KX_QUEUE_OK)
            pool_.releaseNode(&node);
    }

    // False once the run is over.
    bool consume(int* checksum)
    {
        pp::KxMemNode* node = nullptr;
        // A failed pop is taken as the end of the run, which finish() causes by aborting the pool.
        if (pool_.pop(&node, true) != pp::KX_QUEUE_OK)
            return false;
        *checksum += node->data[kPacketSize - 1];
        pool_.releaseNode(&node);
        return true;
    }

    void finish() { pool_.abort(); }
    // Clears the abort flag so the same pool serves the next iteration.
    void restart() { pool_.setAbort(false); }

private:
    pp::KxPacketPool pool_;
};

class BaselineChannel {
public:
    void produce(int seq)
    {
        // Every packet is a fresh 4 KiB allocation, which is the cost the pool is compared
        // against.
        std::vector<char> packet(kPacketSize);
        std::memset(packet.data(), seq, kPacketSize);
        std::unique_lock<std::mutex> lock(mutex_);
        // done_ lets producers blocked on a full queue return once the run is over; their packet
        // is then dropped.
        notFull_.wait(lock, [this] { return done_ || queue_.size() < kQueueDepth; });
        if (done_)
            return;
        queue_.push_back(std::move(packet));
        lock.unlock();
        notEmpty_.notify_one();
    }

    bool consume(int* checksum)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [this] { return done_ || !queue_.empty(); });
        // Once done_ is set, the consumer stops even if packets are still queued; restart() then
        // discards them.
        if (done_)
            return false;
        std::vector<char> packet = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        notFull_.notify_one();
        *checksum += packet[kPacketSize - 1];
        return true;
    }

    void finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

    void restart()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = false;
        queue_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<std::vector<char>> queue_;
    bool done_ = false;
};

template <typename Channel>
void streamOnce(Channel& channel, int producers, int consumers)
{
    // Counts the packets still to be consumed. The consumer that takes it to zero calls finish(),
    // which wakes every other thread out of its wait.
    std::atomic<int> remaining{kPacketsPerRun};
    std::atomic<int> sink{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < consumers; ++c) {
        threads.emplace_back([&] {
            int checksum = 0;
            while (channel.consume(&checksum)) {
                // The atomic decrement ensures exactly one consumer sees zero, so finish() runs
                // once per run.
                if (--remaining == 0)
                    channel.finish();
            }
            sink += checksum;
        });
    }
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            // Producers split the sequence by stride: with two producers, p = 0 sends 0, 2, 4, …
            // and p = 1 sends 1, 3, 5, …, for 20000 packets in all.
            for (int seq = p; seq < kPacketsPerRun; seq += producers)
                channel.produce(seq);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Resets the channel only after every thread has joined, so the next iteration starts with no
    // done flag set and no leftover packets.
    channel.restart();
    benchmark::DoNotOptimize(sink.load());
}

template <typename Channel>
void BM_Stream(benchmark::State& state)
{
    const int producers = static_cast<int>(state.range(0));
    const int consumers = static_cast<int>(state.range(1));
    Channel channel;
    for (auto _ : state)
        streamOnce(channel, producers, consumers);
    state.SetItemsProcessed(state.iterations() * kPacketsPerRun);
    // Each iteration moves 20000 × 4096 = 81,920,000 bytes; the int64_t keeps the product 64-bit.
    state.SetBytesProcessed(state.iterations() * kPacketsPerRun * int64_t{kPacketSize});
}

void streamShapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"producers", "consumers"})->Args({1, 1})->Args({2, 2});
    // Real time is used because the work happens on the spawned threads and not on the timing
    // thread.
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_Stream, PoolChannel)->Apply(streamShapes);
BENCHMARK_TEMPLATE(BM_Stream, BaselineChannel)->Apply(streamShapes);

}  // namespace

BENCHMARK_MAIN();
