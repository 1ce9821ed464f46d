/*
 * Checks SHA-256 and HMAC-SHA-256 against published digests, compared as lower-case hex text. The
 * messages and keys are chosen by length, because padding and key handling change at the 64-byte
 * block size.
 */
#include "core/text/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

// Turns two hex digits at a time into one byte, so "0102" gives the bytes 1 and 2. A single digit
// left at the end is ignored, and std::stoi throws when a pair does not start with a hex digit.
std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

TEST(Sha256Test, Fips180Vectors) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // A failure prints the message length, as one message is a million bytes long.
    for (const Case& c : cases) EXPECT_EQ(DigestHex(Sha256(c.message)), c.digest) << c.message.size();
}

// From 56 bytes on the padding and length no longer fit the last block and run into one more.
TEST(Sha256Test, BlockEdgeLengths) {
    // Padding needs one marker byte and eight length bytes: 55 + 9 = 64 just fills a block, while
    // 56 + 9 = 65 needs a second one. At 64 bytes the second block holds nothing but padding.
    EXPECT_EQ(DigestHex(Sha256(std::string(55, 'a'))),
              "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(DigestHex(Sha256(std::string(56, 'a'))),
              "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    EXPECT_EQ(DigestHex(Sha256(std::string(64, 'a'))),
              "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}

TEST(Sha256Test, HmacRfc4231Vectors) {
    struct Case {
        std::string key;
        std::string data;
        const char* mac;
        std::size_t compared;  // bytes of the MAC the RFC gives (case 5 is truncated)
    };
    // 131 bytes exceed the 64-byte block, so HMAC must first replace the key by its hash.
    const std::string key131(131, '\xaa');
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7", 32},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
         32},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe", 32},
        {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b", 32},
        {std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b", 16},
        {key131, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54", 32},
        {key131,
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2", 32},
    };
    for (const Case& c : cases) {
        // Each byte is two hex digits, so 16 compared bytes keep the first 32 characters and 32
        // bytes keep all 64.
        EXPECT_EQ(DigestHex(HmacSha256(c.key, c.data)).substr(0, 2 * c.compared), c.mac) << c.data;
    }
}

}  // namespace
}  // namespace core
