// The packet pool's exported functions.
#include "tessel/pktpool.h"

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace pp {

namespace {

// Drops one count unless it is already below 1 (clamped to 0 then); true when this dropped
// the last one, so the caller alone owns the node.
bool dropReference(int32_t* ref)
{
    int32_t seen = __atomic_load_n(ref, __ATOMIC_RELAXED);
    for (;;) {
        const int32_t next = seen < 1 ? 0 : seen - 1;
        if (next == seen)
            return false;
        // Acquire-release: the last holder must see every other holder's writes to the node.
        if (__atomic_compare_exchange_n(ref, &seen, next, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
            return seen == 1;
    }
}

}  // namespace

Abstract_PacketPool::~Abstract_PacketPool() = default;

Abstract_PacketPool* create_pktpool()
{
    return new KxPacketPool;
}

void destroy_pktpool(Abstract_PacketPool** pool)
{
    if (!pool)
        return;
    delete *pool;
    *pool = nullptr;
}

void release_pnode(KxMemNode** node)
{
    if (!node || !*node)
        return;
    KxMemNode* n = *node;
    *node = nullptr;
    PoolInterface* pool = n->pool;
    if (!pool) {
        // Without a pool there is no lock and nothing to recycle into: the buffer just goes.
        if (n->ref < 1) {
            n->ref = 0;
        } else if (n->ref > 1) {
            --n->ref;
        } else {
            std::fputs("[ERROR] *** KxMemNode's pool is NULL, exit\n", stderr);
            std::free(n->data);
            n->data = nullptr;
            n->ref = 0;
        }
        return;
    }

    if (typeid(*pool) == typeid(KxMemPool)) {
        // Our own pool counts atomically instead of under its node lock.
        if (dropReference(&n->ref))
            static_cast<KxMemPool*>(pool)->recycleReleased(n);
        return;
    }
    pool->lock();
    if (n->ref < 1) {
        n->ref = 0;
    } else if (n->ref > 1) {
        --n->ref;
    } else {
        pool->recycle(n);
        n->ref = 0;
    }
    pool->unlock();
}

const char* pcQueErr(KxQueueStatus status)
{
    switch (status) {
    case KX_QUEUE_DEFAULT: return "default -1";
    case KX_QUEUE_OK: return "no error (OK)";
    case KX_QUEUE_ABORT: return "force exit";
    case KX_QUEUE_NO_DATA: return "no data";
    case KX_QUEUE_FULL: return "queue full";
    case KX_QUEUE_MALLOC_FAILED: return "malloc failed";
    case KX_QUEUE_PARAM_ERROR: return "param error";
    }
    return "unknow queue statu";
}

}  // namespace pp
