#include "core/store/image_diff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using core::ByteRange;

// What a reader does with the ranges: the old image cut or grown to the new size, the ranges written over it.
std::string Apply(std::string before, const std::string& after, const std::vector<ByteRange>& ranges) {
    before.resize(after.size(), '\x5A');  // bytes no range covers show up as wrong
    for (const ByteRange& r : ranges) std::memcpy(before.data() + r.offset, after.data() + r.offset, r.length);
    return before;
}

std::string Changed(std::string bytes, std::initializer_list<std::size_t> offsets) {
    for (const std::size_t at : offsets) bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

TEST(ImageDiffTest, RangesOfTypicalChanges) {
    const std::string base(4000, 'x');
    const struct {
        const char* what;
        std::string before;
        std::string after;
        std::vector<ByteRange> ranges;
    } cases[] = {
        {"no change", base, base, {}},
        {"both empty", "", "", {}},
        {"one byte", base, Changed(base, {1234}), {{1234, 1}}},
        {"first and last byte", base, Changed(base, {0, 3999}), {{0, 1}, {3999, 1}}},
        {"two runs 16 bytes apart stay apart", base, Changed(base, {100, 117}), {{100, 1}, {117, 1}}},
        {"two runs 15 bytes apart are joined", base, Changed(base, {100, 116}), {{100, 17}}},
        {"a new file", "", "abc", {{0, 3}}},
        {"grown", base, base + "tail", {{4000, 4}}},
        {"grown with a change just before the old end", base, Changed(base, {3990}) + "tail", {{3990, 14}}},
        {"grown with a change far before the old end", base, Changed(base, {10}) + "tail", {{10, 1}, {4000, 4}}},
        {"cut short", base, base.substr(0, 1000), {}},
        {"cut short with a change", base, Changed(base.substr(0, 1000), {999}), {{999, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ByteRange> ranges = core::ChangedRanges(c.before, c.after);
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(Apply(c.before, c.after, ranges), c.after);
    }
}

// Random images with scattered changes, a size change now and then: the ranges rebuild the new image, are in
// order with gaps of at least the merge gap between them, and cover few bytes that did not change.
TEST(ImageDiffTest, RandomChangesAreRebuiltFromTheirRanges) {
    std::mt19937 rng(1802);
    for (int round = 0; round < 300; ++round) {
        std::string before(rng() % 5000, '\0');
        for (char& c : before) c = static_cast<char>(rng() % 4);
        std::string after = before;
        const int changes = static_cast<int>(rng() % 6);
        for (int k = 0; k < changes && !after.empty(); ++k) {
            const std::size_t at = rng() % after.size();
            const std::size_t n = std::min<std::size_t>(1 + rng() % 40, after.size() - at);
            for (std::size_t i = at; i < at + n; ++i) after[i] = static_cast<char>(rng() % 4);
        }
        if (rng() % 4 == 0) after.resize(rng() % 6000, '\x07');
        const std::vector<ByteRange> ranges = core::ChangedRanges(before, after);
        ASSERT_EQ(Apply(before, after, ranges), after) << "round " << round;
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            ASSERT_GT(ranges[k].length, 0u);
            ASSERT_LE(ranges[k].offset + ranges[k].length, after.size());
            if (k > 0) {
                ASSERT_GE(ranges[k].offset, ranges[k - 1].offset + ranges[k - 1].length + core::kRangeMergeGap);
            }
            // A range starts and ends on a changed byte (or a new one beyond the old end).
            const std::size_t first = ranges[k].offset;
            const std::size_t last = first + ranges[k].length - 1;
            ASSERT_TRUE(first >= before.size() || before[first] != after[first]) << "round " << round;
            ASSERT_TRUE(last >= before.size() || before[last] != after[last]) << "round " << round;
        }
    }
}

}  // namespace
