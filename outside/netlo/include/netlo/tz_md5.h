#pragma once

#include <cstddef>
#include <string>

#include "netlo/export.h"

namespace tz_crypt {

/// MD5 digests (RFC 1321) as 32 lowercase hexadecimal digits.
class NETLO_API MD5 {
public:
    static std::string md5Data(const std::string& data);
    static std::string md5Data(const void* data, std::size_t len);
};

}  // namespace tz_crypt
