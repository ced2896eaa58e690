/*
 * Computes MD5 through OpenSSL's EVP digest and writes each byte as two lowercase hex digits, high
 * nibble first, so 0xA7 becomes "a7". A failed digest yields an empty string.
 */
#include "netlo/tz_md5.h"

#include <openssl/evp.h>

namespace tz_crypt {

std::string MD5::md5Data(const std::string& data)
{
    return md5Data(data.data(), data.size());
}

std::string MD5::md5Data(const void* data, std::size_t len)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLen = 0;
    if (EVP_Digest(data, len, digest, &digestLen, EVP_md5(), nullptr) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digestLen * 2);
    for (unsigned int i = 0; i < digestLen; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0f];
    }
    return text;
}

}  // namespace tz_crypt
