/*
 * Computes an MD5 digest of a message that arrives in pieces. update adds to the byte length,
 * gathers partial input in a 64-byte buffer and hands whole blocks to compress straight from the
 * caller's memory. finish pads the buffered tail, appends the bit length and writes the four state
 * words as the digest. The state must be reset before the first update and again after finish,
 * because finish changes the state and the buffer; the constructor resets, and digest runs the
 * whole sequence on a fresh object.
 */
#include "md5.h"

#include "../byte_order.h"

#include <cstring>

namespace bg {

namespace {

constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
constexpr size_t kLengthOffset = 56;
constexpr uint8_t kFirstPadByte = 0x80;

inline uint32_t rotl(uint32_t x, int n)
{
    // n is between 4 and 23 at every call here, so neither shift reaches 32.
    return (x << n) | (x >> (32 - n));
}

// The auxiliary functions in forms that need one operation fewer than the textbook ones.
inline uint32_t f(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t g(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t h(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t i(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Adds the round function, the message word and the constant to a, rotates it, then adds b. The
// callers pass the four registers in rotated order, so each step updates the next register.
#define MD5_STEP(fn, a, b, c, d, word, constant, shift) \
    a += fn(b, c, d) + (word) + (constant);             \
    a = rotl(a, shift) + b

}  // namespace

Md5::Md5()
{
    reset();
}

void Md5::reset()
{
    std::memcpy(state_, kInitialState, sizeof state_);
    length_ = 0;
    buffered_ = 0;
}

const uint8_t* Md5::compress(uint32_t state[4], const uint8_t* p, size_t blocks)
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks > 0; --blocks, p += kBlockSize) {
        uint32_t x[16];
        for (int k = 0; k < 16; ++k)
            x[k] = load32(p + 4 * k);
        // The block's starting values are kept so that the results of the 64 steps can be added
        // onto them afterwards.
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        MD5_STEP(f, a, b, c, d, x[0], 0xd76aa478, 7);
        MD5_STEP(f, d, a, b, c, x[1], 0xe8c7b756, 12);
        MD5_STEP(f, c, d, a, b, x[2], 0x242070db, 17);
        MD5_STEP(f, b, c, d, a, x[3], 0xc1bdceee, 22);
        MD5_STEP(f, a, b, c, d, x[4], 0xf57c0faf, 7);
        MD5_STEP(f, d, a, b, c, x[5], 0x4787c62a, 12);
        MD5_STEP(f, c, d, a, b, x[6], 0xa8304613, 17);
        MD5_STEP(f, b, c, d, a, x[7], 0xfd469501, 22);
        MD5_STEP(f, a, b, c, d, x[8], 0x698098d8, 7);
        MD5_STEP(f, d, a, b, c, x[9], 0x8b44f7af, 12);
        MD5_STEP(f, c, d, a, b, x[10], 0xffff5bb1, 17);
        MD5_STEP(f, b, c, d, a, x[11], 0x895cd7be, 22);
        MD5_STEP(f, a, b, c, d, x[12], 0x6b901122, 7);
        MD5_STEP(f, d, a, b, c, x[13], 0xfd987193, 12);
        MD5_STEP(f, c, d, a, b, x[14], 0xa679438e, 17);
        MD5_STEP(f, b, c, d, a, x[15], 0x49b40821, 22);

        // Each round reads the words in its own order. This round takes 1 + 5k mod 16 (1, 6, 11,
        // 0, ...), the third takes 5 + 3k (5, 8, 11, 14, ...) and the fourth takes 7k (0, 7, 14,
        // 5, ...).
        MD5_STEP(g, a, b, c, d, x[1], 0xf61e2562, 5);
        MD5_STEP(g, d, a, b, c, x[6], 0xc040b340, 9);
        MD5_STEP(g, c, d, a, b, x[11], 0x265e5a51, 14);
        MD5_STEP(g, b, c, d, a, x[0], 0xe9b6c7aa, 20);
        MD5_STEP(g, a, b, c, d, x[5], 0xd62f105d, 5);
        MD5_STEP(g, d, a, b, c, x[10], 0x02441453, 9);
        MD5_STEP(g, c, d, a, b, x[15], 0xd8a1e681, 14);
        MD5_STEP(g, b, c, d, a, x[4], 0xe7d3fbc8, 20);
        MD5_STEP(g, a, b, c, d, x[9], 0x21e1cde6, 5);
        MD5_STEP(g, d, a, b, c, x[14], 0xc33707d6, 9);
        MD5_STEP(g, c, d, a, b, x[3], 0xf4d50d87, 14);
        MD5_STEP(g, b, c, d, a, x[8], 0x455a14ed, 20);
        MD5_STEP(g, a, b, c, d, x[13], 0xa9e3e905, 5);
        MD5_STEP(g, d, a, b, c, x[2], 0xfcefa3f8, 9);
        MD5_STEP(g, c, d, a, b, x[7], 0x676f02d9, 14);
        MD5_STEP(g, b, c, d, a, x[12], 0x8d2a4c8a, 20);

        MD5_STEP(h, a, b, c, d, x[5], 0xfffa3942, 4);
        MD5_STEP(h, d, a, b, c, x[8], 0x8771f681, 11);
        MD5_STEP(h, c, d, a, b, x[11], 0x6d9d6122, 16);
        MD5_STEP(h, b, c, d, a, x[14], 0xfde5380c, 23);
        MD5_STEP(h, a, b, c, d, x[1], 0xa4beea44, 4);
        MD5_STEP(h, d, a, b, c, x[4], 0x4bdecfa9, 11);
        MD5_STEP(h, c, d, a, b, x[7], 0xf6bb4b60, 16);
        MD5_STEP(h, b, c, d, a, x[10], 0xbebfbc70, 23);
        MD5_STEP(h, a, b, c, d, x[13], 0x289b7ec6, 4);
        MD5_STEP(h, d, a, b, c, x[0], 0xeaa127fa, 11);
        MD5_STEP(h, c, d, a, b, x[3], 0xd4ef3085, 16);
        MD5_STEP(h, b, c, d, a, x[6], 0x04881d05, 23);
        MD5_STEP(h, a, b, c, d, x[9], 0xd9d4d039, 4);
        MD5_STEP(h, d, a, b, c, x[12], 0xe6db99e5, 11);
        MD5_STEP(h, c, d, a, b, x[15], 0x1fa27cf8, 16);
        MD5_STEP(h, b, c, d, a, x[2], 0xc4ac5665, 23);

        MD5_STEP(i, a, b, c, d, x[0], 0xf4292244, 6);
        MD5_STEP(i, d, a, b, c, x[7], 0x432aff97, 10);
        MD5_STEP(i, c, d, a, b, x[14], 0xab9423a7, 15);
        MD5_STEP(i, b, c, d, a, x[5], 0xfc93a039, 21);
        MD5_STEP(i, a, b, c, d, x[12], 0x655b59c3, 6);
        MD5_STEP(i, d, a, b, c, x[3], 0x8f0ccc92, 10);
        MD5_STEP(i, c, d, a, b, x[10], 0xffeff47d, 15);
        MD5_STEP(i, b, c, d, a, x[1], 0x85845dd1, 21);
        MD5_STEP(i, a, b, c, d, x[8], 0x6fa87e4f, 6);
        MD5_STEP(i, d, a, b, c, x[15], 0xfe2ce6e0, 10);
        MD5_STEP(i, c, d, a, b, x[6], 0xa3014314, 15);
        MD5_STEP(i, b, c, d, a, x[13], 0x4e0811a1, 21);
        MD5_STEP(i, a, b, c, d, x[4], 0xf7537e82, 6);
        MD5_STEP(i, d, a, b, c, x[11], 0xbd3af235, 10);
        MD5_STEP(i, c, d, a, b, x[2], 0x2ad7d2bb, 15);
        MD5_STEP(i, b, c, d, a, x[9], 0xeb86d391, 21);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
    // Returning the position after the last block lets update continue reading the caller's data
    // from there.
    return p;
}

#undef MD5_STEP

void Md5::update(const void* data, size_t len)
{
    // An empty piece returns before any memcpy, so a null pointer with zero length is never copied
    // from.
    if (len == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    length_ += len;
    if (buffered_ > 0) {
        // Tops the buffer up only to one whole block. With 60 bytes buffered and len 10, take is 4
        // and the full buffer is compressed; the remaining 6 bytes go through the code below and
        // become the new tail.
        const size_t take = len < kBlockSize - buffered_ ? len : kBlockSize - buffered_;
        std::memcpy(buffer_ + buffered_, p, take);
        buffered_ += take;
        p += take;
        len -= take;
        if (buffered_ < kBlockSize)
            return;
        compress(state_, buffer_, 1);
        buffered_ = 0;
    }
    // Whole blocks straight from the caller's memory.
    p = compress(state_, p, len / kBlockSize);
    // The leftover tail, always shorter than 64 bytes, waits in the buffer for the next update or
    // for finish.
    buffered_ = len % kBlockSize;
    std::memcpy(buffer_, p, buffered_);
}

void Md5::finish(uint8_t digest[kDigestSize])
{
    const uint64_t bits = length_ * 8;
    buffer_[buffered_++] = kFirstPadByte;
    // The 8-byte length must sit at offsets 56 to 63. If the pad byte leaves 57 or more bytes in
    // use (as when 56 were buffered), the rest of the block is zero-filled and compressed, and the
    // length goes into an extra block.
    if (buffered_ > kLengthOffset) {
        std::memset(buffer_ + buffered_, 0, kBlockSize - buffered_);
        compress(state_, buffer_, 1);
        buffered_ = 0;
    }
    std::memset(buffer_ + buffered_, 0, kLengthOffset - buffered_);
    // The 64-bit bit count is stored low word first.
    store32(buffer_ + kLengthOffset, static_cast<uint32_t>(bits));
    store32(buffer_ + kLengthOffset + 4, static_cast<uint32_t>(bits >> 32));
    compress(state_, buffer_, 1);
    for (int k = 0; k < 4; ++k)
        store32(digest + 4 * k, state_[k]);
}

void Md5::digest(const void* data, size_t len, uint8_t out[kDigestSize])
{
    Md5 md5;
    md5.update(data, len);
    md5.finish(out);
}

}  // namespace bg
