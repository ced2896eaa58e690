#pragma once

#include <cstddef>
#include <cstdint>

namespace bg::hex {

/// Two lowercase digits per byte, then a terminating zero (room for 2 * len + 1).
void encode(char* out, const uint8_t* in, size_t len);

/// Two digits (either case) per byte; false at the first character that is not a digit.
bool decode(uint8_t* out, const char* in, size_t pairs);

}  // namespace bg::hex
