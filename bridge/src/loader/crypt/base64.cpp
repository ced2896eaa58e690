/*
 * Encodes bytes as standard base64 with '=' padding and decodes it back, using look-up tables
 * built at compile time. Encoding writes two characters per table look-up. Decoding ORs four
 * per-position tables into a 24-bit group and collects bad characters in one flag bit, checked
 * once after the loop. Output bytes may therefore already be written when -1 is returned.
 */
#include "base64.h"

#include <array>

namespace bg::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr size_t kQuantum = 4;
constexpr size_t kGroup = 3;
// Every non-alphabet character sets this bit, '=' included. Valid values stay within 24 bits, so
// the OR of a quantum's look-ups keeps the bit whenever any character is bad.
constexpr uint32_t kInvalid = 0x01000000;  // above every 24-bit group

// Two output characters per 12 bits of input, so one group of three bytes is two look-ups.
constexpr auto kPairs = [] {
    // Index v holds 12 bits: its top six choose the first character and its low six the second.
    std::array<uint16_t, 4096> pairs{};
    for (unsigned v = 0; v < pairs.size(); ++v) {
        const auto hi = static_cast<uint8_t>(kAlphabet[v >> 6]);
        const auto lo = static_cast<uint8_t>(kAlphabet[v & 0x3f]);
        // Byte order in memory: first character first.
        pairs[v] = static_cast<uint16_t>(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                                             ? hi | lo << 8
                                             : hi << 8 | lo);
    }
    return pairs;
}();

// The six-bit value of each character, already moved to its place in the 24-bit group.
constexpr auto makeDecodeTable(int shift)
{
    std::array<uint32_t, 256> table{};
    for (auto& entry : table)
        entry = kInvalid;
    for (uint32_t v = 0; v < 64; ++v)
        table[static_cast<uint8_t>(kAlphabet[v])] = v << shift;
    return table;
}
constexpr auto kDecode0 = makeDecodeTable(18);
constexpr auto kDecode1 = makeDecodeTable(12);
constexpr auto kDecode2 = makeDecodeTable(6);
constexpr auto kDecode3 = makeDecodeTable(0);

// memcpy writes both characters without needing out to be aligned.
inline void putPair(char* out, uint32_t twelveBits)
{
    const uint16_t pair = kPairs[twelveBits];
    __builtin_memcpy(out, &pair, sizeof pair);
}

inline uint32_t group(const char* in)
{
    const auto* u = reinterpret_cast<const uint8_t*>(in);
    return kDecode0[u[0]] | kDecode1[u[1]] | kDecode2[u[2]] | kDecode3[u[3]];
}

}  // namespace

size_t encode(char* out, const uint8_t* in, size_t len)
{
    char* const start = out;
    size_t k = 0;
    // For example, 5 bytes give one full group of four characters, then rest 2 adds "XYZ=", eight
    // in all, matching encodedLength(5).
    for (; k + kGroup <= len; k += kGroup, out += kQuantum) {
        const uint32_t v = uint32_t(in[k]) << 16 | uint32_t(in[k + 1]) << 8 | in[k + 2];
        putPair(out, v >> 12);
        putPair(out + 2, v & 0xfff);
    }
    const size_t rest = len - k;
    if (rest > 0) {
        const uint32_t v = uint32_t(in[k]) << 16 | (rest == 2 ? uint32_t(in[k + 1]) << 8 : 0);
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 0x3f];
        out[2] = rest == 2 ? kAlphabet[(v >> 6) & 0x3f] : kPad;
        out[3] = kPad;
        out += kQuantum;
    }
    *out = '\0';
    return static_cast<size_t>(out - start);
}

long decode(uint8_t* out, const char* in, size_t len)
{
    if (len % kQuantum != 0)
        return -1;
    if (len == 0)
        return 0;
    uint8_t* const start = out;
    const size_t whole = len - kQuantum;  // the last quantum may carry padding
    uint32_t invalid = 0;
    for (size_t k = 0; k < whole; k += kQuantum, out += kGroup) {
        const uint32_t v = group(in + k);
        invalid |= v;
        out[0] = static_cast<uint8_t>(v >> 16);
        out[1] = static_cast<uint8_t>(v >> 8);
        out[2] = static_cast<uint8_t>(v);
    }
    if (invalid & kInvalid)
        return -1;

    const char* last = in + whole;
    size_t produced = kGroup;
    char quantum[kQuantum] = {last[0], last[1], last[2], last[3]};
    // Padding is accepted only at the end: '=' in position 3, or in positions 2 and 3. It is
    // replaced by 'A', value zero, so the group passes the check, and "QQ==" yields one byte.
    if (quantum[3] == kPad) {
        produced = quantum[2] == kPad ? 1 : 2;
        quantum[3] = kAlphabet[0];
        if (produced == 1)
            quantum[2] = kAlphabet[0];
    }
    const uint32_t v = group(quantum);
    if (v & kInvalid)
        return -1;
    out[0] = static_cast<uint8_t>(v >> 16);
    if (produced > 1)
        out[1] = static_cast<uint8_t>(v >> 8);
    if (produced > 2)
        out[2] = static_cast<uint8_t>(v);
    return static_cast<long>(out - start) + static_cast<long>(produced);
}

}  // namespace bg::base64
