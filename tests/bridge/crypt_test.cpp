/*
 * Tests the bg::Crypt wrapper: raw AES against known-answer vectors, Base64-framed AES text with
 * PKCS#7 padding checks, the C-style aes128 entry points and their return codes, MD5 and its
 * helpers, the Base64 and hex codecs, the scramble pair, and agreement with the openssl command on
 * random inputs. Each test gets a fresh CryptTest fixture owning one Crypt. Its aesRaw helper
 * drives the context API in the order it needs: aesNew, aesSetKey, aesCrypt, aesFree. OwnedText
 * hands buffers returned by the MD5 calls back to that same Crypt, and fromHex/toHex turn the hex
 * vectors into bytes and back.
 */
#include "tessel/crypt.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// Reads two hex digits per byte; an odd trailing digit is dropped because the loop needs k + 1 <
// size. An empty string gives empty bytes, which aesRaw takes as "no IV", so the ECB vectors
// simply leave their iv field empty. A non-hex pair makes std::stoi throw.
Bytes fromHex(const std::string& hex)
{
    Bytes out;
    for (size_t k = 0; k + 1 < hex.size(); k += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
    return out;
}

// Lowercase, high nibble first, two characters per byte, so byte 0xab becomes "ab". Iterating as
// unsigned char keeps bytes of 0x80 and above from giving a negative shift result or index.
std::string toHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Owns a char* returned by a Crypt call and frees it through crypt.freeBuffer when the temporary
// dies, so the referenced Crypt must outlive it. str() copies the text and maps null to "<null>",
// so a failed call compares unequal instead of building a std::string from a null pointer.
struct OwnedText {
    bg::Crypt& crypt;
    char* p;
    ~OwnedText() { crypt.freeBuffer(p); }
    std::string str() const { return p ? p : "<null>"; }
};

class CryptTest : public testing::Test {
protected:
    OwnedText own(char* p) { return OwnedText{crypt, p}; }

    // Key size in bits is bytes * 8, so 16, 24 and 32 bytes give 128, 192 and 256. The block count
    // is data.size() / 16, so bytes past the last whole block stay zero in out. The IV is copied
    // into vector because aesCrypt overwrites it in CBC mode (see the next test). An empty iv
    // passes nullptr, which is how the ECB vectors run. aesFree takes the pointer's address and
    // must leave it null.
    Bytes aesRaw(const Bytes& key, const Bytes& data, bool decrypt, const Bytes& iv = {})
    {
        bg::AesContext* ctx = crypt.aesNew();
        EXPECT_NE(ctx, nullptr);
        EXPECT_EQ(crypt.aesSetKey(ctx, key.data(), static_cast<int>(key.size() * 8), decrypt),
                  0);
        // The output is sized like the input, so in and out never alias here and the result has
        // the same length as data.
        Bytes out(data.size(), '\0');
        Bytes vector = iv;
        crypt.aesCrypt(ctx, out.data(), data.data(), static_cast<int>(data.size() / 16),
                       iv.empty() ? nullptr : vector.data(), 0);
        crypt.aesFree(&ctx);
        EXPECT_EQ(ctx, nullptr);
        return out;
    }

    // Declared after the helpers but constructed before any test body runs; every test starts with
    // its own Crypt.
    bg::Crypt crypt;
};

// All fields are hex text decoded with fromHex at use; plain and cipher must be whole 16-byte
// blocks.
struct AesVector {
    const char* name;
    const char* key;
    const char* iv;  // empty for ECB
    const char* plain;
    const char* cipher;
};

// Four blocks shared by every Sp800 entry, ECB and CBC alike, so the same plaintext is checked
// under each key size and mode.
const char kSp800Plain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kSp800Iv[] = "000102030405060708090a0b0c0d0e0f";
const char kSp800Key128[] = "2b7e151628aed2a6abf7158809cf4f3c";
const char kSp800Key192[] = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const char kSp800Key256[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

// Order matters: index 6 must stay Sp800Cbc128, because the CBC carry test picks its expected
// ciphertext by that index.
const AesVector kAesVectors[] = {
    {"Fips197_128", "000102030405060708090a0b0c0d0e0f", "", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"Fips197_192", "000102030405060708090a0b0c0d0e0f1011121314151617", "",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"Fips197_256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"Sp800Ecb128", kSp800Key128, "", kSp800Plain,
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
    {"Sp800Ecb192", kSp800Key192, "", kSp800Plain,
     "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
     "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e"},
    {"Sp800Ecb256", kSp800Key256, "", kSp800Plain,
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
     "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
    {"Sp800Cbc128", kSp800Key128, kSp800Iv, kSp800Plain,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"Sp800Cbc192", kSp800Key192, kSp800Iv, kSp800Plain,
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"Sp800Cbc256", kSp800Key256, kSp800Iv, kSp800Plain,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

// Found by gtest through argument-dependent lookup, so a failing parameter prints its name instead
// of raw struct bytes.
void PrintTo(const AesVector& v, std::ostream* os)
{
    *os << v.name;
}

class AesKnownAnswer : public CryptTest, public testing::WithParamInterface<AesVector> {};

// Each vector is checked both ways; the decrypt flag passed to aesSetKey selects the decryption
// key schedule for the second call.
TEST_P(AesKnownAnswer, EncryptsAndDecrypts)
{
    const AesVector& v = GetParam();
    const Bytes key = fromHex(v.key);
    const Bytes iv = fromHex(v.iv);
    EXPECT_EQ(toHex(aesRaw(key, fromHex(v.plain), false, iv)), v.cipher);
    EXPECT_EQ(toHex(aesRaw(key, fromHex(v.cipher), true, iv)), v.plain);
}

// The name generator gives tests like Published/AesKnownAnswer.EncryptsAndDecrypts/Fips197_128, so
// table names must be unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Published, AesKnownAnswer, testing::ValuesIn(kAesVectors),
                         [](const testing::TestParamInfo<AesVector>& info) {
                             return std::string(info.param.name);
                         });

// Splitting four blocks into calls of 1 and 3 only matches the one-call result if aesCrypt writes
// the last ciphertext block back into iv. Passing the same pointer as input and output checks
// in-place work. In both directions the final vector is the ciphertext's last block,
// expected.substr(48): it is the output when encrypting and the input when decrypting.
TEST_F(CryptTest, CbcCarriesTheVectorAcrossCallsAndWorksInPlace)
{
    const Bytes key = fromHex(kSp800Key128);
    const Bytes expected = fromHex(kAesVectors[6].cipher);
    for (bool decrypt : {false, true}) {
        bg::AesContext* ctx = crypt.aesNew();
        ASSERT_EQ(crypt.aesSetKey(ctx, key.data(), 128, decrypt), 0);
        Bytes data = decrypt ? expected : fromHex(kSp800Plain);
        Bytes iv = fromHex(kSp800Iv);
        crypt.aesCrypt(ctx, data.data(), data.data(), 1, iv.data(), 0);
        crypt.aesCrypt(ctx, &data[16], &data[16], 3, iv.data(), 0);
        EXPECT_EQ(toHex(data), toHex(decrypt ? fromHex(kSp800Plain) : expected)) << decrypt;
        EXPECT_EQ(toHex(iv), toHex(expected.substr(48))) << "the vector is the last block";
        crypt.aesFree(&ctx);
    }
}

// Bit counts other than 128, 192 and 256 return -1, and so do a null key and a null context.
// Freeing twice shows aesFree accepts a pointer it already nulled.
TEST_F(CryptTest, KeySetUpRefusesOtherSizes)
{
    bg::AesContext* ctx = crypt.aesNew();
    const Bytes key(32, 'k');
    for (int bits : {0, 64, 127, 160, 512})
        EXPECT_EQ(crypt.aesSetKey(ctx, key.data(), bits, false), -1) << bits;
    EXPECT_EQ(crypt.aesSetKey(ctx, nullptr, 128, false), -1);
    EXPECT_EQ(crypt.aesSetKey(nullptr, key.data(), 128, false), -1);
    crypt.aesFree(&ctx);
    crypt.aesFree(&ctx);  // already null
}

// Empty input still gains one 16-byte padding block; 16 bytes is five Base64 groups plus one
// leftover byte, so the text is 6 * 4 = 24 characters ending in "==". The ECB check shows text
// mode uses no IV: the first block equals the Sp800Ecb128 vector's first block. The round trips
// use multi-byte UTF-8 and a suffix as long as the key.
TEST_F(CryptTest, AesTextFraming)
{
    const std::string key16(16, 'K');
    bool ok = false;
    const std::string empty = crypt.aesEncrypt("", key16, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(empty.size(), 24u);
    EXPECT_EQ(empty.substr(22), "==");
    ok = false;
    EXPECT_EQ(crypt.aesDecrypt(empty, key16, &ok), "");
    EXPECT_TRUE(ok);

    // A whole block of input gains a whole block of padding.
    const std::string block = crypt.aesEncrypt(std::string(16, 'x'), key16, &ok);
    EXPECT_EQ(crypt.base64Decode(block).size(), 32u);

    // The first block is plain ECB of the first 16 bytes.
    const Bytes sp800Key = fromHex(kSp800Key128);
    const std::string text = crypt.aesEncrypt(fromHex(kSp800Plain).substr(0, 16), sp800Key, &ok);
    EXPECT_EQ(toHex(crypt.base64Decode(text)).substr(0, 32), "3ad77bb40d7a3660a89ecaf32466ef97");

    for (size_t keyLength : {16u, 24u, 32u}) {
        const std::string key(keyLength, 'q');
        const std::string plain = "Grüße, " + std::string(keyLength, '!');
        ok = false;
        EXPECT_EQ(crypt.aesDecrypt(crypt.aesEncrypt(plain, key, &ok), key, &ok), plain);
        EXPECT_TRUE(ok) << keyLength;
    }
}

// Both calls print the message once each, so every key length adds exactly two lines to the
// captured stderr. The lengths sit just below and above the accepted sizes, plus zero.
TEST_F(CryptTest, AesRefusesBadKeyLengths)
{
    for (size_t keyLength : {0u, 15u, 17u, 33u}) {
        bool ok = true;
        testing::internal::CaptureStderr();
        EXPECT_EQ(crypt.aesEncrypt("abc", std::string(keyLength, 'k'), &ok), "");
        EXPECT_FALSE(ok);
        ok = true;
        EXPECT_EQ(crypt.aesDecrypt("AAAAAAAAAAAAAAAAAAAAAA==", std::string(keyLength, 'k'), &ok),
                  "");
        EXPECT_FALSE(ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[aes] password len must be 16 or 24 or 32\n"
                  "[aes] password len must be 16 or 24 or 32\n");
    }
}

// Ciphertexts whose decryption ends in each kind of broken padding must be refused by every
// decrypting entry point: a wrong key or damaged text must never pass for plaintext.
TEST_F(CryptTest, DecryptionRequiresWellFormedPadding)
{
    const Bytes key = fromHex(kSp800Key128);
    // Each plaintext is encrypted raw, with no padding added, so decryption yields exactly these
    // bytes as the final block. Well-formed padding needs a last byte n from 1 to 16 with the last
    // n bytes all equal to n. The "run" case claims 16 bytes of 0x10 but byte 0 is 'a'. The
    // two-block case shows only the last block is judged, since its first block alone would be
    // valid padding.
    std::vector<std::pair<std::string, Bytes>> broken = {
        {"last byte zero", Bytes(15, 'a') + '\0'},
        {"last byte 17", Bytes(15, 'a') + '\x11'},
        {"last byte 255", Bytes(15, 'a') + '\xff'},
        {"unequal padding bytes", Bytes(12, 'a') + "\x03\x02\x03\x03"},
        {"padding longer than its run", Bytes(16, 'a').replace(1, 15, 15, '\x10')},
        {"good first block, bad last", Bytes(16, '\x10') + Bytes(15, 'b') + '\x05'},
    };
    for (const auto& [what, plain] : broken) {
        const std::string text = crypt.base64Encode(aesRaw(key, plain, false));
        bool ok = true;
        testing::internal::CaptureStderr();
        EXPECT_EQ(crypt.aesDecrypt(text, key, &ok), "") << what;
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << what;
        // A non-null sentinel proves aes128Decrypt itself sets the output to nullptr on failure
        // rather than leaving it alone.
        char* out = reinterpret_cast<char*>(1);
        EXPECT_EQ(crypt.aes128Decrypt(text.c_str(), static_cast<int>(text.size()), &out,
                                      key.data()),
                  -4)
            << what;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(crypt.aes128DecryptText(text.c_str(), key.data()), "") << what;
    }

    // Base64 that is fine but not whole blocks, and plain garbage.
    const std::string partial = crypt.base64Encode(Bytes(20, 'z'));
    char* out = nullptr;
    EXPECT_EQ(crypt.aes128Decrypt(partial.c_str(), static_cast<int>(partial.size()), &out,
                                  key.data()),
              -4);
    EXPECT_EQ(crypt.aes128Decrypt("not base64!", 11, &out, key.data()), -2);
    bool ok = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(crypt.aesDecrypt(partial, key, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(crypt.aesDecrypt("", key, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(crypt.aesDecrypt("@@@@", key, &ok), "");
    EXPECT_FALSE(ok);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("[baseb4] decode (inlen=4, out=3) failed...\n"), std::string::npos);

    // A wrong key (this pair is known to leave broken padding).
    const std::string good = crypt.aesEncrypt("the stored list of formats", key, &ok);
    ASSERT_TRUE(ok);
    testing::internal::CaptureStderr();
    EXPECT_EQ(crypt.aesDecrypt(good, std::string(16, 'w'), &ok), "");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
}

// Only the first 16 bytes behind the key pointer are read, so the tail is ignored and
// aes128EncryptText must equal aesEncrypt with the 16-byte key.
TEST_F(CryptTest, Aes128Functions)
{
    const Bytes key = fromHex(kSp800Key128) + "ignored tail";
    const char* plain = "a format list: *.png *.jpg *.webp";
    const std::string text = crypt.aes128EncryptText(plain, key.data());
    bool ok = false;
    EXPECT_EQ(text, crypt.aesEncrypt(plain, key.substr(0, 16), &ok));
    EXPECT_EQ(crypt.aes128DecryptText(text.c_str(), key.data()), plain);

    char* out = nullptr;
    // Encrypts just the first 5 characters. The return value is the length of the NUL-terminated
    // Base64 text in out, and decryption returns the plaintext length, also terminated.
    const int n = crypt.aes128Encrypt(plain, 5, &out, key.data());
    ASSERT_GT(n, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(static_cast<int>(std::strlen(out)), n);
    char* back = nullptr;
    EXPECT_EQ(crypt.aes128Decrypt(out, n, &back, key.data()), 5);
    EXPECT_STREQ(back, "a for");
    crypt.freeBuffer(out);
    crypt.freeBuffer(back);

    // Empty input gives 0 and an empty but allocated string, which still has to be freed.
    EXPECT_EQ(crypt.aes128EncryptText("", key.data()), "");
    EXPECT_EQ(crypt.aes128DecryptText("", key.data()), "");
    EXPECT_EQ(crypt.aes128Encrypt("", 0, &out, key.data()), 0);
    EXPECT_STREQ(out, "");
    crypt.freeBuffer(out);
    // Return codes differ by direction: a null key is -1 when encrypting but -3 when decrypting,
    // and a negative length is -1 versus -2.
    EXPECT_EQ(crypt.aes128Encrypt(plain, 3, &out, nullptr), -1);
    EXPECT_EQ(crypt.aes128Encrypt(plain, -1, &out, key.data()), -1);
    EXPECT_EQ(crypt.aes128Decrypt(text.c_str(), 4, &out, nullptr), -3);
    EXPECT_EQ(crypt.aes128Decrypt(text.c_str(), -4, &out, key.data()), -2);
}

struct Md5Vector {
    const char* text;
    const char* digest;
};

TEST_F(CryptTest, Md5PublishedSuite)
{
    const Md5Vector suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Every digest is checked through both overloads, NUL-terminated and explicit length, which
    // must agree; a null text returns null rather than a digest.
    for (const Md5Vector& v : suite) {
        EXPECT_EQ(own(crypt.md5(v.text)).str(), v.digest) << v.text;
        EXPECT_EQ(own(crypt.md5(v.text, static_cast<unsigned>(std::strlen(v.text)))).str(),
                  v.digest);
    }
    EXPECT_EQ(crypt.md5(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(CryptTest, Md5ShortAndMasked)
{
    // The short form is characters 8 to 23 of the 32-character hex digest, as the expected string
    // shows. A string that is not 32 characters long, like "abc", comes back unchanged.
    char* digest = crypt.md5("");
    EXPECT_STREQ(crypt.md5Short(digest), "8f00b204e9800998");
    crypt.freeBuffer(digest);
    char notADigest[] = "abc";
    EXPECT_STREQ(crypt.md5Short(notADigest), "abc");

    // "abc" digests to 90 01 50 98 ...; each byte loses its two lowest bits.
    EXPECT_EQ(own(crypt.md5Masked("abc")).str(), "900050983cd04cb0d4943c7c28e07c70");
}

TEST_F(CryptTest, Md5FileReadsEveryChunk)
{
    std::string content;
    std::mt19937 random(7);
    for (int k = 0; k < 25000; ++k)
        content.push_back(static_cast<char>(random()));
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/md5-file-test.bin";
    std::ofstream(path, std::ios::binary) << content;
    EXPECT_EQ(own(crypt.md5File(path.c_str())).str(),
              own(crypt.md5(content.data(), static_cast<unsigned>(content.size()))).str());
    std::remove(path.c_str());
    EXPECT_EQ(crypt.md5File(path.c_str()), nullptr);
    EXPECT_EQ(crypt.md5File("/"), nullptr) << "a folder cannot be read";
}

TEST_F(CryptTest, Base64PublishedVectorsAndSizes)
{
    const std::pair<const char*, const char*> rfc[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    // Checks both overloads. The buffer is prefilled with '#', so a missing terminator would make
    // STREQ fail.
    for (const auto& [plain, text] : rfc) {
        EXPECT_EQ(crypt.base64Encode(std::string(plain)), text);
        EXPECT_EQ(crypt.base64Decode(std::string(text)), plain);
        const int n = static_cast<int>(std::strlen(plain));
        std::vector<char> out(static_cast<size_t>(crypt.base64EncodedSize(n)), '#');
        EXPECT_EQ(crypt.base64Encode(out.data(), static_cast<int>(out.size()), plain, n),
                  static_cast<int>(std::strlen(text)));
        EXPECT_STREQ(out.data(), text);
    }
    // Sizes include the terminator: 3 bytes need 4 characters + 1 = 5, and 4 bytes need 8 + 1 = 9.
    // The decoded size is the bound of 3 bytes per 4 characters, so 8 gives 6.
    EXPECT_EQ(crypt.base64EncodedSize(3), 5);
    EXPECT_EQ(crypt.base64EncodedSize(4), 9);
    EXPECT_EQ(crypt.base64DecodedSize(8), 6);

    char small[8];
    std::memset(small, '#', sizeof small);
    // "foob" needs 8 characters plus the terminator, so an 8-byte buffer is refused before
    // anything is written.
    EXPECT_EQ(crypt.base64Encode(small, 8, "foob", 4), -1);
    EXPECT_EQ(small[0], '#') << "nothing written when it does not fit";
    // Every byte value survives.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(crypt.base64Decode(crypt.base64Encode(all)), all);
}

TEST_F(CryptTest, Base64RefusesMalformedText)
{
    // Covers lengths that are not a multiple of four, misplaced or excess padding, data after
    // padding, spaces and newlines, and the URL-safe '-' and '_', which must not be read as
    // standard alphabet.
    for (const char* bad : {"Zg=", "Zg=a", "Z===", "====", "=Zm9", "Zm9v!A==", "Zm 9v",
                            "Zm9vYg==Zm9v", "Zm9v\nYmFy", "Zm9-", "Zm9_"}) {
        char out[16];
        EXPECT_EQ(crypt.base64Decode(out, bad, static_cast<int>(std::strlen(bad))), -1) << bad;
        EXPECT_EQ(crypt.base64Decode(std::string(bad)), "") << bad;
    }
    char out[4];
    // Zero length decodes to zero bytes; a negative length is refused.
    EXPECT_EQ(crypt.base64Decode(out, "", 0), 0);
    EXPECT_EQ(crypt.base64Decode(out, "Zg==", -4), -1);
}

TEST_F(CryptTest, HexRoundTripAndLimits)
{
    const unsigned char bytes[] = {0x00, 0xab};
    char text[5];
    // Encoding needs two characters per byte plus a terminator, so 4 characters of room fails for
    // 2 bytes.
    EXPECT_EQ(crypt.hexEncode(text, sizeof text, bytes, 2), 4);
    EXPECT_STREQ(text, "00ab");
    EXPECT_EQ(crypt.hexEncode(text, 4, bytes, 2), -1);

    unsigned char back[3] = {1, 1, 1};
    // Uppercase is accepted, and a terminator is written after the decoded bytes: back[2] goes
    // from 1 to 0.
    EXPECT_EQ(crypt.hexDecode(back, sizeof back, "00AB", 4), 2);
    EXPECT_EQ(back[0], 0x00);
    EXPECT_EQ(back[1], 0xab);
    EXPECT_EQ(back[2], 0x00);
    EXPECT_EQ(crypt.hexDecode(back, 2, "00ab", 4), -1) << "no room for the terminator";
    // Odd digit counts and non-hex characters are refused.
    EXPECT_EQ(crypt.hexDecode(back, sizeof back, "0ab", 3), -1);
    EXPECT_EQ(crypt.hexDecode(back, sizeof back, "0g", 2), -1);
}

TEST_F(CryptTest, ScrambleIsUndoneForEveryByteAndSeed)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // The seeds straddle the wrap at 250; NE makes sure each seed really changes the 256 bytes
    // before checking they are restored.
    for (int seed : {0, 1, 100, 249, 250, 251, 255}) {
        std::string data = all;
        crypt.scramble(data.data(), static_cast<int>(data.size()), static_cast<unsigned char>(seed));
        EXPECT_NE(data, all) << seed;
        crypt.unscramble(data.data(), static_cast<int>(data.size()), static_cast<unsigned char>(seed));
        EXPECT_EQ(data, all) << seed;
    }
    // Seed 250 wraps to the same key as seed 0: k = 2, so 0x00 -> (0 ^ 2) + 2.
    unsigned char one = 0;
    crypt.scramble(&one, 1, 250);
    EXPECT_EQ(one, 4);
    unsigned char top = 0xff;
    crypt.scramble(&top, 1, 0);
    EXPECT_EQ(top, 0xff) << "(0xff ^ 2) + 2 wraps to 0xff";
}

// --- Against the openssl command on random inputs -------------------------------------

std::string run(const std::string& command)
{
    // Collects the command's whole standard output and returns "" if popen fails. Stderr is not
    // captured unless the command redirects it.
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    pclose(pipe);
    return output;
}

TEST_F(CryptTest, AgreesWithOpensslOnRandomInputs)
{
    // Skips rather than fails where no openssl is installed.
    if (run("openssl version 2>/dev/null").rfind("OpenSSL", 0) != 0)
        GTEST_SKIP() << "the openssl command is not installed";
    constexpr int kCases = 300;
    // A fixed seed makes every case reproducible; the trace reports the seed, case and length on
    // failure.
    constexpr unsigned kSeed = 20261212;
    std::mt19937 random(kSeed);
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    auto randomBytes = [&](size_t n) {
        Bytes b;
        for (size_t k = 0; k < n; ++k)
            b.push_back(static_cast<char>(random()));
        return b;
    };

    std::string md5Files;
    std::vector<std::string> ourDigests;
    for (int c = 0; c < kCases; ++c) {
        // Lengths from 0 to 299 include empty inputs and inputs with no whole block.
        const size_t length = random() % 300;
        const Bytes data = randomBytes(length);
        const std::string path = dir + "/openssl-case-" + std::to_string(c) + ".bin";
        std::ofstream(path, std::ios::binary) << data;
        md5Files += " " + path;
        ourDigests.push_back(
            own(crypt.md5(data.data(), static_cast<unsigned>(data.size()))).str());
        SCOPED_TRACE("case " + std::to_string(c) + " of seed " + std::to_string(kSeed) +
                     ", length " + std::to_string(length));

        // c % 3 cycles through 128, 192 and 256 bits while c % 2 alternates the mode, so every six
        // cases cover all six pairs.
        const int bits = 128 + 64 * (c % 3);
        const Bytes key = randomBytes(static_cast<size_t>(bits / 8));
        if (c % 2 == 0) {
            // Text framing: ECB, PKCS#7, Base64 in one line.
            bool ok = false;
            const std::string ours = crypt.aesEncrypt(data, key, &ok);
            // -a -A asks for Base64 on one line with no newline, so the output compares directly
            // with aesEncrypt.
            const std::string theirs = run("openssl enc -aes-" + std::to_string(bits) +
                                           "-ecb -a -A -K " + toHex(key) + " -in " + path);
            EXPECT_EQ(ours, theirs);
            EXPECT_EQ(crypt.aesDecrypt(theirs, key, &ok), data);
            EXPECT_TRUE(ok);
        } else {
            // Raw CBC over whole blocks.
            const Bytes blocks = data.substr(0, data.size() / 16 * 16);
            const std::string blockPath = path + ".blocks";
            std::ofstream(blockPath, std::ios::binary) << blocks;
            const Bytes iv = randomBytes(16);
            // -nopad keeps openssl from adding a padding block, and od prints the raw bytes as
            // hex; the loop below keeps only hex digits and drops od's spaces and newlines.
            const std::string theirs =
                run("openssl enc -aes-" + std::to_string(bits) + "-cbc -nopad -K " +
                    toHex(key) + " -iv " + toHex(iv) + " -in " + blockPath + " | od -An -v -tx1");
            std::remove(blockPath.c_str());
            std::string theirsHex;
            for (char ch : theirs)
                if (std::isxdigit(static_cast<unsigned char>(ch)))
                    theirsHex.push_back(ch);
            EXPECT_EQ(toHex(aesRaw(key, blocks, false, iv)), theirsHex);
            EXPECT_EQ(aesRaw(key, fromHex(theirsHex), true, iv), blocks);
        }
        const std::string theirs64 = run("openssl base64 -A -in " + path);
        EXPECT_EQ(crypt.base64Encode(data), theirs64);
        EXPECT_EQ(crypt.base64Decode(theirs64), data);
    }

    // One openssl run digests every file. -r prints the digest before the name, and the pairs are
    // read back in argument order.
    std::istringstream digests(run("openssl dgst -md5 -r" + md5Files));
    for (int c = 0; c < kCases; ++c) {
        std::string digest, name;
        digests >> digest >> name;
        EXPECT_EQ(ourDigests[static_cast<size_t>(c)], digest) << "case " << c;
        // Each case file is removed only after its digest has been compared.
        std::remove((dir + "/openssl-case-" + std::to_string(c) + ".bin").c_str());
    }
}

}  // namespace
