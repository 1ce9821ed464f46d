#include "core/store/range_set.h"

#include <algorithm>

namespace core {

void RangeSet::Add(ByteRange range) {
    if (range.length == 0) return;
    std::uint64_t begin = range.offset;
    std::uint64_t end = std::uint64_t{range.offset} + range.length;
    // The first range that ends at or after begin - kJoinGap: every range before it stays as it is.
    auto first = std::lower_bound(ranges_.begin(), ranges_.end(), begin, [](const ByteRange& r, std::uint64_t at) {
        return std::uint64_t{r.offset} + r.length + kJoinGap <= at;
    });
    auto last = first;
    while (last != ranges_.end() && last->offset < end + kJoinGap) {
        begin = std::min<std::uint64_t>(begin, last->offset);
        end = std::max<std::uint64_t>(end, std::uint64_t{last->offset} + last->length);
        ++last;
    }
    const ByteRange joined{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin)};
    if (first == last) {
        ranges_.insert(first, joined);
    } else {
        *first = joined;
        ranges_.erase(first + 1, last);
    }
}

void RangeSet::CutAt(std::uint32_t size) {
    while (!ranges_.empty() && ranges_.back().offset >= size) ranges_.pop_back();
    if (!ranges_.empty() && std::uint64_t{ranges_.back().offset} + ranges_.back().length > size) {
        ranges_.back().length = size - ranges_.back().offset;
    }
}

std::uint64_t RangeSet::Bytes() const {
    std::uint64_t bytes = 0;
    for (const ByteRange& r : ranges_) bytes += r.length;
    return bytes;
}

}  // namespace core
