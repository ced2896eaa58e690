/*
 * Converts between bytes and hexadecimal text. encode writes two lowercase digits per byte, and
 * decode looks each character up in a 256-entry table that is built at compile time.
 */
#include "hex.h"

#include <array>

namespace bg::hex {

namespace {

constexpr char kDigits[] = "0123456789abcdef";
constexpr uint8_t kNotHex = 0xff;

// Every entry starts as kNotHex, and only '0'-'9', 'a'-'f' and 'A'-'F' get values, so decode
// rejects any other character with one comparison.
constexpr auto kValues = [] {
    std::array<uint8_t, 256> values{};
    for (auto& v : values)
        v = kNotHex;
    for (uint8_t d = 0; d < 10; ++d)
        values['0' + d] = d;
    for (uint8_t d = 0; d < 6; ++d) {
        values['a' + d] = static_cast<uint8_t>(10 + d);
        values['A' + d] = static_cast<uint8_t>(10 + d);
    }
    return values;
}();

}  // namespace

void encode(char* out, const uint8_t* in, size_t len)
{
    for (size_t k = 0; k < len; ++k) {
        // The high nibble comes first, so byte 0xa7 becomes "a7".
        out[2 * k] = kDigits[in[k] >> 4];
        out[2 * k + 1] = kDigits[in[k] & 0x0f];
    }
    out[2 * len] = '\0';
}

bool decode(uint8_t* out, const char* in, size_t pairs)
{
    // Reading the characters as unsigned bytes keeps any value above 127 inside the table's 0-255
    // index range.
    const auto* u = reinterpret_cast<const uint8_t*>(in);
    for (size_t k = 0; k < pairs; ++k) {
        const uint8_t hi = kValues[u[2 * k]];
        const uint8_t lo = kValues[u[2 * k + 1]];
        if (hi == kNotHex || lo == kNotHex)
            return false;
        out[k] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

}  // namespace bg::hex
