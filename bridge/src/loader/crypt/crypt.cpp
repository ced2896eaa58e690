/*
 * Wraps the AES, base64, hex and MD5 helpers in Crypt's C-style and std::string interfaces. The
 * text encryptors pad with PKCS#7, encrypt in ECB mode and return base64. The decryptors undo each
 * step and reject text whose padding does not check out. Text returned as char* comes from malloc
 * and belongs to the caller, who releases it with free or freeBuffer.
 */
#include "tessel/crypt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "aes.h"
#include "base64.h"
#include "hex.h"
#include "std_md5/md5.h"

namespace bg {

namespace {

constexpr int kAes128Bits = 128;
// Two hex digits per digest byte, plus the terminator.
constexpr size_t kMd5HexSize = 2 * Md5::kDigestSize + 1;
// md5Short keeps characters 8 to 23 of the 32-digit hex text.
constexpr size_t kMd5ShortStart = 8;
constexpr size_t kMd5ShortLength = 16;
constexpr size_t kFileChunk = 10240;
// Clears the two low bits of each digest byte before hex encoding.
constexpr uint8_t kMd5MaskedBits = 0xfc;
// The scramble key is seed % 250 + 2, so it lies in 2..251; seed 255 gives 7.
constexpr unsigned kScrambleModulus = 250;
constexpr unsigned kScrambleOffset = 2;

// Codes of the aes128 functions.
constexpr int kEncKeyFailed = -1;
// Encryption and decryption codes reuse the same numbers with different meanings, so a result must
// be read against the function that returned it.
constexpr int kEncNoMemoryForBlocks = -2;
constexpr int kEncNoMemoryForText = -3;
constexpr int kDecNoMemory = -1;
constexpr int kDecBadBase64 = -2;
constexpr int kDecKeyFailed = -3;
constexpr int kDecBadPadding = -4;

// Buffers come from malloc and go back through free, so a buffer can be handed to a caller who
// frees it.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeDeleter>;

// malloc(0) may return null, so asking for at least one byte lets null mean only failure.
uint8_t* allocate(size_t n)
{
    return static_cast<uint8_t*>(std::malloc(n > 0 ? n : 1));
}

// Always adds one to sixteen bytes: 0 gives 16, 15 gives 16, and 16 gives 32.
size_t paddedLength(size_t n)
{
    return (n / aes::kBlockSize + 1) * aes::kBlockSize;
}

/// Copies `n` bytes and appends PKCS#7 padding (a whole block when `n` is a block multiple).
Buffer padded(const void* data, size_t n)
{
    const size_t total = paddedLength(n);
    Buffer buffer(allocate(total));
    if (buffer) {
        if (n > 0)
            std::memcpy(buffer.get(), data, n);
        // Each padding byte holds the padding length, so 13 bytes of data get three bytes of value
        // 3.
        std::memset(buffer.get() + n, static_cast<int>(total - n), total - n);
    }
    return buffer;
}

/// The plaintext length of decrypted, padded data; -1 unless the padding is well formed
/// (whole blocks, last byte 1..16, every padding byte equal to it).
long unpaddedLength(const uint8_t* data, size_t n)
{
    if (n == 0 || n % aes::kBlockSize != 0)
        return -1;
    const uint8_t pad = data[n - 1];
    if (pad == 0 || pad > aes::kBlockSize)
        return -1;
    uint8_t mismatch = 0;
    // Every padding byte is checked, with no early exit, before the length is returned.
    for (size_t k = n - pad; k < n; ++k)
        mismatch |= static_cast<uint8_t>(data[k] ^ pad);
    return mismatch ? -1 : static_cast<long>(n - pad);
}

bool validAesKeyLength(size_t n)
{
    return n == 16 || n == 24 || n == 32;
}

char* md5Hex(const void* data, size_t len, uint8_t mask)
{
    uint8_t digest[Md5::kDigestSize];
    Md5::digest(data, len, digest);
    for (uint8_t& byte : digest)
        byte &= mask;
    char* text = static_cast<char*>(std::malloc(kMd5HexSize));
    if (text)
        hex::encode(text, digest, sizeof digest);
    return text;
}

// An empty result still comes from malloc, so callers can free every result the same way.
char* emptyText()
{
    char* text = static_cast<char*>(std::malloc(1));
    if (text)
        *text = '\0';
    return text;
}

}  // namespace

Crypt::Crypt() = default;
Crypt::~Crypt() = default;

AesContext* Crypt::aesNew()
{
    return new (std::nothrow) AesContext;
}

// The caller's pointer is reset, so a repeated call through it deletes nothing.
void Crypt::aesFree(AesContext** ctx)
{
    if (!ctx)
        return;
    delete *ctx;
    *ctx = nullptr;
}

int Crypt::aesSetKey(AesContext* ctx, const void* key, int bits, bool decrypt)
{
    if (!ctx)
        return -1;
    return aes::setKey(*ctx, static_cast<const uint8_t*>(key), bits, decrypt) ? 0 : -1;
}

void Crypt::aesCrypt(AesContext* ctx, void* out, const void* in, int blocks, void* iv, int)
{
    if (!ctx || !out || !in || blocks <= 0)
        return;
    aes::crypt(*ctx, static_cast<uint8_t*>(out), static_cast<const uint8_t*>(in),
               static_cast<size_t>(blocks), static_cast<uint8_t*>(iv));
}

// The key size selects AES-128, 192 or 256. Empty plaintext still pads to one block, so a
// successful result is never empty. On failure, ok is false and the result is empty.
std::string Crypt::aesEncrypt(const std::string& plain, const std::string& key, bool* ok)
{
    bool ignored = false;
    if (!ok)
        ok = &ignored;
    *ok = false;
    if (!validAesKeyLength(key.size())) {
        std::fprintf(stderr, "[aes] password len must be 16 or 24 or 32\n");
        return {};
    }
    AesContext ctx;
    if (!aes::setKey(ctx, reinterpret_cast<const uint8_t*>(key.data()),
                     static_cast<int>(key.size() * 8), false)) {
        std::fprintf(stderr, "[aes] init error\n");
        return {};
    }
    const size_t total = paddedLength(plain.size());
    Buffer blocks = padded(plain.data(), plain.size());
    if (!blocks) {
        std::fprintf(stderr, "[aes] malloc src (nbytes=%d) error\n", static_cast<int>(total));
        return {};
    }
    aes::crypt(ctx, blocks.get(), blocks.get(), total / aes::kBlockSize, nullptr);
    // One extra character holds the terminator that encode writes.
    const size_t textSize = base64::encodedLength(total) + 1;
    std::unique_ptr<char[], FreeDeleter> text(static_cast<char*>(std::malloc(textSize)));
    if (!text) {
        std::fprintf(stderr, "[base64] malloc dst (nbytes=%d) error\n",
                     static_cast<int>(textSize));
        return {};
    }
    const size_t length = base64::encode(text.get(), blocks.get(), total);
    *ok = true;
    return std::string(text.get(), length);
}

std::string Crypt::aesDecrypt(const std::string& b64, const std::string& key, bool* ok)
{
    bool ignored = false;
    if (!ok)
        ok = &ignored;
    *ok = false;
    if (!validAesKeyLength(key.size())) {
        std::fprintf(stderr, "[aes] password len must be 16 or 24 or 32\n");
        return {};
    }
    // decode writes at most size / 4 * 3 bytes, and this bound covers that. An empty text gets a
    // one-byte buffer and then fails the whole-block test.
    const size_t capacity = b64.size() * 3 / 4;
    Buffer bytes(allocate(capacity));
    if (!bytes) {
        std::fprintf(stderr, "[baseb4] malloc (nbytes=%d) failed...\n",
                     static_cast<int>(capacity));
        return {};
    }
    const long decoded = base64::decode(bytes.get(), b64.data(), b64.size());
    if (decoded < 0) {
        std::fprintf(stderr, "[baseb4] decode (inlen=%d, out=%d) failed...\n",
                     static_cast<int>(b64.size()), static_cast<int>(capacity));
        return {};
    }
    AesContext ctx;
    if (!aes::setKey(ctx, reinterpret_cast<const uint8_t*>(key.data()),
                     static_cast<int>(key.size() * 8), true)) {
        std::fprintf(stderr, "[aes] init error\n");
        return {};
    }
    const size_t n = static_cast<size_t>(decoded);
    // Encryption always yields at least one block, so the ciphertext must be a nonzero number of
    // 16-byte blocks.
    if (n == 0 || n % aes::kBlockSize != 0) {
        std::fprintf(stderr, "[aes] decrypt (nbytes=%d) is not whole blocks\n",
                     static_cast<int>(n));
        return {};
    }
    aes::crypt(ctx, bytes.get(), bytes.get(), n / aes::kBlockSize, nullptr);
    const long plainLength = unpaddedLength(bytes.get(), n);
    if (plainLength < 0) {
        // A wrong key or damaged text: garbage must not pass for the plaintext.
        std::fprintf(stderr, "[aes] decrypt: invalid padding\n");
        return {};
    }
    *ok = true;
    // An empty plaintext succeeds, with ok true and an empty string.
    return std::string(reinterpret_cast<const char*>(bytes.get()),
                       static_cast<size_t>(plainLength));
}

// Gives an upper bound for decoding n characters, ignoring padding; the wide product keeps n * 3
// from overflowing.
int Crypt::base64DecodedSize(int n)
{
    return static_cast<int>(static_cast<long long>(n) * 3 / 4);
}

// The result includes one byte for the terminator.
int Crypt::base64EncodedSize(int n)
{
    return static_cast<int>((static_cast<long long>(n) + 2) / 3 * 4 + 1);
}

int Crypt::base64Decode(void* out, const char* in, int len)
{
    if (!out || len < 0 || (!in && len > 0))
        return -1;
    return static_cast<int>(
        base64::decode(static_cast<uint8_t*>(out), in, static_cast<size_t>(len)));
}

int Crypt::base64Encode(char* out, int outSize, const void* in, int len)
{
    if (!out || len < 0 || (!in && len > 0))
        return -1;
    // Needs room for the text and its terminator, for example 13 bytes for 8 input bytes.
    if (static_cast<long long>(outSize) < (static_cast<long long>(len) + 2) / 3 * 4 + 1)
        return -1;
    return static_cast<int>(
        base64::encode(out, static_cast<const uint8_t*>(in), static_cast<size_t>(len)));
}

std::string Crypt::base64Encode(const std::string& bytes)
{
    std::string text(base64::encodedLength(bytes.size()), '\0');
    // The encoder writes a terminating zero, which std::string keeps room for.
    base64::encode(text.data(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return text;
}

std::string Crypt::base64Decode(const std::string& text)
{
    std::string bytes(text.size() / 4 * 3, '\0');
    const long n = base64::decode(reinterpret_cast<uint8_t*>(bytes.data()), text.data(),
                                  text.size());
    // Malformed text gives an empty string, the same result as empty input.
    if (n < 0)
        return {};
    bytes.resize(static_cast<size_t>(n));
    return bytes;
}

char* Crypt::md5(const void* data, unsigned len)
{
    // Null data is accepted only with a zero length, which gives the digest of empty input.
    if (!data && len > 0)
        return nullptr;
    return md5Hex(data, len, 0xff);
}

char* Crypt::md5(const char* text)
{
    return text ? md5Hex(text, std::strlen(text), 0xff) : nullptr;
}

char* Crypt::md5Masked(const char* text)
{
    return text ? md5Hex(text, std::strlen(text), kMd5MaskedBits) : nullptr;
}

// Reads in kFileChunk pieces until a short read. Returns null when the file cannot be opened, the
// chunk cannot be allocated, or a read fails.
char* Crypt::md5File(const char* path)
{
    if (!path)
        return nullptr;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    Md5 md5;
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kFileChunk]);
    bool readable = chunk != nullptr;
    while (readable) {
        const size_t n = std::fread(chunk.get(), 1, kFileChunk, file);
        md5.update(chunk.get(), n);
        if (n < kFileChunk) {
            // A read error must not pass for the digest of a shorter file.
            readable = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!readable)
        return nullptr;
    uint8_t digest[Md5::kDigestSize];
    md5.finish(digest);
    char* text = static_cast<char*>(std::malloc(kMd5HexSize));
    if (text)
        hex::encode(text, digest, sizeof digest);
    return text;
}

// Works in place, and only on exactly 32 characters; other text comes back unchanged. For example,
// "0123456789abcdef0123456789abcdef" becomes "89abcdef01234567".
char* Crypt::md5Short(char* hex32)
{
    if (hex32 && std::strlen(hex32) == 2 * Md5::kDigestSize) {
        std::memmove(hex32, hex32 + kMd5ShortStart, kMd5ShortLength);
        hex32[kMd5ShortLength] = '\0';
    }
    return hex32;
}

void Crypt::freeBuffer(void* p)
{
    std::free(p);
}

// Each byte becomes (b ^ k) + k modulo 256, and unscramble subtracts and then XORs. With k = 7,
// 0x10 becomes 0x1e, and 0x1e turns back into 0x10.
void Crypt::scramble(void* buf, int len, unsigned char seed)
{
    if (!buf || len <= 0)
        return;
    const auto k = static_cast<uint8_t>(seed % kScrambleModulus + kScrambleOffset);
    auto* bytes = static_cast<uint8_t*>(buf);
    for (int n = 0; n < len; ++n)
        bytes[n] = static_cast<uint8_t>((bytes[n] ^ k) + k);
}

void Crypt::unscramble(void* buf, int len, unsigned char seed)
{
    if (!buf || len <= 0)
        return;
    const auto k = static_cast<uint8_t>(seed % kScrambleModulus + kScrambleOffset);
    auto* bytes = static_cast<uint8_t*>(buf);
    for (int n = 0; n < len; ++n)
        bytes[n] = static_cast<uint8_t>(static_cast<uint8_t>(bytes[n] - k) ^ k);
}

int Crypt::hexEncode(char* out, int outCap, const void* in, int len)
{
    if (!out || len < 0 || (!in && len > 0))
        return -1;
    // Needs two characters per byte plus one more, so 4 bytes need an outCap of at least 9.
    if (static_cast<long long>(outCap) < 2LL * len + 1)
        return -1;
    hex::encode(out, static_cast<const uint8_t*>(in), static_cast<size_t>(len));
    return 2 * len;
}

int Crypt::hexDecode(void* out, int outCap, const char* hexText, int len)
{
    if (!out || len < 0 || len % 2 != 0 || (!hexText && len > 0))
        return -1;
    const int bytes = len / 2;
    // One byte beyond the decoded data is needed for the zero appended after it.
    if (outCap < bytes + 1)
        return -1;
    auto* target = static_cast<uint8_t*>(out);
    if (!hex::decode(target, hexText, static_cast<size_t>(bytes)))
        return -1;
    target[bytes] = 0;
    return bytes;
}

// key16 must point to 16 bytes. Only a positive length is copied, so the result is empty both on
// failure and for empty text.
std::string Crypt::aes128EncryptText(const char* text, const void* key16)
{
    char* out = nullptr;
    const int n = text ? aes128Encrypt(text, static_cast<int>(std::strlen(text)), &out, key16)
                       : -1;
    std::string result = n > 0 ? std::string(out, static_cast<size_t>(n)) : std::string();
    std::free(out);
    return result;
}

std::string Crypt::aes128DecryptText(const char* b64, const void* key16)
{
    char* out = nullptr;
    const int n = b64 ? aes128Decrypt(b64, static_cast<int>(std::strlen(b64)), &out, key16)
                      : -1;
    // As with encryption, an empty plaintext and a failure both give an empty string.
    std::string result = n > 0 ? std::string(out, static_cast<size_t>(n)) : std::string();
    std::free(out);
    return result;
}

int Crypt::aes128Encrypt(const char* text, int len, char** out, const void* key16)
{
    // *out is cleared first, so the caller can free it whatever the outcome.
    if (out)
        *out = nullptr;
    if (!out || !key16 || len < 0 || (!text && len > 0))
        return kEncKeyFailed;
    // Unlike aesEncrypt, empty input gives an allocated empty string and 0 rather than an
    // encrypted padding block.
    if (len == 0) {
        *out = emptyText();
        return *out ? 0 : kEncNoMemoryForText;
    }
    AesContext ctx;
    if (!aes::setKey(ctx, static_cast<const uint8_t*>(key16), kAes128Bits, false))
        return kEncKeyFailed;
    const size_t total = paddedLength(static_cast<size_t>(len));
    Buffer blocks = padded(text, static_cast<size_t>(len));
    if (!blocks)
        return kEncNoMemoryForBlocks;
    aes::crypt(ctx, blocks.get(), blocks.get(), total / aes::kBlockSize, nullptr);
    char* b64 = static_cast<char*>(std::malloc(base64::encodedLength(total) + 1));
    if (!b64)
        return kEncNoMemoryForText;
    const size_t length = base64::encode(b64, blocks.get(), total);
    *out = b64;
    return static_cast<int>(length);
}

int Crypt::aes128Decrypt(const char* b64, int len, char** out, const void* key16)
{
    if (out)
        *out = nullptr;
    if (!out || !key16)
        return kDecKeyFailed;
    if (len < 0 || (!b64 && len > 0))
        return kDecBadBase64;
    if (len == 0) {
        *out = emptyText();
        return *out ? 0 : kDecNoMemory;
    }
    // len * 3 / 4 is at least the len / 4 * 3 bytes that decode can write.
    Buffer bytes(allocate(static_cast<size_t>(len) * 3 / 4 + 1));
    if (!bytes)
        return kDecNoMemory;
    const long decoded = base64::decode(bytes.get(), b64, static_cast<size_t>(len));
    if (decoded < 0)
        return kDecBadBase64;
    AesContext ctx;
    if (!aes::setKey(ctx, static_cast<const uint8_t*>(key16), kAes128Bits, true))
        return kDecKeyFailed;
    const size_t n = static_cast<size_t>(decoded);
    if (n == 0 || n % aes::kBlockSize != 0)
        return kDecBadPadding;
    aes::crypt(ctx, bytes.get(), bytes.get(), n / aes::kBlockSize, nullptr);
    const long plainLength = unpaddedLength(bytes.get(), n);
    if (plainLength < 0)
        return kDecBadPadding;
    // The plaintext is shorter than n by at least one padding byte, so the terminator overwrites
    // padding and stays inside the buffer.
    bytes[static_cast<size_t>(plainLength)] = 0;
    *out = reinterpret_cast<char*>(bytes.release());
    return static_cast<int>(plainLength);
}

}  // namespace bg
