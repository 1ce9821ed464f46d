#include "core/store/data_file_images.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/records/rail_vehicle_record.h"

namespace {

// L of the vehicle file: one more than the last pool byte in use, found from the end a block at a time; the
// used bytes sit around the block edges counted from the pool's end and in the short stretch at its start.
TEST(CommentsPoolFileLengthTest, IsOneMoreThanTheLastByteInUse) {
    EXPECT_EQ(core::CommentsPoolFileLength(std::array<std::uint8_t, core::kCommentsPoolSize>{}),
              core::kCommentsPoolSize)
        << "zeros are in use";
    const std::vector<int> lastUsed = {0,     1,     15,    16,    17,    63,         64,        65,
                                       49935, 49936, 49937, 49998, 49999, 50000 - 64, 50000 - 65};
    for (const int last : lastUsed) {
        std::array<std::uint8_t, core::kCommentsPoolSize> pool;
        pool.fill(core::kFreeCommentByte);
        EXPECT_EQ(core::CommentsPoolFileLength(pool), 0);
        pool[static_cast<std::size_t>(last)] = 'x';
        if (last > 0) pool[0] = 0;  // an earlier text's end
        EXPECT_EQ(core::CommentsPoolFileLength(pool), last + 1) << "last byte in use at " << last;
    }
}

}  // namespace
