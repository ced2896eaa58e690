#pragma once

#include <cstddef>
#include <cstdint>

namespace bg {

/// MD5 digest, fed in pieces of any size.
class Md5 {
public:
    static constexpr size_t kDigestSize = 16;
    static constexpr size_t kBlockSize = 64;

    Md5();
    void update(const void* data, size_t len);
    /// Ends the message; the object must be reset before further use.
    void finish(uint8_t digest[kDigestSize]);
    void reset();

    static void digest(const void* data, size_t len, uint8_t out[kDigestSize]);

private:
    static const uint8_t* compress(uint32_t state[4], const uint8_t* data, size_t blocks);

    uint32_t state_[4];
    uint64_t length_ = 0;
    uint8_t buffer_[kBlockSize];
    size_t buffered_ = 0;
};

}  // namespace bg
