/*
 * Tests a block pool whose small requests are carved from fixed-size blocks in 16-byte steps,
 * whose requests larger than a block come from the heap and can be freed one by one, and whose
 * cleanup handlers run when it is destroyed. Requests that no longer fit chain a new block.
 * reset() rewinds the blocks for reuse. LogCapture gives the pool a descriptor for its diagnostic
 * lines, and several tests tell which path served a request by those lines rather than by
 * addresses.
 */
#include "tessel/mempool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

// Block size for every pool here; a request of kBlock + 1 already goes to the heap.
constexpr int kBlock = 2048;

uintptr_t address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Captures what the pool writes to its diagnostic descriptor.
class LogCapture {
public:
    LogCapture() : file(std::tmpfile()) {}
    ~LogCapture() { std::fclose(file); }
    int fd() const { return fileno(file); }
    std::string text() const
    {
        std::string out;
        char buf[256];
        ssize_t n;
        off_t offset = 0;
        // pread from a running offset reads all text written so far without moving the
        // descriptor's own offset, where the pool keeps appending.
        while ((n = pread(fd(), buf, sizeof buf, offset)) > 0) {
            out.append(buf, static_cast<size_t>(n));
            offset += n;
        }
        return out;
    }

private:
    FILE* file;
};

TEST(MemPoolTest, SmallRequestsArePointerBumpsOnSixteenByteBoundaries)
{
    bg::Mem_Pool pool(kBlock);
    void* first = pool.alloc(1);
    void* second = pool.alloc(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(address(first) % 16, 0u);
    // Even 1-byte requests take a 16-byte step, so consecutive ones are exactly 16 apart.
    EXPECT_EQ(address(second) - address(first), 16u);
    // freeLarge() only accepts heap-served memory; block memory gives false.
    EXPECT_FALSE(pool.freeLarge(first));
    // A negative size is refused with a null result.
    EXPECT_EQ(pool.alloc(-1), nullptr);

    pool.reset();
    // reset() rewinds the first block, so the same first address comes back.
    EXPECT_EQ(pool.alloc(1), first);
}

TEST(MemPoolTest, LargeRequestsComeFromTheHeapAndCanBeFreedOnce)
{
    LogCapture log;
    bg::Mem_Pool pool(kBlock);
    pool.setLogFd(log.fd());
    void* large = pool.alloc(kBlock + 1);
    ASSERT_NE(large, nullptr);
    std::memset(large, 0xAB, kBlock + 1);
    EXPECT_NE(log.text().find("alloc from large\n"), std::string::npos);
    EXPECT_TRUE(pool.freeLarge(large));
    // A second free of the same memory, and a null pointer, are both refused with false.
    EXPECT_FALSE(pool.freeLarge(large));
    EXPECT_FALSE(pool.freeLarge(nullptr));

    // Freed records are reused, and reset frees whatever is still held.
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(pool.alloc(4096), nullptr);
    pool.reset();
}

TEST(MemPoolTest, FullBlockChainsANewOneWithoutOverlap)
{
    LogCapture log;
    bg::Mem_Pool pool(kBlock);
    pool.setLogFd(log.fd());
    struct Piece {
        unsigned char* p;
        int size;
        unsigned char fill;
    };
    std::vector<Piece> pieces;
    // Sizes up to the largest block-served request, so some fill a block to its last byte.
    const int sizes[] = {1, 100, 700, 2000, 15, 1500, 333, 2016, 64, 1024};
    // Forty rounds go four times through the ten sizes, about 31 KB in all, so many blocks must be
    // chained.
    for (int round = 0; round < 40; ++round) {
        const int size = sizes[round % (sizeof sizes / sizeof sizes[0])];
        auto* p = static_cast<unsigned char*>(pool.alloc(size));
        ASSERT_NE(p, nullptr) << "size " << size;
        const auto fill = static_cast<unsigned char>(round + 1);
        std::memset(p, fill, static_cast<size_t>(size));
        pieces.push_back({p, size, fill});
    }
    // Checked only after all allocations: a piece overlapping a later one would now hold that
    // later piece's fill byte.
    for (const Piece& piece : pieces) {
        for (int i = 0; i < piece.size; ++i)
            ASSERT_EQ(piece.p[i], piece.fill) << "overwritten piece of " << piece.size;
    }
    EXPECT_NE(log.text().find("call zrc_mem_block\n"), std::string::npos);
    EXPECT_NE(log.text().find("alloc from current block\n"), std::string::npos);
}

TEST(MemPoolTest, SecondBlockHasTheFirstOnesSize)
{
    // Blocks are told apart by the pool's log, not by their addresses: an allocator may place
    // one block right after another.
    LogCapture log;
    bg::Mem_Pool pool(kBlock);
    pool.setLogFd(log.fd());
    const std::string newBlock = "call zrc_mem_block\n";
    // 4 * 2048 / 16 = 512 requests, a cap so a pool that never logs a new block cannot loop
    // forever.
    const int bound = 4 * kBlock / 16;
    int requests = 0;
    while (test_support::countOf(log.text(), newBlock) == 0 && ++requests < bound)
        ASSERT_NE(pool.alloc(16), nullptr);
    // That request opened the second block; count how many it serves before a third opens.
    int served = 1;
    while (++requests < 2 * bound) {
        ASSERT_NE(pool.alloc(16), nullptr);
        if (test_support::countOf(log.text(), newBlock) > 1)
            break;
        ++served;
    }
    // A second block of the first one's 2048 bytes serves between (2048 - 64) / 16 = 124 and 2048
    // / 16 = 128 16-byte requests; a smaller block would serve fewer.
    EXPECT_GE(served, (kBlock - 64) / 16);
    EXPECT_LE(served, kBlock / 16);
}

// The handlers are plain functions taking only a void*, so they reach the test's vector through
// this global.
std::vector<int>* cleanupOrder;

void recordA(void*) { cleanupOrder->push_back(1); }
void recordB(void* data) { cleanupOrder->push_back(*static_cast<int*>(data)); }
void recordC(void*) { cleanupOrder->push_back(3); }

TEST(MemPoolTest, CleanupHandlersRunOnceInReverseOrderAndSurviveReset)
{
    std::vector<int> order;
    cleanupOrder = &order;
    int two = 2;
    {
        bg::Abstract_MemPool* pool = new bg::Mem_Pool(kBlock);
        // addCleanup() answers 1 each time a handler is added.
        EXPECT_EQ(pool->addCleanup(recordA, nullptr), 1);
        EXPECT_EQ(pool->addCleanup(recordB, &two), 1);
        EXPECT_EQ(pool->addCleanup(recordC, nullptr), 1);
        // Handlers are removed by function; removing one that is no longer registered answers
        // false.
        EXPECT_TRUE(pool->removeCleanup(recordC));
        EXPECT_FALSE(pool->removeCleanup(recordC));
        // Reusing the blocks must not overwrite the handlers.
        pool->reset();
        std::memset(pool->alloc(1500), 0xFF, 1500);
        EXPECT_TRUE(order.empty());
        // destroy() runs the remaining handlers last-added first, B with its data then A, and
        // nulls the pointer; C was removed and never runs.
        pool->destroy(&pool);
        EXPECT_EQ(pool, nullptr);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(MemPoolTest, TinyBlockSizesStillServeRequests)
{
    // create(1) on a temporary pool makes a new pool with 1-byte blocks; each 100-byte request is
    // bigger than a block and must still be served and writable.
    std::unique_ptr<bg::Abstract_MemPool> pool(bg::Mem_Pool(kBlock).create(1));
    for (int i = 0; i < 50; ++i) {
        void* p = pool->alloc(100);
        ASSERT_NE(p, nullptr);
        std::memset(p, i, 100);
    }
}

}  // namespace
