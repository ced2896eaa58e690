#pragma once

#include <cstddef>
#include <cstdint>

namespace bg {

struct AesTables;

/// One AES key expanded for one direction, with the block routine for that direction.
struct AesContext {
    static constexpr int kMaxRounds = 14;
    static constexpr int kMaxRoundKeyWords = 4 * (kMaxRounds + 1);

    uint32_t roundKeys[kMaxRoundKeyWords];
    int rounds = 0;
    const AesTables* tables = nullptr;
    /// ECB over `blocks` 16-byte blocks; null until a key is set.
    void (*ecb)(const AesContext& ctx, uint8_t* out, const uint8_t* in, size_t blocks) = nullptr;
    bool decrypt = false;
};

namespace aes {

constexpr size_t kBlockSize = 16;

/// Expands `key` (128, 192 or 256 bits) for one direction; false for another size.
bool setKey(AesContext& ctx, const uint8_t* key, int bits, bool decrypt);

/// ECB when `iv` is null, otherwise CBC with `iv` updated in place; `out` may equal `in`.
void crypt(const AesContext& ctx, uint8_t* out, const uint8_t* in, size_t blocks, uint8_t* iv);

}  // namespace aes
}  // namespace bg
