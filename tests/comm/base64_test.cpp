#include "comm/email/base64.h"

#include <gtest/gtest.h>

namespace comm {
namespace {

// RFC 4648 section 10 test vectors: every padding case, plus bytes above 0x7F.
TEST(Base64, EncodesTheStandardVectors) {
    const struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x80", "//6A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace comm
