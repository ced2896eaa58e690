#include "tessel/pktpool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace pp {

namespace {

// The largest capacity that still fits the node's 32-bit fields.
constexpr int64_t kMaxCapacity =
    std::numeric_limits<int32_t>::max() / KxMemPool::kGranularity * KxMemPool::kGranularity;

int64_t roundedCapacity(int size)
{
    const int64_t g = KxMemPool::kGranularity;
    return (static_cast<int64_t>(size) + g - 1) / g * g;
}

KxMemNode* createNode(int32_t capacity)
{
    char* buffer = static_cast<char*>(std::malloc(capacity));
    if (!buffer)
        return nullptr;
    auto* node = new (std::nothrow) KxMemNode;
    if (!node) {
        std::free(buffer);
        return nullptr;
    }
    node->data = buffer;
    node->capacity = capacity;
    return node;
}

void destroyNode(KxMemNode* node)
{
    std::free(node->data);
    delete node;
}

// A returned node's link to the next one sits in its two spare bookkeeping words, which are
// 8-byte aligned and unused while the node is not handed out.
static_assert(sizeof(KxMemNode::spare) == sizeof(KxMemNode*), "a spare pair holds a pointer");

void setReturnedLink(KxMemNode* node, KxMemNode* next)
{
    std::memcpy(node->spare, &next, sizeof next);
}

KxMemNode* takeReturnedLink(KxMemNode* node)
{
    KxMemNode* next;
    std::memcpy(&next, node->spare, sizeof next);
    node->spare[0] = node->spare[1] = 0;
    return next;
}

}  // namespace

PoolInterface::~PoolInterface() = default;

KxMemPool::~KxMemPool()
{
    clearMem();
}

KxMemNode* KxMemPool::alloc(int size)
{
    if (size < 1)
        return nullptr;
    const int64_t capacity = roundedCapacity(size);
    if (capacity > kMaxCapacity)
        return nullptr;

    KxMemNode* node = takeFreeNode(size);
    if (!node) {
        node = createNode(static_cast<int32_t>(capacity));
        if (!node)
            return nullptr;
        node->pool = this;
        node->used = size;
        node->ref = 1;
        std::lock_guard<KxSpinLock> guard(listLock_);
        node->id = nextId_++;
    } else if (node->capacity < capacity) {
        char* grown = static_cast<char*>(std::realloc(node->data, capacity));
        if (!grown) {
            // The node is still sound with its old buffer; keep it rather than lose it.
            std::lock_guard<KxSpinLock> guard(listLock_);
            node->used = 0;
            node->ref = 0;
            insertFreeNode(node);
            return nullptr;
        }
        node->data = grown;
        node->capacity = static_cast<int32_t>(capacity);
    }
    return node;
}

KxMemNode* KxMemPool::takeFreeNode(int size)
{
    std::lock_guard<KxSpinLock> guard(listLock_);
    drainReturned();
    if (freeList_.empty())
        return nullptr;
    // Small requests take the smallest node, large ones the largest, so that big buffers are
    // not spent on small packets and growth stays rare.
    KxMemNode* node;
    // size < total / count (the integer average), without a division on every call.
    const int64_t count = static_cast<int64_t>(freeList_.size());
    if ((static_cast<int64_t>(size) + 1) * count <= totalFree_) {
        node = freeList_.front();
        freeList_.erase(freeList_.begin());
        freeCapacities_.erase(freeCapacities_.begin());
    } else {
        node = freeList_.back();
        freeList_.pop_back();
        freeCapacities_.pop_back();
    }
    node->onFreeList = 0;
    node->used = size;
    node->ref = 1;
    totalFree_ -= node->capacity;
    return node;
}

void KxMemPool::recycle(KxMemNode* node)
{
    if (!node || node->pool != this || node->ref < 1)
        return;
    std::lock_guard<KxSpinLock> guard(listLock_);
    drainReturned();
    insertIfAbsent(node);
}

void KxMemPool::recycleReleased(KxMemNode* node)
{
    // Pushed without the list lock, so releasing threads never wait for allocating ones. The
    // stack is only ever emptied as a whole, which leaves no room for ABA.
    node->used = 0;
    KxMemNode* head = returned_.load(std::memory_order_relaxed);
    do {
        setReturnedLink(node, head);
    } while (!returned_.compare_exchange_weak(head, node, std::memory_order_release,
                                              std::memory_order_relaxed));
}

void KxMemPool::drainReturned() const
{
    KxMemNode* node = returned_.exchange(nullptr, std::memory_order_acquire);
    // The stack holds the newest first; the list wants them in release order.
    KxMemNode* oldestFirst = nullptr;
    while (node) {
        KxMemNode* next = takeReturnedLink(node);
        setReturnedLink(node, oldestFirst);
        oldestFirst = node;
        node = next;
    }
    while (oldestFirst) {
        KxMemNode* next = takeReturnedLink(oldestFirst);
        insertIfAbsent(oldestFirst);
        oldestFirst = next;
    }
}

bool KxMemPool::insertIfAbsent(KxMemNode* node) const
{
    if (node->onFreeList) {
        reportDoubleFree(node);
        return false;
    }
    node->used = 0;
    insertFreeNode(node);
    return true;
}

void KxMemPool::insertFreeNode(KxMemNode* node) const
{
    // After every node of smaller or equal capacity.
    const auto at =
        std::upper_bound(freeCapacities_.begin(), freeCapacities_.end(), node->capacity);
    const auto index = at - freeCapacities_.begin();
    freeCapacities_.insert(at, node->capacity);
    freeList_.insert(freeList_.begin() + index, node);
    node->onFreeList = 1;
    totalFree_ += node->capacity;
}

void KxMemPool::reportDoubleFree(const KxMemNode* node) const
{
    const char* format;
    if (node == freeList_.back())
        format = "1.same node, can't double free, id=%d, ref=%d\n";
    else if (node == freeList_.front())
        format = "2.same node, can't double free, id=%d, ref=%d\n";
    else
        format = "3.same node, can't double free, id=%d, ref=%d\n";
    std::fprintf(stderr, format, node->id, node->ref);
}

void KxMemPool::lock()
{
    nodeLock_.lock();
}

void KxMemPool::unlock()
{
    nodeLock_.unlock();
}

void KxMemPool::clearMem()
{
    std::vector<KxMemNode*> nodes;
    {
        std::lock_guard<KxSpinLock> guard(listLock_);
        drainReturned();
        nodes.swap(freeList_);
        freeCapacities_.clear();
        totalFree_ = 0;
    }
    for (KxMemNode* node : nodes)
        destroyNode(node);
}

void KxMemPool::showMem(const char* title)
{
    std::lock_guard<KxSpinLock> guard(listLock_);
    drainReturned();
    std::fprintf(stderr, "-------------- KxMemory show : %s ----------\n", title ? title : "");
    int position = 0;
    for (const KxMemNode* node : freeList_) {
        std::fprintf(stderr, "node[%d] (id=%d) --> ref=%d, used=%d, total=%d\n", position++, node->id,
                     node->ref, node->used, node->capacity);
    }
    std::fprintf(stderr, "[end]\n\n");
}

int KxMemPool::freeCount() const
{
    std::lock_guard<KxSpinLock> guard(listLock_);
    drainReturned();
    return static_cast<int>(freeList_.size());
}

int64_t KxMemPool::freeBytes() const
{
    std::lock_guard<KxSpinLock> guard(listLock_);
    drainReturned();
    return totalFree_;
}

int32_t KxMemPool::averageFree() const
{
    std::lock_guard<KxSpinLock> guard(listLock_);
    drainReturned();
    return freeList_.empty() ? 0 : static_cast<int32_t>(totalFree_ / static_cast<int64_t>(freeList_.size()));
}

int32_t KxMemPool::createdCount() const
{
    std::lock_guard<KxSpinLock> guard(listLock_);
    return nextId_;
}

std::vector<const KxMemNode*> KxMemPool::freeNodes() const
{
    std::lock_guard<KxSpinLock> guard(listLock_);
    drainReturned();
    return {freeList_.begin(), freeList_.end()};
}

}  // namespace pp
