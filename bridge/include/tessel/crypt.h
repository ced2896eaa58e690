#pragma once

#include <string>

#include "tessel/base.h"
#include "tessel/export.h"

namespace bg {

/// Expanded round keys of one AES key for one direction; opaque outside the library.
struct AesContext;

/// Encodings and ciphers for small pieces of text: AES (ECB/CBC, PKCS#7 framing, Base64
/// text), Base64 (standard alphabet, '=' padding, no line breaks), MD5 as lowercase hex,
/// hexadecimal text and the one-byte scrambling of the data bus. Nothing here throws;
/// failures are empty results, null pointers or negative numbers, some with a line on
/// standard error.
class TESSEL_API Abstract_Crypt : public Abstract_Base {
public:
    ~Abstract_Crypt() override;

    /// A new context (null when out of memory); release it with aesFree.
    virtual AesContext* aesNew() = 0;
    /// Releases `*ctx` and sets it to null.
    virtual void aesFree(AesContext** ctx) = 0;
    /// 0 on success; -1 for a null context or key, or `bits` other than 128, 192, 256.
    virtual int aesSetKey(AesContext* ctx, const void* key, int bits, bool decrypt) = 0;
    /// Transforms `blocks` 16-byte blocks in the context's direction; ECB when `iv` is null,
    /// else CBC with the 16-byte `iv` updated in place. `out` may equal `in`. The last
    /// argument is unused.
    virtual void aesCrypt(AesContext* ctx, void* out, const void* in, int blocks, void* iv,
                          int reserved) = 0;
    /// AES-ECB with PKCS#7 padding as Base64 text; the key must be 16, 24 or 32 bytes.
    virtual std::string aesEncrypt(const std::string& plain, const std::string& key,
                                   bool* ok) = 0;
    /// The inverse of aesEncrypt. Text that does not decrypt to well-formed padding (a wrong
    /// key, damaged text) is a failure: empty result, `*ok` false.
    virtual std::string aesDecrypt(const std::string& b64, const std::string& key,
                                   bool* ok) = 0;

    virtual int base64DecodedSize(int n) = 0;
    /// Includes the terminating zero.
    virtual int base64EncodedSize(int n) = 0;
    /// Bytes written to `out` (room for base64DecodedSize(len)), -1 on malformed input.
    virtual int base64Decode(void* out, const char* in, int len) = 0;
    /// Writes zero-terminated text; returns its length, -1 (nothing written) when `outSize`
    /// is below base64EncodedSize(len).
    virtual int base64Encode(char* out, int outSize, const void* in, int len) = 0;
    virtual std::string base64Encode(const std::string& bytes) = 0;
    /// Empty on malformed input.
    virtual std::string base64Decode(const std::string& text) = 0;

    /// Digests as 32 lowercase hex digits in a buffer released with freeBuffer.
    virtual char* md5(const void* data, unsigned len) = 0;
    /// Null for a null text.
    virtual char* md5(const char* text) = 0;
    /// As md5(text), with the two lowest bits of every digest byte cleared.
    virtual char* md5Masked(const char* text) = 0;
    /// Null when the file cannot be opened or read.
    virtual char* md5File(const char* path) = 0;
    /// Cuts a 32-digit digest in place to its 16 middle digits; other lengths unchanged.
    virtual char* md5Short(char* hex32) = 0;
    virtual void freeBuffer(void* p) = 0;

    virtual void scramble(void* buf, int len, unsigned char seed) = 0;
    virtual void unscramble(void* buf, int len, unsigned char seed) = 0;

    /// Lowercase, two digits per byte, zero-terminated; returns the digit count, -1 when
    /// `outCap` is below 2 * `len` + 1.
    virtual int hexEncode(char* out, int outCap, const void* in, int len) = 0;
    /// Bytes written (zero-terminated); -1 for an odd length, a non-hex digit, or `outCap`
    /// below len / 2 + 1.
    virtual int hexDecode(void* out, int outCap, const char* hex, int len) = 0;

    /// AES-128-ECB with the first 16 bytes of `key16`, PKCS#7, Base64. An empty text gives
    /// an empty result.
    virtual std::string aes128EncryptText(const char* text, const void* key16) = 0;
    /// The inverse; empty for empty text and on any failure.
    virtual std::string aes128DecryptText(const char* b64, const void* key16) = 0;
    /// Base64 length on success with `*out` (release with freeBuffer); -1 key set-up failed
    /// (also a null key or `out`, or a negative `len`), -2 or -3 out of memory.
    virtual int aes128Encrypt(const char* text, int len, char** out, const void* key16) = 0;
    /// Plaintext length on success with zero-terminated `*out` (release with freeBuffer);
    /// -1 out of memory, -2 Base64 invalid (also a negative `len`), -3 key set-up failed
    /// (also a null key or `out`), -4 the text does not decrypt to well-formed padding.
    virtual int aes128Decrypt(const char* b64, int len, char** out, const void* key16) = 0;
};

/// The crypt service; it has no state, so one instance can serve any number of threads.
class TESSEL_API Crypt : public Abstract_Crypt {
public:
    Crypt();
    ~Crypt() override;

    AesContext* aesNew() override;
    void aesFree(AesContext** ctx) override;
    int aesSetKey(AesContext* ctx, const void* key, int bits, bool decrypt) override;
    void aesCrypt(AesContext* ctx, void* out, const void* in, int blocks, void* iv,
                  int reserved) override;
    std::string aesEncrypt(const std::string& plain, const std::string& key, bool* ok) override;
    std::string aesDecrypt(const std::string& b64, const std::string& key, bool* ok) override;

    int base64DecodedSize(int n) override;
    int base64EncodedSize(int n) override;
    int base64Decode(void* out, const char* in, int len) override;
    int base64Encode(char* out, int outSize, const void* in, int len) override;
    std::string base64Encode(const std::string& bytes) override;
    std::string base64Decode(const std::string& text) override;

    char* md5(const void* data, unsigned len) override;
    char* md5(const char* text) override;
    char* md5Masked(const char* text) override;
    char* md5File(const char* path) override;
    char* md5Short(char* hex32) override;
    void freeBuffer(void* p) override;

    void scramble(void* buf, int len, unsigned char seed) override;
    void unscramble(void* buf, int len, unsigned char seed) override;

    int hexEncode(char* out, int outCap, const void* in, int len) override;
    int hexDecode(void* out, int outCap, const char* hex, int len) override;

    std::string aes128EncryptText(const char* text, const void* key16) override;
    std::string aes128DecryptText(const char* b64, const void* key16) override;
    int aes128Encrypt(const char* text, int len, char** out, const void* key16) override;
    int aes128Decrypt(const char* b64, int len, char** out, const void* key16) override;
};

}  // namespace bg
