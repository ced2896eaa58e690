/*
 * Serves many small allocations from fixed-size blocks and frees them all together. Small requests
 * are carved, 16-byte aligned, from a chain of blocks searched from current; when no block has
 * room, a new block of the first block's size is appended. Requests above max go to malloc and are
 * tracked in a list whose records live in the blocks, and freeLarge releases one of them early.
 * reset frees the large allocations and rewinds every block without returning block memory.
 * Destruction runs the cleanup handlers, most recently added first, and then frees everything.
 */
#include "tessel/mempool.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace bg {

namespace {

constexpr uintptr_t kAlignment = 16;
// Large records are reused from the head of the list only, so a long list of freed
// entries is not rescanned on every large request.
constexpr int kLargeReuseScan = 5;
// A block that failed this many requests is no longer tried first.
constexpr int kMaxFailures = 5;

unsigned char* alignUp(unsigned char* p)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(p);
    // Rounds up to a multiple of 16: address 0x1009 becomes 0x1010, and an aligned address stays
    // as it is.
    return reinterpret_cast<unsigned char*>((value + kAlignment - 1) & ~(kAlignment - 1));
}

}  // namespace

// The fields every block starts with.
struct MemBlock {
    unsigned char* last;  // first free byte
    unsigned char* end;   // one past the block
    MemBlock* next;
    int failed;           // requests this block could not serve
};

struct LargeRecord {
    void* alloc;  // null once freed
    LargeRecord* next;
};

// Kept on the heap rather than in the blocks: reset() reuses block memory, and the handlers
// must still run when the pool is destroyed.
struct CleanupRecord {
    void (*handler)(void*);
    void* data;
    CleanupRecord* next;
};

// The first block starts with the whole pool header.
struct MemPoolHeader {
    MemBlock block;
    size_t max;
    MemBlock* current;
    LargeRecord* large;
    CleanupRecord* cleanup;
    int logFd;
};

namespace {

// The first block's usable bytes start after the whole header, and those of later blocks start
// after MemBlock, each rounded up to the alignment.
unsigned char* firstByte(MemBlock* block, bool isFirst)
{
    unsigned char* base = reinterpret_cast<unsigned char*>(block);
    return alignUp(base + (isFirst ? sizeof(MemPoolHeader) : sizeof(MemBlock)));
}

}  // namespace

Mem_Pool::Mem_Pool(int size)
{
    const int blockSize = std::max(size, kMinBlockSize);
    void* memory = nullptr;
    // If posix_memalign fails, the constructor returns before pool is set, and each public method
    // checks pool first.
    if (posix_memalign(&memory, kAlignment, static_cast<size_t>(blockSize)) != 0)
        return;
    pool = static_cast<MemPoolHeader*>(memory);
    pool->block.end = static_cast<unsigned char*>(memory) + blockSize;
    pool->block.next = nullptr;
    pool->block.failed = 0;
    pool->block.last = firstByte(&pool->block, true);
    // Every request up to max must fit an empty further block, or serving it would run past
    // the block's end.
    const size_t blockRoom = static_cast<size_t>(pool->block.end - firstByte(&pool->block, false));
    pool->max = std::min(blockRoom, static_cast<size_t>(kMaxSmall));
    pool->current = &pool->block;
    pool->large = nullptr;
    pool->cleanup = nullptr;
    pool->logFd = 0;
}

Mem_Pool::~Mem_Pool()
{
    if (pool == nullptr)
        return;
    // Handlers run before any memory is freed, so they may still use pool memory.
    for (CleanupRecord* record = pool->cleanup; record != nullptr;) {
        CleanupRecord* next = record->next;
        if (record->handler != nullptr)
            record->handler(record->data);
        delete record;
        record = next;
    }
    // Freed records hold null, and free(nullptr) does nothing.
    for (LargeRecord* record = pool->large; record != nullptr; record = record->next)
        std::free(record->alloc);
    // The first block holds the header, so it is freed only after the chain has been walked.
    MemBlock* block = pool->block.next;
    while (block != nullptr) {
        MemBlock* next = block->next;
        std::free(block);
        block = next;
    }
    std::free(pool);
}

void* Mem_Pool::alloc(int size)
{
    if (pool == nullptr || size < 0)
        return nullptr;
    // Only a size above max goes to allocLarge; a request of exactly max is served from a block.
    if (static_cast<size_t>(size) > pool->max)
        return allocLarge(size);
    return allocSmall(size);
}

void* Mem_Pool::allocSmall(int size)
{
    for (MemBlock* block = pool->current; block != nullptr; block = block->next) {
        unsigned char* start = alignUp(block->last);
        // alignUp can move start past end, so that is checked before the subtraction, which would
        // otherwise wrap around.
        if (start <= block->end && static_cast<size_t>(block->end - start) >= static_cast<size_t>(size)) {
            block->last = start + size;
            log("alloc from current block\n");
            return start;
        }
    }
    return allocBlock(size);
}

void* Mem_Pool::allocBlock(int size)
{
    log("call zrc_mem_block\n");
    // Each new block gets the size the first block was created with.
    const size_t blockSize = static_cast<size_t>(pool->block.end - reinterpret_cast<unsigned char*>(pool));
    void* memory = nullptr;
    if (posix_memalign(&memory, kAlignment, blockSize) != 0) {
        logFailure("zrc_memalign", "memalign failed");
        return nullptr;
    }
    MemBlock* fresh = static_cast<MemBlock*>(memory);
    fresh->end = static_cast<unsigned char*>(memory) + blockSize;
    fresh->next = nullptr;
    fresh->failed = 0;
    unsigned char* start = firstByte(fresh, false);
    // The request is served from the new block before the block is linked in. size is at most max,
    // which fits an empty block.
    fresh->last = start + size;

    MemBlock* tail = pool->current;
    while (tail->next != nullptr)
        tail = tail->next;
    tail->next = fresh;
    // Every block from current up to the new one has just failed this request. A block whose
    // counter was already above 5 before this increment (its seventh failure) moves current past
    // it, so later searches start further along.
    for (MemBlock* block = pool->current; block != fresh; block = block->next) {
        if (block->failed++ > kMaxFailures)
            pool->current = block->next;
    }
    return start;
}

void* Mem_Pool::allocLarge(int size)
{
    log("alloc from large\n");
    void* memory = std::malloc(static_cast<size_t>(size));
    if (memory == nullptr) {
        logFailure("zrc_alloc", "malloc failed");
        return nullptr;
    }
    int scanned = 0;
    // New records are added at the head, so this checks the five most recently added records for a
    // freed slot.
    for (LargeRecord* record = pool->large; record != nullptr && scanned < kLargeReuseScan;
         record = record->next, ++scanned) {
        if (record->alloc == nullptr) {
            record->alloc = memory;
            return memory;
        }
    }
    // The record comes from the blocks and is reclaimed with them; if it cannot be had, the
    // malloc'd memory is freed again.
    auto* record = static_cast<LargeRecord*>(allocSmall(sizeof(LargeRecord)));
    if (record == nullptr) {
        std::free(memory);
        return nullptr;
    }
    record->alloc = memory;
    record->next = pool->large;
    pool->large = record;
    return memory;
}

bool Mem_Pool::freeLarge(void* p)
{
    if (pool == nullptr || p == nullptr)
        return false;
    for (LargeRecord* record = pool->large; record != nullptr; record = record->next) {
        if (record->alloc == p) {
            std::free(p);
            // The record stays in the list with a null pointer and can be reused by allocLarge.
            record->alloc = nullptr;
            return true;
        }
    }
    return false;
}

void Mem_Pool::reset()
{
    if (pool == nullptr)
        return;
    for (LargeRecord* record = pool->large; record != nullptr; record = record->next)
        std::free(record->alloc);
    // The records themselves lie in the blocks that are rewound below, so dropping the list loses
    // nothing.
    pool->large = nullptr;
    for (MemBlock* block = &pool->block; block != nullptr; block = block->next) {
        // Blocks are kept and rewound, so anything allocated from them before must no longer be
        // used.
        block->last = firstByte(block, block == &pool->block);
        block->failed = 0;
    }
    pool->current = &pool->block;
}

void Mem_Pool::setLogFd(int fd)
{
    if (pool != nullptr)
        pool->logFd = fd;
}

int Mem_Pool::addCleanup(void (*handler)(void*), void* data)
{
    if (pool == nullptr)
        return -1;
    auto* record = new (std::nothrow) CleanupRecord{handler, data, pool->cleanup};
    if (record == nullptr)
        return -1;
    // Records go to the head, so handlers run in reverse order of registration.
    pool->cleanup = record;
    return 1;
}

bool Mem_Pool::removeCleanup(void (*handler)(void*))
{
    if (pool == nullptr)
        return false;
    // Walking the links lets the head be unlinked like any other record. Only the first match,
    // which is the most recently added record with this handler, is removed.
    for (CleanupRecord** link = &pool->cleanup; *link != nullptr; link = &(*link)->next) {
        if ((*link)->handler == handler) {
            CleanupRecord* record = *link;
            *link = record->next;
            delete record;
            return true;
        }
    }
    return false;
}

Abstract_MemPool* Mem_Pool::create(int size)
{
    return new Mem_Pool(size);
}

void Mem_Pool::destroy(Abstract_MemPool** pp)
{
    if (pp == nullptr)
        return;
    delete *pp;
    *pp = nullptr;
}

void Mem_Pool::log(const char* text) const
{
    // Descriptor 0 is the default and means "no diagnostics": a write per allocation would
    // cost far more than the allocation itself.
    if (pool->logFd <= 0)
        return;
    // Write errors are ignored, so diagnostics never change an allocation's result.
    const ssize_t ignored = ::write(pool->logFd, text, std::strlen(text));
    (void)ignored;
}

void Mem_Pool::logFailure(const char* function, const char* reason) const
{
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%s %s\n", function, reason);
    if (pool->logFd > 0 && length > 0) {
        const ssize_t ignored = ::write(pool->logFd, line, static_cast<size_t>(length));
        (void)ignored;
    }
}

}  // namespace bg
