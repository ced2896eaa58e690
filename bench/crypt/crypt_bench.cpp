// Each operation twice, ours and libcrypto's, on the same input sizes, so that a run gives
// throughput ratios that do not depend on the machine.
#include "tessel/crypt.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int64_t kSmall = 64;
// 64 bytes is four AES blocks and 1 MiB is 65536 blocks; both sizes are whole blocks. For Base64
// they leave 1 spare byte (64 = 21·3 + 1, 1048576 = 349525·3 + 1), so the encoded text ends in
// "==".
constexpr int64_t kLarge = 1 << 20;
// A fixed 16-byte key, matching the 128-bit length passed to aesSetKey and to the EVP AES-128
// ciphers.
constexpr unsigned char kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                    0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

std::string randomBytes(size_t n)
{
    // The fixed seed gives every run, and both sides of a pair, identical input. Each char keeps
    // only the low 8 bits of the 32-bit output.
    std::mt19937 random(12345);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

// Printable text, as the text functions are meant for.
std::string randomText(size_t n)
{
    std::mt19937 random(54321);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>('a' + random() % 26);
    return s;
}

bg::Crypt& crypt()
{
    // A single shared instance, created on first use and reused by every benchmark.
    static bg::Crypt instance;
    return instance;
}

void finish(benchmark::State& state)
{
    // Bytes are iterations × input size; for example, 1000 iterations at 64 bytes give 64000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// --- AES-128 ECB over whole blocks ----------------------------------------------------

void AesEcbEncrypt_Ours(benchmark::State& state)
{
    const std::string in = randomBytes(static_cast<size_t>(state.range(0)));
    std::string out(in.size(), '\0');
    bg::AesContext* ctx = crypt().aesNew();
    // The last argument is false here; the decrypt benchmark passes true for the same key.
    crypt().aesSetKey(ctx, kKey, 128, false);
    // Input sizes are whole blocks: 64 bytes gives 4 blocks and 1 MiB gives 65536.
    const int blocks = static_cast<int>(in.size() / 16);
    for (auto _ : state) {
        crypt().aesCrypt(ctx, out.data(), in.data(), blocks, nullptr, 0);
        benchmark::DoNotOptimize(out.data());
    }
    crypt().aesFree(&ctx);
    finish(state);
}

void AesEcbEncrypt_Libcrypto(benchmark::State& state)
{
    const std::string in = randomBytes(static_cast<size_t>(state.range(0)));
    // The spare block leaves the room EVP requires for an update call: the input length plus up to
    // one block.
    std::string out(in.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    // With padding off, whole-block input goes through ECB just as ours does. Final is never
    // called, so the one context serves every iteration.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    for (auto _ : state) {
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(in.data()),
                          static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    finish(state);
}

void AesEcbDecrypt_Ours(benchmark::State& state)
{
    // The input is random bytes, so the output is not meaningful plaintext, which does not matter
    // for a speed measurement.
    const std::string in = randomBytes(static_cast<size_t>(state.range(0)));
    std::string out(in.size(), '\0');
    bg::AesContext* ctx = crypt().aesNew();
    crypt().aesSetKey(ctx, kKey, 128, true);
    const int blocks = static_cast<int>(in.size() / 16);
    for (auto _ : state) {
        crypt().aesCrypt(ctx, out.data(), in.data(), blocks, nullptr, 0);
        benchmark::DoNotOptimize(out.data());
    }
    crypt().aesFree(&ctx);
    finish(state);
}

void AesEcbDecrypt_Libcrypto(benchmark::State& state)
{
    const std::string in = randomBytes(static_cast<size_t>(state.range(0)));
    std::string out(in.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    for (auto _ : state) {
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(in.data()),
                          static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    finish(state);
}

// --- AES-128 text functions: key set-up, PKCS#7, ECB, Base64 --------------------------

std::string libcryptoEncryptText(EVP_CIPHER_CTX* ctx, const std::string& plain)
{
    // PKCS#7 adds 1 to 16 bytes, so a 64-byte plaintext becomes 80 bytes of ciphertext.
    std::string blocks(plain.size() + 16, '\0');
    int n = 0;
    int tail = 0;
    // Reinitialising on each call resets the context, so one context can serve many calls.
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(blocks.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(blocks.data()) + n, &tail);
    // Base64 room plus a NUL: 80 bytes give (82 / 3)·4 + 1 = 109 characters. EVP_EncodeBlock
    // writes 108 of them and a NUL, and the resize below drops the NUL.
    std::string text(static_cast<size_t>((n + tail + 2) / 3 * 4 + 1), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(blocks.data()),
                                       n + tail);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string libcryptoDecryptText(EVP_CIPHER_CTX* ctx, const std::string& text)
{
    // This is an upper bound: 108 characters give room for 81 bytes.
    std::string blocks(text.size() / 4 * 3, '\0');
    int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(blocks.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    // EVP_DecodeBlock counts the padding characters as zero bytes.
    if (!text.empty() && text.back() == '=')
        decoded -= text[text.size() - 2] == '=' ? 2 : 1;
    std::string plain(static_cast<size_t>(decoded) + 16, '\0');
    int n = 0;
    int tail = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n,
                      reinterpret_cast<const unsigned char*>(blocks.data()), decoded);
    // Final checks and strips the padding, so n + tail is the plaintext length.
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + n, &tail);
    plain.resize(static_cast<size_t>(n + tail));
    return plain;
}

void AesEncryptText_Ours(benchmark::State& state)
{
    const std::string plain = randomText(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crypt().aes128EncryptText(plain.c_str(), kKey));
    finish(state);
}

void AesEncryptText_Libcrypto(benchmark::State& state)
{
    const std::string plain = randomText(static_cast<size_t>(state.range(0)));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state)
        benchmark::DoNotOptimize(libcryptoEncryptText(ctx, plain));
    EVP_CIPHER_CTX_free(ctx);
    finish(state);
}

void AesDecryptText_Ours(benchmark::State& state)
{
    // The ciphertext is built once, outside the loop, so only decryption is timed.
    const std::string text =
        crypt().aes128EncryptText(randomText(static_cast<size_t>(state.range(0))).c_str(), kKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(crypt().aes128DecryptText(text.c_str(), kKey));
    finish(state);
}

void AesDecryptText_Libcrypto(benchmark::State& state)
{
    const std::string plain = randomText(static_cast<size_t>(state.range(0)));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const std::string text = libcryptoEncryptText(ctx, plain);
    // Checks the helpers round-trip before any timing. If they do not, the benchmark is marked as
    // failed and the library skips the timed loop.
    if (libcryptoDecryptText(ctx, text) != plain)
        state.SkipWithError("libcrypto text round trip failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(libcryptoDecryptText(ctx, text));
    EVP_CIPHER_CTX_free(ctx);
    finish(state);
}

// --- MD5 as hex text -----------------------------------------------------------------

void Md5_Ours(benchmark::State& state)
{
    const std::string in = randomBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Ours returns a heap hex string, which is released each iteration. The libcrypto side
        // does a matching malloc and free, so both pay for one allocation.
        char* hex = crypt().md5(in.data(), static_cast<unsigned>(in.size()));
        benchmark::DoNotOptimize(hex);
        crypt().freeBuffer(hex);
    }
    finish(state);
}

void Md5_Libcrypto(benchmark::State& state)
{
    static const char digits[] = "0123456789abcdef";
    const std::string in = randomBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        unsigned char digest[MD5_DIGEST_LENGTH];
        MD5(reinterpret_cast<const unsigned char*>(in.data()), in.size(), digest);
        char* hex = static_cast<char*>(std::malloc(2 * MD5_DIGEST_LENGTH + 1));
        // Each digest byte becomes two digits, high nibble first: 0xa7 gives 'a', '7'. The string
        // is 32 digits plus a NUL.
        for (int k = 0; k < MD5_DIGEST_LENGTH; ++k) {
            hex[2 * k] = digits[digest[k] >> 4];
            hex[2 * k + 1] = digits[digest[k] & 15];
        }
        hex[2 * MD5_DIGEST_LENGTH] = '\0';
        benchmark::DoNotOptimize(hex);
        std::free(hex);
    }
    finish(state);
}

// --- Base64 into caller buffers ------------------------------------------------------

void Base64Encode_Ours(benchmark::State& state)
{
    const std::string in = randomBytes(static_cast<size_t>(state.range(0)));
    const int n = static_cast<int>(in.size());
    // The output is sized by the library's own measure for n input bytes.
    std::string out(static_cast<size_t>(crypt().base64EncodedSize(n)), '\0');
    for (auto _ : state) {
        crypt().base64Encode(out.data(), static_cast<int>(out.size()), in.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    finish(state);
}

void Base64Encode_Libcrypto(benchmark::State& state)
{
    const std::string in = randomBytes(static_cast<size_t>(state.range(0)));
    // For 64 bytes this gives 21·4 + 8 = 92 bytes, which covers the 88 characters plus a NUL. For
    // 1 MiB it gives 1398108 bytes against the 1398105 needed.
    std::string out(in.size() / 3 * 4 + 8, '\0');
    for (auto _ : state) {
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(in.data()),
                        static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    finish(state);
}

// Throughput counts the decoded bytes, as for encoding.
void Base64Decode_Ours(benchmark::State& state)
{
    // Both decode benchmarks decode the same text produced by our encoder. The output buffer,
    // sized by the text, is larger than the decoded bytes.
    const std::string text = crypt().base64Encode(randomBytes(static_cast<size_t>(state.range(0))));
    std::string out(text.size(), '\0');
    for (auto _ : state) {
        crypt().base64Decode(out.data(), text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(out.data());
    }
    finish(state);
}

void Base64Decode_Libcrypto(benchmark::State& state)
{
    const std::string text = crypt().base64Encode(randomBytes(static_cast<size_t>(state.range(0))));
    std::string out(text.size(), '\0');
    for (auto _ : state) {
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        benchmark::DoNotOptimize(out.data());
    }
    finish(state);
}

// Registers both sides at both sizes next to each other, so their rows sit together. The macro has
// no trailing semicolon, so each use supplies it.
#define CRYPT_PAIR(name)                                           \
    BENCHMARK(name##_Ours)->Arg(kSmall)->Arg(kLarge);              \
    BENCHMARK(name##_Libcrypto)->Arg(kSmall)->Arg(kLarge)

CRYPT_PAIR(AesEcbEncrypt);
CRYPT_PAIR(AesEcbDecrypt);
CRYPT_PAIR(AesEncryptText);
CRYPT_PAIR(AesDecryptText);
CRYPT_PAIR(Md5);
CRYPT_PAIR(Base64Encode);
CRYPT_PAIR(Base64Decode);

}  // namespace

BENCHMARK_MAIN();
