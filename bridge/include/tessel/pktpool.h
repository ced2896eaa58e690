#pragma once

// Packet pool for streaming between threads: reference-counted buffers recycled through a
// capacity-sorted free list, a blocking FIFO of packets, and a pool object combining both.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessel/export.h"

namespace pp {

/// Result of every queue operation; pcQueErr gives its text.
enum KxQueueStatus : int32_t {
    KX_QUEUE_DEFAULT = -1,
    KX_QUEUE_OK = 0,
    KX_QUEUE_ABORT = 1,        ///< the queue was aborted ("force exit")
    KX_QUEUE_NO_DATA = 2,
    KX_QUEUE_FULL = 3,
    KX_QUEUE_MALLOC_FAILED = 4,
    KX_QUEUE_PARAM_ERROR = 5,
};

struct KxMemNode;

/// Lock for critical sections of a few instructions (free list, reference counts): spins
/// briefly, then yields, so a short wait never costs a sleep and a wake-up.
class TESSEL_API KxSpinLock {
public:
    void lock()
    {
        while (locked_.exchange(true, std::memory_order_acquire))
            waitWhileLocked();
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    void waitWhileLocked();

    std::atomic<bool> locked_{false};
};

/// Interface a node's owner offers: taking the node back and the lock guarding node reference
/// counts.
class TESSEL_API PoolInterface {
public:
    virtual ~PoolInterface();
    virtual void recycle(KxMemNode* node) = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

/// A reusable buffer handed out by a KxMemPool with a reference count of 1.
struct KxMemNode {
    char* data = nullptr;       ///< owned by the node, allocated with malloc
    int32_t used = 0;           ///< bytes in use: the size last requested
    int32_t onFreeList = 0;     ///< pool bookkeeping: 1 while the node sits in the free list
    int32_t spare[2] = {0, 0};  ///< pool bookkeeping, zero while handed out
    int32_t id = 0;             ///< from the owning pool's counter, fixed at creation
    int32_t capacity = 0;       ///< size of data, a multiple of 512
    int32_t ref = 0;            ///< 1 when handed out; 0 once back in the pool
    PoolInterface* pool = nullptr;
};

/// One queued item. `data` is a malloc'd buffer for a plain queue and the KxMemNode for a
/// packet pool; `size` feeds the queue's byte total.
struct KxPacket {
    void* data = nullptr;
    int32_t size = 0;
    int32_t reserved[2] = {0, 0};
};

/// How a queue gives up a packet it drops or clears.
using KxPacketRelease = void (*)(KxPacket* packet);

/// Default release of a plain queue: frees `data` and zeroes it.
TESSEL_API void freePacketData(KxPacket* packet);

/// Free list of reusable nodes, ordered by capacity (smallest first). Thread safe. Every node it
/// handed out must be released before the pool is destroyed.
class TESSEL_API KxMemPool : public PoolInterface {
public:
    static constexpr int32_t kGranularity = 512;

    KxMemPool() = default;
    KxMemPool(const KxMemPool&) = delete;
    KxMemPool& operator=(const KxMemPool&) = delete;
    ~KxMemPool() override;

    /// A node of at least `size` bytes with ref 1, or null (size below 1, out of memory).
    KxMemNode* alloc(int size);
    /// Takes a node whose last reference was released back into the free list.
    void recycle(KxMemNode* node) override;
    /// The node lock offered to node users. release_pnode and peek count this pool's nodes
    /// with atomic operations instead, so a reference change never waits for it.
    void lock() override;
    void unlock() override;

    /// Frees every node in the free list.
    void clearMem();
    /// Prints the free list to standard error.
    void showMem(const char* title);

    int freeCount() const;
    int64_t freeBytes() const;
    int32_t averageFree() const;
    /// Number of nodes ever created by this pool (the next id).
    int32_t createdCount() const;
    /// A copy of the free list in order, for inspection.
    std::vector<const KxMemNode*> freeNodes() const;

private:
    friend void release_pnode(KxMemNode** node);
    /// recycle() for a node whose last reference release_pnode has just dropped (ref is
    /// already 0, so no thread that takes the node from the list can see a stale count): the
    /// node goes onto the returned stack.
    void recycleReleased(KxMemNode* node);
    /// Moves the returned nodes into the free list (listLock_ held). Returned nodes count as
    /// free already, so even the const readers do this first.
    void drainReturned() const;
    bool insertIfAbsent(KxMemNode* node) const;
    KxMemNode* takeFreeNode(int size);
    void insertFreeNode(KxMemNode* node) const;
    void reportDoubleFree(const KxMemNode* node) const;

    mutable int64_t totalFree_ = 0;  // the average free capacity is derived from it on demand
    mutable KxSpinLock listLock_;
    KxSpinLock nodeLock_;
    mutable std::vector<KxMemNode*> freeList_;
    // The capacities of freeList_, side by side: finding a node's place then reads no node,
    // whose memory is likely still in another thread's cache.
    mutable std::vector<int32_t> freeCapacities_;
    // Nodes whose last reference was released and that are not yet in freeList_, newest first,
    // linked through their spare words.
    mutable std::atomic<KxMemNode*> returned_{nullptr};
    int32_t nextId_ = 0;
};

/// Blocking FIFO of packets with count and byte bookkeeping. Any number of producers and
/// consumers; abort() releases every waiter with KX_QUEUE_ABORT.
class TESSEL_API KxQueue {
public:
    /// Bytes each queued packet adds to bytes() on top of its size word.
    static constexpr int32_t kPacketOverhead = 16;
    /// Finished list entries kept for reuse.
    static constexpr int32_t kMaxSpareEntries = 256;

    /// `release` gives up packets the queue drops or clears; each queue keeps its own, so
    /// plain queues and packet pools can live side by side.
    explicit KxQueue(KxPacketRelease release = &freePacketData);
    KxQueue(const KxQueue&) = delete;
    KxQueue& operator=(const KxQueue&) = delete;
    /// Aborts, then releases what is still queued.
    ~KxQueue();

    /// Appends without limit.
    KxQueueStatus put(const KxPacket& packet);
    /// Appends while fewer than `maxCount` packets are queued; when full, waits if `block`,
    /// else KX_QUEUE_FULL. `maxCount` below 1 is KX_QUEUE_PARAM_ERROR.
    KxQueueStatus put(const KxPacket& packet, int maxCount, bool block);
    /// Takes the oldest packet. Empty: waits without limit if `block`; otherwise waits up to
    /// `timeoutMs` (none when below 1) and gives KX_QUEUE_NO_DATA.
    KxQueueStatus get(KxPacket* out, bool block, int timeoutMs);
    KxQueueStatus get(KxPacket* out, bool block) { return get(out, block, 0); }
    KxQueueStatus get(KxPacket* out, int timeoutMs) { return get(out, false, timeoutMs); }
    /// Copies the oldest packet without taking it.
    KxQueueStatus peek(KxPacket* out, bool block);

    void abort();
    /// true aborts; false clears the flag without waking anybody.
    void setAbort(bool value);
    bool isAborted() const { return abort_; }
    /// Releases every queued packet.
    void clear();

    int count() const;
    int bytes() const;
    /// The index-th queued packet, oldest first.
    std::optional<KxPacket> at(int index) const;

private:
    friend class KxPacketPool;
    struct Entry {
        KxPacket packet;
        Entry* next = nullptr;
    };
    using PeekHook = void (*)(KxPacket* packet);
    static constexpr size_t kCacheLine = 64;

    KxQueueStatus putPacket(const KxPacket& packet, int maxCount, bool block);
    /// A list entry from the spares or the heap (mutex_ held on entry and on return).
    Entry* takeEntry(std::unique_lock<std::mutex>& lock);
    /// Keeps a finished entry for the next put; returns it when there are spares enough.
    Entry* keepEntry(Entry* entry);
    /// Peek whose `hook` runs on the copy while the queue is still locked, so the head cannot
    /// be taken and released in between.
    KxQueueStatus peekWith(KxPacket* out, bool block, PeekHook hook);
    Entry* unlinkHead();
    /// Unlocks and polls while `busy` (and not aborted), then locks again; true when `busy`
    /// ended meanwhile, so no sleep is needed.
    template <typename Busy>
    bool spinWhile(std::unique_lock<std::mutex>& lock, Busy busy);
    /// Waits on notEmpty_, counted so that producers signal only when somebody sleeps.
    void waitNotEmpty(std::unique_lock<std::mutex>& lock);

    // On a cache line of its own: producers check it on every packet, but it changes only on
    // abort, so the check must not pull in the line the queue's mutex and list keep busy.
    alignas(kCacheLine) std::atomic<bool> abort_{false};
    alignas(kCacheLine) Entry* head_ = nullptr;
    Entry* tail_ = nullptr;
    // Changed under mutex_ only; atomic so that a waiter can poll it before going to sleep.
    std::atomic<int32_t> count_{0};
    int32_t bytes_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    // Threads waiting on each condition (guarded by mutex_): a signal nobody waits for is
    // skipped.
    int32_t notEmptyWaiters_ = 0;
    int32_t notFullWaiters_ = 0;
    KxPacketRelease release_;
    // Finished list entries kept for reuse, so a steady stream allocates none.
    Entry* spare_ = nullptr;
    int32_t spareCount_ = 0;
};

/// The packet pool as modules see it (create_pktpool / destroy_pktpool).
class TESSEL_API Abstract_PacketPool {
public:
    virtual ~Abstract_PacketPool();
    /// A node of at least `size` bytes with ref 1; null when aborted or out of memory.
    virtual KxMemNode* alloc(int size) = 0;
    /// Drops one reference, as release_pnode.
    virtual void releaseNode(KxMemNode** node) = 0;
    virtual void showMem(const char* title) = 0;
    /// Queues the node without limit. On success the queue owns the caller's reference; on
    /// failure the caller keeps it.
    virtual KxQueueStatus push(KxMemNode* node) = 0;
    /// Queues the node while fewer than `maxCount` are queued (waits when full if `block`).
    virtual KxQueueStatus push(KxMemNode* node, int maxCount, bool block) = 0;
    /// Queues the node, releasing the oldest queued nodes while the queue is full.
    virtual KxQueueStatus pushDropOldest(KxMemNode* node, int maxCount) = 0;
    /// Takes the oldest node; the caller then owns its reference. *out is null on failure.
    virtual KxQueueStatus pop(KxMemNode** out, bool block) = 0;
    virtual KxQueueStatus popTimed(KxMemNode** out, int timeoutMs) = 0;
    /// Reads exactly `len` bytes from the stream of queued nodes, waiting for nodes as needed;
    /// KX_QUEUE_ABORT when aborted meanwhile (the bytes delivered so far are then lost).
    virtual KxQueueStatus read(void* out, int len) = 0;
    /// The oldest node with an extra reference the caller must release.
    virtual KxQueueStatus peek(KxMemNode** out, bool block) = 0;
    virtual void abort() = 0;
    virtual bool isAborted() = 0;
    virtual void setAbort(bool value) = 0;
    /// Releases the partly read node and every queued node.
    virtual void clear() = 0;
    /// Frees every node in the memory pool's free list.
    virtual void clearMem() = 0;
    virtual int count() = 0;
    virtual int bytes() = 0;
    /// The node of the index-th queued packet (no reference taken), null when out of range.
    virtual KxMemNode* nodeAt(int index) = 0;
    virtual void setProperty(const char* key, int a, int b) = 0;
    /// The pair stored under `key` packed as (a << 32) | (uint32_t)b, with a and b also
    /// written to the given pointers; a key never set reads as the pair (0, 0).
    virtual int64_t getProperty(const char* key, int* a = nullptr, int* b = nullptr) = 0;
};

/// The packet pool: a KxMemPool feeding a KxQueue of nodes.
class TESSEL_API KxPacketPool : public Abstract_PacketPool {
public:
    /// Size word of a queued node packet.
    static constexpr int32_t kNodePacketSize = 4;

    KxPacketPool();
    KxPacketPool(const KxPacketPool&) = delete;
    KxPacketPool& operator=(const KxPacketPool&) = delete;
    ~KxPacketPool() override;

    KxMemNode* alloc(int size) override;
    void releaseNode(KxMemNode** node) override;
    void showMem(const char* title) override;
    KxQueueStatus push(KxMemNode* node) override;
    KxQueueStatus push(KxMemNode* node, int maxCount, bool block) override;
    KxQueueStatus pushDropOldest(KxMemNode* node, int maxCount) override;
    KxQueueStatus pop(KxMemNode** out, bool block) override;
    KxQueueStatus popTimed(KxMemNode** out, int timeoutMs) override;
    KxQueueStatus read(void* out, int len) override;
    KxQueueStatus peek(KxMemNode** out, bool block) override;
    void abort() override;
    bool isAborted() override;
    void setAbort(bool value) override;
    void clear() override;
    void clearMem() override;
    int count() override;
    int bytes() override;
    KxMemNode* nodeAt(int index) override;
    void setProperty(const char* key, int a, int b) override;
    int64_t getProperty(const char* key, int* a = nullptr, int* b = nullptr) override;

    /// The memory pool, for inspection.
    KxMemPool& memPool() { return memPool_; }

private:
    /// The node being read by read(): `left` bytes from `offset` on are still unread.
    struct ReadSegment {
        int32_t left = 0;
        int32_t offset = 0;
        KxMemNode* node = nullptr;
    };

    static KxQueueStatus checkNode(const KxMemNode* node);
    static void releasePacketNode(KxPacket* packet);
    static void addPeekReference(KxPacket* packet);
    KxQueueStatus takeNode(KxMemNode** out, bool block, int timeoutMs);
    int copyFromSegment(char* out, int len);
    void releaseSegment();

    KxMemPool memPool_;
    KxQueue queue_;
    ReadSegment segment_;
    std::map<std::string, std::pair<int32_t, int32_t>> properties_;
    std::mutex mutex_;       ///< guards segment_ and properties_
    std::mutex readMutex_;   ///< one reader at a time, held while read() waits for nodes
};

/// A new packet pool; give it back with destroy_pktpool.
TESSEL_API Abstract_PacketPool* create_pktpool();
/// Deletes *pool when set and nulls it.
TESSEL_API void destroy_pktpool(Abstract_PacketPool** pool);
/// Drops one reference of *node (the last one returns it to its pool) and nulls the pointer.
TESSEL_API void release_pnode(KxMemNode** node);
/// The fixed text of a status.
TESSEL_API const char* pcQueErr(KxQueueStatus status);

}  // namespace pp
