/*
 * Keeps a FIFO singly linked list of KxPacket entries under one mutex, with a packet count and a
 * byte total (each packet's size plus a fixed overhead). Unused entries are kept in a bounded
 * spare list. Producers wait on notFull_ and consumers on notEmpty_, and waiter counts let a side
 * skip notifying when nobody sleeps. Before sleeping, waiters first poll without the lock. abort
 * wakes everyone and makes every call that would queue or take a packet return KX_QUEUE_ABORT
 * until setAbort(false) is called. Packets left by clear() or the destructor go to the release
 * callback.
 */
#include "tessel/pktpool.h"

#include <chrono>
#include <cstdlib>
#include <limits>
#include <new>

#include <pthread.h>

namespace pp {

namespace {

// Producers and consumers hold the queue's mutex for a few instructions only: spinning a
// little for it is cheaper than a sleep and a wake-up per packet.
void spinBeforeSleeping(std::mutex& mutex)
{
#if defined(__GLIBC__)
    // On glibc the mutex is re-initialised as adaptive, so it spins briefly before sleeping. This
    // runs in the constructor, before any other thread can use the mutex, and leaves the mutex
    // unchanged if the attributes can't be set up.
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return;
    if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP) == 0) {
        pthread_mutex_t* native = mutex.native_handle();
        pthread_mutex_destroy(native);
        pthread_mutex_init(native, &attr);
    }
    pthread_mutexattr_destroy(&attr);
#else
    (void)mutex;
#endif
}

// Polls before a blocking wait: the other side usually answers within a microsecond or two,
// much sooner than a sleep and a wake-up would.
constexpr int kPollsBeforeSleeping = 64;

inline void relaxCpu()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

// A release callback for packets whose data came from malloc.
void freePacketData(KxPacket* packet)
{
    std::free(packet->data);
    packet->data = nullptr;
}

KxQueue::KxQueue(KxPacketRelease release) : release_(release)
{
    spinBeforeSleeping(mutex_);
}

// Waiters are woken first, then queued packets go through the release callback, then the cached
// spare entries are freed.
KxQueue::~KxQueue()
{
    abort();
    clear();
    while (spare_) {
        Entry* next = spare_->next;
        delete spare_;
        spare_ = next;
    }
}

KxQueueStatus KxQueue::put(const KxPacket& packet)
{
    // The limit is INT_MAX and the call never blocks, so it fails only on abort or when no entry
    // can be allocated.
    return putPacket(packet, std::numeric_limits<int>::max(), false);
}

KxQueueStatus KxQueue::put(const KxPacket& packet, int maxCount, bool block)
{
    // No count below 1 can ever have room: waiting or dropping to make room would never end.
    if (maxCount < 1)
        return KX_QUEUE_PARAM_ERROR;
    return putPacket(packet, maxCount, block);
}

// Reuses a cached entry if there is one. Otherwise it drops the lock around new, so other threads
// don't wait on the allocator. The lock is held again on return, and nullptr means the allocation
// failed.
KxQueue::Entry* KxQueue::takeEntry(std::unique_lock<std::mutex>& lock)
{
    if (spare_) {
        Entry* entry = spare_;
        spare_ = entry->next;
        --spareCount_;
        return entry;
    }
    lock.unlock();
    auto* entry = new (std::nothrow) Entry;
    lock.lock();
    return entry;
}

// Caches the entry and returns nullptr. Once kMaxSpareEntries are cached, it returns the entry
// instead, and the caller deletes it after unlocking.
KxQueue::Entry* KxQueue::keepEntry(Entry* entry)
{
    if (spareCount_ >= kMaxSpareEntries)
        return entry;
    entry->next = spare_;
    spare_ = entry;
    ++spareCount_;
    return nullptr;
}

// The entry is obtained before the loop, so any allocation happens only once. Each pass re-reads
// the count: on abort, or when full without blocking, the entry goes back and the status is
// returned; with room it is appended; when full and blocking it spins, then sleeps on notFull_ and
// checks again. Example: maxCount=2, 2 queued and block false give FULL.
KxQueueStatus KxQueue::putPacket(const KxPacket& packet, int maxCount, bool block)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Entry* entry = takeEntry(lock);
    if (!entry)
        return KX_QUEUE_MALLOC_FAILED;
    entry->packet = packet;
    entry->next = nullptr;
    for (;;) {
        const int32_t queued = count_.load(std::memory_order_relaxed);
        if (abort_ || (queued >= maxCount && !block)) {
            const KxQueueStatus status = abort_ ? KX_QUEUE_ABORT : KX_QUEUE_FULL;
            Entry* surplus = keepEntry(entry);
            lock.unlock();
            delete surplus;
            return status;
        }
        if (queued < maxCount) {
            if (tail_)
                tail_->next = entry;
            else
                head_ = entry;
            tail_ = entry;
            count_.store(queued + 1, std::memory_order_relaxed);
            bytes_ += entry->packet.size + kPacketOverhead;
            // The waiter count is read under the lock. The notify comes after unlocking, so the
            // woken consumer doesn't at once block on the mutex.
            const bool wake = notEmptyWaiters_ > 0;
            lock.unlock();
            if (wake)
                notEmpty_.notify_one();
            return KX_QUEUE_OK;
        }
        const auto full = [this, maxCount] { return count_.load(std::memory_order_relaxed) >= maxCount; };
        if (spinWhile(lock, full))
            continue;
        ++notFullWaiters_;
        notFull_.wait(lock);
        --notFullWaiters_;
    }
}

KxQueueStatus KxQueue::get(KxPacket* out, bool block, int timeoutMs)
{
    if (!out)
        return KX_QUEUE_PARAM_ERROR;
    // Reading the clock is not free; only a timed wait needs it.
    const bool timed = !block && timeoutMs > 0;
    // The deadline is fixed once, so a spurious wake-up does not stretch the total wait.
    const auto deadline = timed ? std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)
                                : std::chrono::steady_clock::time_point{};
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (abort_)
            return KX_QUEUE_ABORT;
        if (head_) {
            Entry* entry = unlinkHead();
            *out = entry->packet;
            Entry* surplus = keepEntry(entry);
            const bool wake = notFullWaiters_ > 0;
            lock.unlock();
            if (wake)
                notFull_.notify_one();
            delete surplus;
            return KX_QUEUE_OK;
        }
        if (block) {
            const auto empty = [this] { return count_.load(std::memory_order_relaxed) == 0; };
            if (spinWhile(lock, empty))
                continue;
            waitNotEmpty(lock);
        } else if (!timed || std::chrono::steady_clock::now() >= deadline) {
            return KX_QUEUE_NO_DATA;
        } else {
            // Checked once more after the wait even on time-out: a packet that arrived just
            // then must not wait for another consumer's wake-up.
            ++notEmptyWaiters_;
            notEmpty_.wait_until(lock, deadline);
            --notEmptyWaiters_;
        }
    }
}

KxQueueStatus KxQueue::peek(KxPacket* out, bool block)
{
    return peekWith(out, block, nullptr);
}

// Copies the head packet without removing it. The hook runs while the lock is still held, so it
// sees the packet before any consumer can take it.
KxQueueStatus KxQueue::peekWith(KxPacket* out, bool block, PeekHook hook)
{
    if (!out)
        return KX_QUEUE_PARAM_ERROR;
    std::unique_lock<std::mutex> lock(mutex_);
    bool woken = false;
    for (;;) {
        if (abort_)
            return KX_QUEUE_ABORT;
        if (head_) {
            *out = head_->packet;
            if (hook)
                hook(out);
            // A peek takes nothing away, so the wake-up it used belongs to the next waiter
            // (perhaps a consumer that would otherwise sleep beside a queued packet).
            const bool wake = woken && notEmptyWaiters_ > 0;
            lock.unlock();
            if (wake)
                notEmpty_.notify_one();
            return KX_QUEUE_OK;
        }
        if (!block)
            return KX_QUEUE_NO_DATA;
        waitNotEmpty(lock);
        woken = true;
    }
}

// Polls busy up to kPollsBeforeSleeping times without the lock, then locks again. It returns true
// when the condition has cleared or abort is set, which makes the caller check again instead of
// sleeping.
template <typename Busy>
bool KxQueue::spinWhile(std::unique_lock<std::mutex>& lock, Busy busy)
{
    lock.unlock();
    for (int i = 0; i < kPollsBeforeSleeping && busy() && !abort_; ++i)
        relaxCpu();
    lock.lock();
    return !busy() || abort_;
}

void KxQueue::waitNotEmpty(std::unique_lock<std::mutex>& lock)
{
    ++notEmptyWaiters_;
    notEmpty_.wait(lock);
    --notEmptyWaiters_;
}

KxQueue::Entry* KxQueue::unlinkHead()
{
    Entry* entry = head_;
    head_ = entry->next;
    if (!head_)
        tail_ = nullptr;
    // count_ is changed only under the lock. It is atomic so that spinWhile can poll it while the
    // lock is released.
    count_.store(count_.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    bytes_ -= entry->packet.size + kPacketOverhead;
    return entry;
}

// A second call returns early. notify_all makes every waiter on both sides wake and see abort_.
void KxQueue::abort()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (abort_)
            return;
        abort_ = true;
    }
    notEmpty_.notify_all();
    notFull_.notify_all();
}

// Clearing the flag wakes nobody, since no wait depends on abort being cleared.
void KxQueue::setAbort(bool value)
{
    if (value) {
        abort();
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    abort_ = false;
}

// Detaches the whole list under the lock, then runs the release callbacks without mutex_ held.
// These entries are deleted, not cached.
void KxQueue::clear()
{
    Entry* entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entry = head_;
        head_ = tail_ = nullptr;
        count_.store(0, std::memory_order_relaxed);
        bytes_ = 0;
    }
    // Producers blocked on a full queue now have room.
    notFull_.notify_all();
    while (entry) {
        Entry* next = entry->next;
        if (release_)
            release_(&entry->packet);
        delete entry;
        entry = next;
    }
}

int KxQueue::count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_.load(std::memory_order_relaxed);
}

int KxQueue::bytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

// Walks index links from the head and returns a copy of that packet. An out-of-range index gives
// nullopt.
std::optional<KxPacket> KxQueue::at(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= count_.load(std::memory_order_relaxed))
        return std::nullopt;
    const Entry* entry = head_;
    for (int i = 0; i < index; ++i)
        entry = entry->next;
    return entry->packet;
}

}  // namespace pp
