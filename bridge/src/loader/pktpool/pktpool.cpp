// The packet pool's exported functions.
#include "tessel/pktpool.h"

#include <cstdio>
#include <cstdlib>

namespace pp {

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

    auto* own = dynamic_cast<KxMemPool*>(pool);
    bool last = false;
    pool->lock();
    if (n->ref < 1) {
        n->ref = 0;
    } else if (n->ref > 1) {
        --n->ref;
    } else if (own) {
        // Our own pool takes the node back after the node lock is let go, so releasing
        // threads never wait for the free list while holding it.
        n->ref = 0;
        last = true;
    } else {
        pool->recycle(n);
        n->ref = 0;
    }
    pool->unlock();
    if (last)
        own->recycleReleased(n);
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
