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

namespace {

// Drops one reference; the last one is handed to `giveBack`.
template <typename GiveBack>
void dropReference(KxMemNode* node, GiveBack giveBack)
{
    if (node->ref < 1)
        node->ref = 0;
    else if (node->ref > 1)
        --node->ref;
    else {
        giveBack();
        node->ref = 0;
    }
}

}  // namespace

void release_pnode(KxMemNode** node)
{
    if (!node || !*node)
        return;
    KxMemNode* n = *node;
    *node = nullptr;
    PoolInterface* pool = n->pool;
    if (!pool) {
        // Without a pool there is no lock and nothing to recycle into: the buffer just goes.
        dropReference(n, [n] {
            std::fputs("[ERROR] *** KxMemNode's pool is NULL, exit\n", stderr);
            std::free(n->data);
            n->data = nullptr;
        });
        return;
    }
    pool->lock();
    dropReference(n, [n, pool] { pool->recycle(n); });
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
