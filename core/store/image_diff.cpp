#include "core/store/image_diff.h"

#include <algorithm>
#include <cstring>

namespace core {

namespace {

// Equal stretches are skipped a block at a time with memcmp, which is far quicker than a byte loop.
constexpr std::size_t kSkipBlock = 256;

// The first offset from `from` on where the two differ, or `end`.
std::size_t FirstDifference(const char* a, const char* b, std::size_t from, std::size_t end) {
    std::size_t i = from;
    while (end - i >= kSkipBlock && std::memcmp(a + i, b + i, kSkipBlock) == 0) i += kSkipBlock;
    while (i < end && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

std::vector<ByteRange> ChangedRanges(std::string_view before, std::string_view after) {
    std::vector<ByteRange> ranges;
    const std::size_t common = std::min(before.size(), after.size());
    const char* a = before.data();
    const char* b = after.data();
    std::size_t i = FirstDifference(a, b, 0, common);
    while (i < common) {
        const std::size_t start = i;
        std::size_t end = i + 1;
        // The run goes on until kRangeMergeGap equal bytes in a row (or the end of the common part).
        for (std::size_t j = end; j < common && j - end < kRangeMergeGap; ++j) {
            if (a[j] != b[j]) end = j + 1;
        }
        ranges.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)});
        i = FirstDifference(a, b, end, common);
    }
    if (after.size() > before.size()) {
        // Everything behind the old end is new. A last run that ends close before it joins it.
        if (!ranges.empty() && common - (ranges.back().offset + ranges.back().length) < kRangeMergeGap) {
            ranges.back().length = static_cast<std::uint32_t>(after.size() - ranges.back().offset);
        } else {
            ranges.push_back({static_cast<std::uint32_t>(common), static_cast<std::uint32_t>(after.size() - common)});
        }
    }
    return ranges;
}

}  // namespace core
