/*
 * Puts KxMemNode buffers through a KxQueue of KxPacket values whose data field is the node itself,
 * with node memory coming from the owned memPool_. A producer calls alloc, fills the node and
 * pushes it. A consumer pops or peeks whole nodes, or calls read to get the bytes as one stream.
 * While read works through a node, it keeps it in segment_ and releases it once the last byte is
 * copied. mutex_ guards segment_ and properties_, and readMutex_ stops two readers from
 * interleaving. Every node that is taken or peeked must later be handed back with release_pnode.
 */
#include "tessel/pktpool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace pp {

namespace {

// Packets built by packetOf carry the node in data, so the cast recovers it. Their size is always
// kNodePacketSize, not the node's byte count.
KxMemNode* nodeOf(const KxPacket& packet)
{
    return static_cast<KxMemNode*>(packet.data);
}

KxPacket packetOf(KxMemNode* node)
{
    KxPacket packet;
    packet.data = node;
    packet.size = KxPacketPool::kNodePacketSize;
    return packet;
}

}  // namespace

// The queue gets releasePacketNode as its release callback, so packets dropped by its clear(),
// including the one its destructor runs, give their node reference back.
KxPacketPool::KxPacketPool() : queue_(&KxPacketPool::releasePacketNode) {}

KxPacketPool::~KxPacketPool()
{
    // Aborting first wakes every blocked producer and consumer, so they return KX_QUEUE_ABORT
    // before the segment is released.
    queue_.abort();
    std::lock_guard<std::mutex> lock(mutex_);
    releaseSegment();
    // queue_ is destroyed next and hands its nodes back to memPool_, which goes last.
}

// release_pnode nulls only the local copy, so data is cleared here to stop the packet pointing at
// a node it no longer holds.
void KxPacketPool::releasePacketNode(KxPacket* packet)
{
    KxMemNode* node = nodeOf(*packet);
    release_pnode(&node);
    packet->data = nullptr;
}

void KxPacketPool::addPeekReference(KxPacket* packet)
{
    KxMemNode* node = nodeOf(*packet);
    if (!node || !node->pool)
        return;
    // Nodes of a KxMemPool have ref changed only atomically, so this uses a compare-exchange loop.
    // It adds one only while the count is at least 1: for example seen=2 becomes 3, but a count
    // already at 0 is reported and left at 0. Other pools count under their own node lock instead.
    if (typeid(*node->pool) == typeid(KxMemPool)) {
        // Counted atomically, as release_pnode does for this pool's nodes.
        int32_t seen = __atomic_load_n(&node->ref, __ATOMIC_RELAXED);
        while (seen >= 1 && !__atomic_compare_exchange_n(&node->ref, &seen, seen + 1, true,
                                                         __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
        }
        if (seen < 1) {
            std::fputs("[ERROR] *** KxMemNode invalid ref\n", stderr);
            __atomic_store_n(&node->ref, 0, __ATOMIC_RELAXED);
        }
        return;
    }
    node->pool->lock();
    if (node->ref < 1) {
        std::fputs("[ERROR] *** KxMemNode invalid ref\n", stderr);
        node->ref = 0;
    } else {
        ++node->ref;
    }
    node->pool->unlock();
}

// Once the queue is aborted, no more nodes are handed out.
KxMemNode* KxPacketPool::alloc(int size)
{
    if (queue_.isAborted())
        return nullptr;
    return memPool_.alloc(size);
}

void KxPacketPool::releaseNode(KxMemNode** node)
{
    release_pnode(node);
}

void KxPacketPool::showMem(const char* title)
{
    memPool_.showMem(title);
}

// Rejects a null node or a negative used count before anything reaches the queue.
KxQueueStatus KxPacketPool::checkNode(const KxMemNode* node)
{
    return (!node || node->used < 0) ? KX_QUEUE_PARAM_ERROR : KX_QUEUE_OK;
}

KxQueueStatus KxPacketPool::push(KxMemNode* node)
{
    if (checkNode(node) != KX_QUEUE_OK)
        return KX_QUEUE_PARAM_ERROR;
    if (queue_.isAborted())
        return KX_QUEUE_ABORT;
    return queue_.put(packetOf(node));
}

KxQueueStatus KxPacketPool::push(KxMemNode* node, int maxCount, bool block)
{
    if (checkNode(node) != KX_QUEUE_OK)
        return KX_QUEUE_PARAM_ERROR;
    if (queue_.isAborted())
        return KX_QUEUE_ABORT;
    return queue_.put(packetOf(node), maxCount, block);
}

// Does a non-blocking put. When that reports full, it removes the oldest packet without waiting,
// releases its node and tries again. Example: with maxCount=3 and 3 queued, the first put says
// FULL, the head is dropped, and the retry queues the node as third.
KxQueueStatus KxPacketPool::pushDropOldest(KxMemNode* node, int maxCount)
{
    if (checkNode(node) != KX_QUEUE_OK)
        return KX_QUEUE_PARAM_ERROR;
    const KxPacket packet = packetOf(node);
    for (;;) {
        const KxQueueStatus status = queue_.put(packet, maxCount, false);
        if (status != KX_QUEUE_FULL)
            return status;
        KxPacket oldest;
        const KxQueueStatus taken = queue_.get(&oldest, false, 0);
        if (taken == KX_QUEUE_OK)
            releasePacketNode(&oldest);
        else if (taken == KX_QUEUE_ABORT)
            return KX_QUEUE_ABORT;
        // No data: a consumer emptied the queue meanwhile, so the next put has room.
    }
}

// On any status other than OK, *out is nulled so the caller never sees a stale node.
KxQueueStatus KxPacketPool::takeNode(KxMemNode** out, bool block, int timeoutMs)
{
    KxPacket packet;
    const KxQueueStatus status = queue_.get(&packet, block, timeoutMs);
    *out = status == KX_QUEUE_OK ? nodeOf(packet) : nullptr;
    return status;
}

KxQueueStatus KxPacketPool::pop(KxMemNode** out, bool block)
{
    if (!out)
        return KX_QUEUE_PARAM_ERROR;
    // With timeout 0 and block false, get returns NO_DATA at once on an empty queue.
    return takeNode(out, block, 0);
}

KxQueueStatus KxPacketPool::popTimed(KxMemNode** out, int timeoutMs)
{
    if (!out)
        return KX_QUEUE_PARAM_ERROR;
    // A positive timeout with block false selects get's timed wait.
    return takeNode(out, false, timeoutMs);
}

KxQueueStatus KxPacketPool::peek(KxMemNode** out, bool block)
{
    if (!out)
        return KX_QUEUE_PARAM_ERROR;
    KxPacket packet;
    // The reference is taken while the queue is still locked: a consumer could otherwise pop
    // and release the node before the peeker holds it.
    const KxQueueStatus status = queue_.peekWith(&packet, block, &KxPacketPool::addPeekReference);
    *out = status == KX_QUEUE_OK ? nodeOf(packet) : nullptr;
    return status;
}

// Copies exactly len bytes, across as many nodes as needed. It uses the rest of the current
// segment first, then takes whole nodes with a blocking take. If a take fails, its status (for
// example ABORT) is returned, and bytes already copied stay in out.
KxQueueStatus KxPacketPool::read(void* out, int len)
{
    if (!out || len < 1)
        return KX_QUEUE_PARAM_ERROR;
    std::lock_guard<std::mutex> reader(readMutex_);
    char* dest = static_cast<char*>(out);
    int done = 0;
    for (;;) {
        done += copyFromSegment(dest + done, len - done);
        if (done == len)
            return KX_QUEUE_OK;
        // The segment is used up; wait for the next node without holding mutex_, so that
        // clear() and the properties stay available meanwhile.
        KxMemNode* node = nullptr;
        const KxQueueStatus status = takeNode(&node, true, 0);
        if (status != KX_QUEUE_OK)
            return status;
        std::lock_guard<std::mutex> lock(mutex_);
        // segment_ is empty here, because the previous copy released it when left reached 0.
        segment_.node = node;
        segment_.offset = 0;
        // Clamping used into [0, capacity] keeps the copy inside the buffer. A node with used 0
        // gives left 0 and is released by the next copy, which moves nothing.
        segment_.left = std::clamp(node->used, 0, node->capacity);
    }
}

// Returns the number of bytes copied, or 0 with no segment. Releasing the node at its last byte
// lets read fetch the next one.
int KxPacketPool::copyFromSegment(char* out, int len)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!segment_.node)
        return 0;
    const int n = std::min(len, segment_.left);
    std::memcpy(out, segment_.node->data + segment_.offset, n);
    segment_.offset += n;
    segment_.left -= n;
    if (segment_.left == 0)
        releaseSegment();
    return n;
}

void KxPacketPool::releaseSegment()
{
    if (segment_.node)
        release_pnode(&segment_.node);
    segment_ = ReadSegment{};
}

void KxPacketPool::abort()
{
    queue_.abort();
}

bool KxPacketPool::isAborted()
{
    return queue_.isAborted();
}

void KxPacketPool::setAbort(bool value)
{
    queue_.setAbort(value);
}

// The partly read segment is dropped first, then every queued packet goes through the release
// callback.
void KxPacketPool::clear()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        releaseSegment();
    }
    queue_.clear();
}

void KxPacketPool::clearMem()
{
    memPool_.clearMem();
}

int KxPacketPool::count()
{
    return queue_.count();
}

int KxPacketPool::bytes()
{
    return queue_.bytes();
}

KxMemNode* KxPacketPool::nodeAt(int index)
{
    const std::optional<KxPacket> packet = queue_.at(index);
    return packet ? nodeOf(*packet) : nullptr;
}

void KxPacketPool::setProperty(const char* key, int a, int b)
{
    if (!key)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    properties_[key] = {a, b};
}

// A missing or null key yields 0 for both values.
int64_t KxPacketPool::getProperty(const char* key, int* a, int* b)
{
    std::pair<int32_t, int32_t> pair{0, 0};
    if (key) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = properties_.find(key);
        if (it != properties_.end())
            pair = it->second;
    }
    if (a)
        *a = pair.first;
    if (b)
        *b = pair.second;
    // The unsigned casts stop a negative value from sign-extending. With a=1 and b=-1, the result
    // is 0x00000001FFFFFFFF.
    const uint64_t high = static_cast<uint32_t>(pair.first);
    const uint64_t low = static_cast<uint32_t>(pair.second);
    return static_cast<int64_t>(high << 32 | low);
}

}  // namespace pp
