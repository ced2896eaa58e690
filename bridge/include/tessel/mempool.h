#pragma once

#include "tessel/base.h"
#include "tessel/export.h"

namespace bg {

struct MemPoolHeader;

/// A region allocator: many small allocations released together when the pool goes.
class TESSEL_API Abstract_MemPool : public Abstract_Base {
public:
    /// Small requests are carved from blocks, larger ones come from the heap; null when out of
    /// memory or for a negative size.
    virtual void* alloc(int size) = 0;
    /// Releases a heap-backed (large) allocation at once; false when p is not one.
    virtual bool freeLarge(void* p) = 0;
    /// Frees the large allocations and empties every block; cleanup handlers stay registered.
    virtual void reset() = 0;
    /// Where diagnostic lines go; 0 (the default) or a negative value writes none.
    virtual void setLogFd(int fd) = 0;
    /// Runs handler(data) when the pool is destroyed, most recently added first; 1, or -1
    /// when the record cannot be allocated.
    virtual int addCleanup(void (*handler)(void*), void* data) = 0;
    /// Removes the first cleanup record with that handler.
    virtual bool removeCleanup(void (*handler)(void*)) = 0;
    /// A new pool with blocks of `size` bytes; the caller owns it.
    virtual Abstract_MemPool* create(int size) = 0;
    /// Deletes *pp when not null and sets it to null.
    virtual void destroy(Abstract_MemPool** pp) = 0;
};

/// The instance memory pool. The bridge's set-up creates one per instance with
/// `new Mem_Pool(2048)`; one thread at a time may use it.
class TESSEL_API Mem_Pool : public Abstract_MemPool {
public:
    /// Largest request served from blocks (bigger ones go to the heap).
    static constexpr int kMaxSmall = 2048;
    /// Block sizes below this are raised to it, so a block always holds its header and data.
    static constexpr int kMinBlockSize = 256;

    explicit Mem_Pool(int size);
    ~Mem_Pool() override;
    Mem_Pool(const Mem_Pool&) = delete;
    Mem_Pool& operator=(const Mem_Pool&) = delete;

    void* alloc(int size) override;
    bool freeLarge(void* p) override;
    void reset() override;
    void setLogFd(int fd) override;
    int addCleanup(void (*handler)(void*), void* data) override;
    bool removeCleanup(void (*handler)(void*)) override;
    Abstract_MemPool* create(int size) override;
    void destroy(Abstract_MemPool** pp) override;

    /// Whether the pool's first block could be allocated; a pool without it serves nothing.
    bool valid() const { return pool != nullptr; }

private:
    void* allocSmall(int size);
    void* allocBlock(int size);
    void* allocLarge(int size);
    void log(const char* text) const;
    void logFailure(const char* function, const char* reason) const;

    MemPoolHeader* pool = nullptr;
};

}  // namespace bg
