// Channel round trip and 64-byte throughput side by side with a plain queue, and the cost of
// a data-bus publish with one listener. Run: build/bench/channel_datas_bench
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tessel/channel.h"
#include "tessel/datas.h"

namespace {

constexpr int kMessageSize = 64;
constexpr int kThroughputMessages = 300000;
// The helper threads loop exactly this many times, so the registrations below must pin Iterations
// to the same count. With more timed iterations, a read would have no matching write; with fewer,
// the helper would stay blocked and join would never return.
constexpr int kRoundTrips = 20000;
// Each repetition calls the benchmark function again, so every repetition builds fresh queues or
// channels and starts a fresh helper thread.
constexpr int kRepetitions = 5;

// The baseline: the queue anyone would write first.
class PlainQueue {
public:
    // Copies the bytes into a new string while holding the lock. It notifies only after the lock
    // is released, so the woken reader does not at once block on the mutex.
    void write(const void* data, int len)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            messages.emplace_back(static_cast<const char*>(data), static_cast<size_t>(len));
        }
        cond.notify_one();
    }
    // Blocks until a message is queued, then takes the oldest one. It copies at most size bytes
    // and drops the rest: a 100-byte message read into a 64-byte buffer returns 64 and loses the
    // last 36.
    int read(void* buf, int size)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate form copes with spurious wakeups. It also copes with a message that was
        // queued before the wait began.
        cond.wait(lock, [this] { return !messages.empty(); });
        const std::string message = std::move(messages.front());
        messages.pop_front();
        const int count = std::min(static_cast<int>(message.size()), size);
        std::memcpy(buf, message.data(), static_cast<size_t>(count));
        return count;
    }

private:
    std::deque<std::string> messages;
    std::mutex mutex;
    std::condition_variable cond;
};

// Both directions of a conversation.
struct PlainPair {
    // ping carries main-to-echo traffic and pong carries the replies, so the main thread never
    // reads back its own message.
    PlainQueue ping;
    PlainQueue pong;
};

struct ChannelPair {
    bg::Channel creator;
    // Built from creator, which is declared first and so is constructed first. The unique_ptr owns
    // the returned end, and members are destroyed in reverse order, so this end goes before
    // creator.
    std::unique_ptr<bg::Channel> other{creator.otherEnd()};
};

// Each iteration sends 8 bytes to the echo thread and waits for them to come back. The time per
// iteration is therefore a full round trip with two thread handoffs.
void plainRoundTrip(benchmark::State& state)
{
    PlainPair pair;
    std::thread echo([&] {
        char buf[kMessageSize];
        for (int i = 0; i < kRoundTrips; ++i) {
            const int n = pair.ping.read(buf, sizeof buf);
            pair.pong.write(buf, n);
        }
    });
    char buf[kMessageSize] = {};
    for (auto _ : state) {
        pair.ping.write(buf, 8);
        benchmark::DoNotOptimize(pair.pong.read(buf, sizeof buf));
    }
    echo.join();
}

// Same shape as plainRoundTrip, with the creator end talking to the echo thread on the other end.
void channelRoundTrip(benchmark::State& state)
{
    ChannelPair pair;
    std::thread echo([&] {
        char buf[kMessageSize];
        for (int i = 0; i < kRoundTrips; ++i) {
            const int n = pair.other->read(buf, sizeof buf);
            pair.other->write(buf, n);
        }
    });
    char buf[kMessageSize] = {};
    for (auto _ : state) {
        pair.creator.write(buf, 8);
        benchmark::DoNotOptimize(pair.creator.read(buf, sizeof buf));
    }
    echo.join();
}

// The producer writes all its messages without waiting for the reader. Because PlainQueue is
// unbounded, the producer can run far ahead, and the timed loop measures the consumer side.
void plainThroughput(benchmark::State& state)
{
    PlainQueue queue;
    std::thread producer([&] {
        // Only the first byte is 1; the remaining 63 bytes are zero-initialised.
        char message[kMessageSize] = {1};
        for (int i = 0; i < kThroughputMessages; ++i)
            queue.write(message, kMessageSize);
    });
    char buf[kMessageSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.read(buf, sizeof buf));
    producer.join();
    state.SetItemsProcessed(state.iterations());
    // For example, 300000 iterations × 64 bytes gives 19,200,000 bytes.
    state.SetBytesProcessed(state.iterations() * kMessageSize);
}

void channelThroughput(benchmark::State& state)
{
    ChannelPair pair;
    std::thread producer([&] {
        char message[kMessageSize] = {1};
        for (int i = 0; i < kThroughputMessages; ++i)
            pair.creator.write(message, kMessageSize);
    });
    char buf[kMessageSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(pair.other->read(buf, sizeof buf));
    producer.join();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kMessageSize);
}

// Ignores the name and adds the published integer to the int that ctx1 points to, which is sum in
// dataBusPublish.
void listen(const char*, const bg::Value& value, const bg::ValChangedCtx& ctx)
{
    *static_cast<int*>(ctx.ctx1) += value.data.i;
}

void dataBusPublish(benchmark::State& state)
{
    bg::Data bus;
    int sum = 0;
    bg::ValChangedCtx rec;
    rec.cb_func = listen;
    rec.ctx1 = &sum;
    bus.addListener("FullScreenSignal", rec);
    const bg::Value value(1);
    for (auto _ : state)
        bus.publish("FullScreenSignal", value, true);
    // Keeps the listener's running total observable, so the publish calls cannot be treated as
    // dead work.
    benchmark::DoNotOptimize(sum);
}

}  // namespace

// Fixed iteration counts: the helper threads move exactly that many messages.
BENCHMARK(plainRoundTrip)->Iterations(kRoundTrips)->Repetitions(kRepetitions)->UseRealTime();
BENCHMARK(channelRoundTrip)->Iterations(kRoundTrips)->Repetitions(kRepetitions)->UseRealTime();
BENCHMARK(plainThroughput)->Iterations(kThroughputMessages)->Repetitions(kRepetitions)->UseRealTime();
BENCHMARK(channelThroughput)->Iterations(kThroughputMessages)->Repetitions(kRepetitions)->UseRealTime();
// No helper thread has to match an iteration count here, so the library is left to choose it.
BENCHMARK(dataBusPublish);

BENCHMARK_MAIN();
