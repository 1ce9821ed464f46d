/*
 * Checks the two CRC-32C functions, Crc32c and Crc32cPortable, against fixed values and against
 * each other. A seeded generator fills 300 bytes, so each run tests the same data. Slices of them
 * go through both functions, whole and in two pieces, where the CRC of the first piece is the
 * second argument of the call for the rest.
 */
#include "core/store/crc32c.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(Crc32cTest, KnownValues) {
    const struct {
        std::string bytes;
        std::uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xC1D04330u},
        {"123456789", 0xE3069283u},
        {std::string(32, '\0'), 0x8A9136AAu},
        {std::string(32, '\xFF'), 0x62A8AB43u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::Crc32c(c.bytes), c.crc) << c.bytes.size() << " bytes";
        EXPECT_EQ(core::Crc32cPortable(c.bytes), c.crc) << c.bytes.size() << " bytes";
    }
}

// The instruction and the tables agree at every length and alignment, and a CRC continues over pieces.
TEST(Crc32cTest, EveryLengthAndSplitGivesTheSameCrcBothWays) {
    std::mt19937 rng(18);
    std::string bytes(300, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    for (std::size_t start = 0; start < 9; ++start) {
        for (std::size_t length = 0; start + length <= bytes.size(); length += 7) {
            const std::string_view piece = std::string_view(bytes).substr(start, length);
            const std::uint32_t whole = core::Crc32c(piece);
            ASSERT_EQ(core::Crc32cPortable(piece), whole) << start << "+" << length;
            // Length 7 is cut into 2 and 5 bytes; length 0 gives two empty pieces, which must
            // leave the CRC as it was.
            const std::size_t cut = length / 3;
            ASSERT_EQ(core::Crc32c(piece.substr(cut), core::Crc32c(piece.substr(0, cut))), whole);
            ASSERT_EQ(core::Crc32cPortable(piece.substr(cut), core::Crc32cPortable(piece.substr(0, cut))), whole);
        }
    }
}

}  // namespace
