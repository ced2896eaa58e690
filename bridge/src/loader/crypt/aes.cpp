/*
 * Implements AES with 128, 192 and 256-bit keys through table look-ups, building the S-boxes and
 * round tables once at run time from field arithmetic. aes::setKey expands a key for one direction
 * into an AesContext and points it at the shared tables and the matching ECB routine. aes::crypt
 * then runs that routine, or chains blocks in CBC mode when given a vector. A context set for
 * decryption holds round keys reordered for the equivalent inverse cipher and serves only for
 * decryption. A context with no key makes crypt do nothing.
 */
#include "aes.h"

#include "byte_order.h"

#include <cstring>

namespace bg {

/// Substitution boxes and the round tables that fold SubBytes, ShiftRows and MixColumns
/// into four look-ups per column. State words hold a column with row 0 in the low byte.
struct AesTables {
    uint8_t sbox[256];
    uint8_t invSbox[256];
    // te[r] and td[r] are te[0] and td[0] rotated left by 8 * r bits, one table per byte row.
    uint32_t te[4][256];
    uint32_t td[4][256];
    // Ten constants suffice, because the longest expansion, for 128-bit keys, reaches index 9.
    uint32_t rcon[10];
};

namespace {

constexpr unsigned kFieldPolynomial = 0x11b;
constexpr uint8_t kAffineConstant = 0x63;
constexpr size_t kRoundKeyColumns = 4;

// Multiplies by x in GF(2^8). The high bit reduces by the low byte of the polynomial, since the
// x^8 term falls off in the cast, so xtime(0x80) = 0x1b.
uint8_t xtime(uint8_t x)
{
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? (kFieldPolynomial & 0xff) : 0));
}

// Shift-and-add multiplication: each set bit of b adds the matching doubling of a, so gmul(s, 3)
// equals xtime(s) ^ s.
uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

uint8_t rotl8(uint8_t x, int n)
{
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

// n must lie in 1..31, since a shift by 32 is undefined; buildTables skips the rotation for row 0
// for this reason.
uint32_t rotl32(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

uint32_t bytesToWord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
}

AesTables buildTables()
{
    AesTables t{};
    // Powers of the generator 3 give logarithms, and so multiplicative inverses.
    uint8_t power[255];
    uint8_t logarithm[256] = {};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = static_cast<uint8_t>(i);
        // x ^= xtime(x) multiplies by 3, which visits all 255 nonzero elements before returning to
        // 1.
        x ^= xtime(x);
    }
    for (int i = 0; i < 256; ++i) {
        // The inverse of i is 3^(255 - log i), with zero mapped to zero. For i = 1 the index is
        // 255 % 255 = 0, giving power[0] = 1.
        const uint8_t inverse = i == 0 ? 0 : power[(255 - logarithm[i]) % 255];
        // The affine step XORs the inverse with its rotations by one to four bits and then with
        // the constant, so i = 0 gives 0x63.
        const uint8_t s = inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^ rotl8(inverse, 3) ^
                          rotl8(inverse, 4) ^ kAffineConstant;
        t.sbox[i] = s;
        t.invSbox[s] = static_cast<uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = t.sbox[i];
        const uint8_t is = t.invSbox[i];
        // Column (2s, s, s, 3s) is MixColumns applied to s standing in row 0. td uses the
        // InvMixColumns coefficients 14, 9, 13, 11 on the inverse S-box value.
        const uint32_t e = bytesToWord(gmul(s, 2), s, s, gmul(s, 3));
        const uint32_t d = bytesToWord(gmul(is, 14), gmul(is, 9), gmul(is, 13), gmul(is, 11));
        for (int r = 0; r < 4; ++r) {
            t.te[r][i] = r ? rotl32(e, 8 * r) : e;
            t.td[r][i] = r ? rotl32(d, 8 * r) : d;
        }
    }
    uint8_t rc = 1;
    for (uint32_t& r : t.rcon) {
        r = rc;
        rc = xtime(rc);
    }
    return t;
}

const AesTables& tables()
{
    // Built on first use; the language makes that construction safe across threads.
    static const AesTables built = buildTables();
    return built;
}

inline uint32_t b0(uint32_t w) { return w & 0xff; }
inline uint32_t b1(uint32_t w) { return (w >> 8) & 0xff; }
inline uint32_t b2(uint32_t w) { return (w >> 16) & 0xff; }
inline uint32_t b3(uint32_t w) { return w >> 24; }

// Processes one block: the first round key, then rounds - 1 table rounds, then a last round of
// plain S-box look-ups without MixColumns. Output column j takes row r from input column (j + r)
// mod 4, which is ShiftRows. Each round moves rk on by four words, so 4 * (rounds + 1) words are
// read.
inline void encryptBlock(const AesContext& ctx, uint8_t* out, const uint8_t* in)
{
    const AesTables& t = *ctx.tables;
    const uint32_t* te0 = t.te[0];
    const uint32_t* te1 = t.te[1];
    const uint32_t* te2 = t.te[2];
    const uint32_t* te3 = t.te[3];
    const uint32_t* rk = ctx.roundKeys;
    uint32_t s0 = load32(in) ^ rk[0];
    uint32_t s1 = load32(in + 4) ^ rk[1];
    uint32_t s2 = load32(in + 8) ^ rk[2];
    uint32_t s3 = load32(in + 12) ^ rk[3];
    for (int round = 1; round < ctx.rounds; ++round) {
        rk += kRoundKeyColumns;
        const uint32_t t0 = te0[b0(s0)] ^ te1[b1(s1)] ^ te2[b2(s2)] ^ te3[b3(s3)] ^ rk[0];
        const uint32_t t1 = te0[b0(s1)] ^ te1[b1(s2)] ^ te2[b2(s3)] ^ te3[b3(s0)] ^ rk[1];
        const uint32_t t2 = te0[b0(s2)] ^ te1[b1(s3)] ^ te2[b2(s0)] ^ te3[b3(s1)] ^ rk[2];
        const uint32_t t3 = te0[b0(s3)] ^ te1[b1(s0)] ^ te2[b2(s1)] ^ te3[b3(s2)] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += kRoundKeyColumns;
    const uint8_t* s = t.sbox;
    store32(out, bytesToWord(s[b0(s0)], s[b1(s1)], s[b2(s2)], s[b3(s3)]) ^ rk[0]);
    store32(out + 4, bytesToWord(s[b0(s1)], s[b1(s2)], s[b2(s3)], s[b3(s0)]) ^ rk[1]);
    store32(out + 8, bytesToWord(s[b0(s2)], s[b1(s3)], s[b2(s0)], s[b3(s1)]) ^ rk[2]);
    store32(out + 12, bytesToWord(s[b0(s3)], s[b1(s0)], s[b2(s1)], s[b3(s2)]) ^ rk[3]);
}

// Mirrors encryptBlock, taking rows from column (j - r) mod 4 and using the inverse tables. It
// gives the right result only with round keys prepared by invertForDecryption.
inline void decryptBlock(const AesContext& ctx, uint8_t* out, const uint8_t* in)
{
    const AesTables& t = *ctx.tables;
    const uint32_t* td0 = t.td[0];
    const uint32_t* td1 = t.td[1];
    const uint32_t* td2 = t.td[2];
    const uint32_t* td3 = t.td[3];
    const uint32_t* rk = ctx.roundKeys;
    uint32_t s0 = load32(in) ^ rk[0];
    uint32_t s1 = load32(in + 4) ^ rk[1];
    uint32_t s2 = load32(in + 8) ^ rk[2];
    uint32_t s3 = load32(in + 12) ^ rk[3];
    for (int round = 1; round < ctx.rounds; ++round) {
        rk += kRoundKeyColumns;
        const uint32_t t0 = td0[b0(s0)] ^ td1[b1(s3)] ^ td2[b2(s2)] ^ td3[b3(s1)] ^ rk[0];
        const uint32_t t1 = td0[b0(s1)] ^ td1[b1(s0)] ^ td2[b2(s3)] ^ td3[b3(s2)] ^ rk[1];
        const uint32_t t2 = td0[b0(s2)] ^ td1[b1(s1)] ^ td2[b2(s0)] ^ td3[b3(s3)] ^ rk[2];
        const uint32_t t3 = td0[b0(s3)] ^ td1[b1(s2)] ^ td2[b2(s1)] ^ td3[b3(s0)] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += kRoundKeyColumns;
    const uint8_t* s = t.invSbox;
    store32(out, bytesToWord(s[b0(s0)], s[b1(s3)], s[b2(s2)], s[b3(s1)]) ^ rk[0]);
    store32(out + 4, bytesToWord(s[b0(s1)], s[b1(s0)], s[b2(s3)], s[b3(s2)]) ^ rk[1]);
    store32(out + 8, bytesToWord(s[b0(s2)], s[b1(s1)], s[b2(s0)], s[b3(s3)]) ^ rk[2]);
    store32(out + 12, bytesToWord(s[b0(s3)], s[b1(s2)], s[b2(s1)], s[b3(s0)]) ^ rk[3]);
}

// Each block is read fully into the state before its output is written, so out may equal in.
void encryptEcb(const AesContext& ctx, uint8_t* out, const uint8_t* in, size_t blocks)
{
    for (size_t k = 0; k < blocks; ++k)
        encryptBlock(ctx, out + k * aes::kBlockSize, in + k * aes::kBlockSize);
}

void decryptEcb(const AesContext& ctx, uint8_t* out, const uint8_t* in, size_t blocks)
{
    for (size_t k = 0; k < blocks; ++k)
        decryptBlock(ctx, out + k * aes::kBlockSize, in + k * aes::kBlockSize);
}

uint32_t subWord(const AesTables& t, uint32_t w)
{
    return bytesToWord(t.sbox[b0(w)], t.sbox[b1(w)], t.sbox[b2(w)], t.sbox[b3(w)]);
}

void expandEncryptionKey(const AesTables& t, uint32_t* w, const uint8_t* key, int keyWords,
                         int rounds)
{
    // Gives 44, 52 or 60 words for 10, 12 or 14 rounds; 60 fills roundKeys exactly.
    const int total = static_cast<int>(kRoundKeyColumns) * (rounds + 1);
    for (int i = 0; i < keyWords; ++i)
        w[i] = load32(key + 4 * i);
    for (int i = keyWords; i < total; ++i) {
        uint32_t temp = w[i - 1];
        // With low-byte-first words, a left rotation by 24 is RotWord, moving byte 1 to byte 0,
        // and rcon lands in byte 0. The extra SubWord at i % 8 == 4 applies only to 256-bit keys.
        if (i % keyWords == 0)
            temp = subWord(t, rotl32(temp, 24)) ^ t.rcon[i / keyWords - 1];
        else if (keyWords > 6 && i % keyWords == 4)
            temp = subWord(t, temp);
        w[i] = w[i - keyWords] ^ temp;
    }
}

// The equivalent inverse cipher: round keys in reverse order, the inner ones passed through
// InvMixColumns so that decryption rounds have the same shape as encryption rounds.
void invertForDecryption(const AesTables& t, uint32_t* w, int rounds)
{
    // Swaps four-word groups from both ends inward. The group count, rounds + 1, is odd, so the
    // middle group stays in place.
    for (int i = 0, j = static_cast<int>(kRoundKeyColumns) * rounds; i < j;
         i += kRoundKeyColumns, j -= kRoundKeyColumns) {
        for (size_t c = 0; c < kRoundKeyColumns; ++c) {
            const uint32_t keep = w[i + c];
            w[i + c] = w[j + c];
            w[j + c] = keep;
        }
    }
    const uint8_t* s = t.sbox;
    // Only the inner round keys get InvMixColumns. td already includes the inverse S-box, so
    // looking it up at sbox[b] cancels that and leaves InvMixColumns of b.
    for (int i = kRoundKeyColumns; i < static_cast<int>(kRoundKeyColumns) * rounds; ++i) {
        const uint32_t x = w[i];
        w[i] = t.td[0][s[b0(x)]] ^ t.td[1][s[b1(x)]] ^ t.td[2][s[b2(x)]] ^ t.td[3][s[b3(x)]];
    }
}

inline void xorBlock(uint8_t* target, const uint8_t* with)
{
    for (size_t k = 0; k < aes::kBlockSize; ++k)
        target[k] ^= with[k];
}

}  // namespace

namespace aes {

bool setKey(AesContext& ctx, const uint8_t* key, int bits, bool decrypt)
{
    // On failure the context is left unchanged.
    if (!key || (bits != 128 && bits != 192 && bits != 256))
        return false;
    const AesTables& t = tables();
    const int keyWords = bits / 32;
    const int rounds = keyWords + 6;
    expandEncryptionKey(t, ctx.roundKeys, key, keyWords, rounds);
    if (decrypt)
        invertForDecryption(t, ctx.roundKeys, rounds);
    ctx.rounds = rounds;
    ctx.tables = &t;
    ctx.decrypt = decrypt;
    ctx.ecb = decrypt ? decryptEcb : encryptEcb;
    return true;
}

// With a vector, ctx.decrypt selects the direction and the block routines are called directly. iv
// ends as the last ciphertext block, so a following call continues the chain.
void crypt(const AesContext& ctx, uint8_t* out, const uint8_t* in, size_t blocks, uint8_t* iv)
{
    if (!ctx.ecb || blocks == 0)
        return;
    if (!iv) {
        ctx.ecb(ctx, out, in, blocks);
        return;
    }
    uint8_t block[kBlockSize];
    for (size_t k = 0; k < blocks; ++k, in += kBlockSize, out += kBlockSize) {
        if (ctx.decrypt) {
            // Keep the ciphertext: it is the next vector, and `out` may overwrite it.
            std::memcpy(block, in, kBlockSize);
            decryptBlock(ctx, out, block);
            xorBlock(out, iv);
            std::memcpy(iv, block, kBlockSize);
        } else {
            std::memcpy(block, in, kBlockSize);
            xorBlock(block, iv);
            encryptBlock(ctx, out, block);
            std::memcpy(iv, out, kBlockSize);
        }
    }
}

}  // namespace aes
}  // namespace bg
