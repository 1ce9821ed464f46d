#pragma once

#include <string_view>
#include <vector>

#include "core/store/journal_format.h"

namespace core {

// Changed runs closer together than this are sent as one range: a range costs 8 bytes of its own.
inline constexpr std::uint32_t kRangeMergeGap = 16;

// The byte ranges of `after` that differ from `before`, in order and not overlapping: every byte of `after`
// that differs from the byte at the same offset of `before`, and every byte beyond the end of `before`, lies
// in a range. Writing the ranges over `before`, cut or extended to after.size(), gives `after`. Runs separated
// by fewer than kRangeMergeGap equal bytes are joined. Images up to 4 GiB. Pure; any thread.
std::vector<ByteRange> ChangedRanges(std::string_view before, std::string_view after);

}  // namespace core
