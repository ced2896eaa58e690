#pragma once

#include <cstddef>
#include <cstdint>

namespace bg::base64 {

/// Text length for `len` bytes, without the terminating zero.
constexpr size_t encodedLength(size_t len)
{
    return (len + 2) / 3 * 4;
}

/// Writes encodedLength(len) characters and a terminating zero; returns the text length.
size_t encode(char* out, const uint8_t* in, size_t len);

/// Decodes padded text without line breaks into at most len / 4 * 3 bytes; returns the byte
/// count, or -1 when the text is malformed (length, alphabet or padding).
long decode(uint8_t* out, const char* in, size_t len);

}  // namespace bg::base64
