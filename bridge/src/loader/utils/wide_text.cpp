/*
 * Converts between UTF-8 and 32-bit wide strings one code point at a time. Encoding writes each
 * wide character as one to four bytes, after replacing values above U+10FFFF and surrogates with
 * U+FFFD. Decoding reads a lead byte to learn the sequence length and its payload bits, then
 * gathers continuation bytes. Any malformed, truncated, overlong, surrogate or out-of-range
 * sequence becomes U+FFFD.
 */
#include "loader/utils/wide_text.h"

#include <cstdint>

namespace bg {

namespace {

// The casts between wchar_t and char32_t assume one unit per code point, so a platform with 2-byte
// wchar_t fails to build here.
static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32 on this platform");

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c > kMaxCodePoint || isSurrogate(c))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the sequence a lead byte starts and the bits it carries; 0 for a byte that
// cannot start one.
int sequenceLength(unsigned char lead, char32_t& bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 would exceed
    // U+10FFFF, so all of these are refused right at the lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        bits = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        bits = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

char32_t smallestFor(int length)
{
    // The smallest value each length may carry; anything below it is overlong. For example, E0 80
    // 80 decodes to 0, which is below 0x800, so it is refused.
    return length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
}

}  // namespace

std::string wideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        appendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::wstring utf8ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const int length = sequenceLength(static_cast<unsigned char>(text[i]), c);
        if (length == 0) {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        int taken = 1;
        // Gathering stops at the first byte that is not a continuation, so a truncated sequence
        // consumes only the bytes it has.
        while (taken < length && i + static_cast<size_t>(taken) < text.size() &&
               (static_cast<unsigned char>(text[i + static_cast<size_t>(taken)]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(taken)]) & 0x3F);
            ++taken;
        }
        const bool valid = taken == length && (length == 1 || c >= smallestFor(length)) &&
                           c <= kMaxCodePoint && !isSurrogate(c);
        out += static_cast<wchar_t>(valid ? c : kReplacement);
        // Example: E2 41 gives one U+FFFD for E2 alone, then 'A'.
        i += static_cast<size_t>(taken);
    }
    return out;
}

}  // namespace bg
