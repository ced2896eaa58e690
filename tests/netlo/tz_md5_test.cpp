/*
 * Checks that tz_crypt::MD5::md5Data returns lowercase hex digests for known inputs: empty text,
 * short and 80-character strings, and a three-byte string with an embedded NUL, which only a
 * length-aware digest gets right.
 */
#include <gtest/gtest.h>

#include "netlo/tz_md5.h"

namespace {

TEST(TzMd5, DigestsAreLowercaseHexOfTheRfcSuite)
{
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz_crypt::MD5::md5Data(c.text), c.digest) << c.text;
}

}  // namespace
