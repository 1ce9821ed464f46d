#pragma once

#include <cstdint>
#include <vector>

#include "core/store/journal_format.h"

namespace core {

// The byte ranges of a file that a run of changes has touched: ascending, not overlapping, ranges closer
// together than kJoinGap joined (writing the few equal bytes between them costs less than a range of its
// own). Not thread-safe.
class RangeSet {
  public:
    static constexpr std::uint32_t kJoinGap = 16;

    void Add(ByteRange range);
    // Drops everything at or beyond `size` (the file was cut there).
    void CutAt(std::uint32_t size);
    void Clear() { ranges_.clear(); }

    bool Empty() const { return ranges_.empty(); }
    const std::vector<ByteRange>& Ranges() const { return ranges_; }
    std::uint64_t Bytes() const;

  private:
    std::vector<ByteRange> ranges_;
};

}  // namespace core
