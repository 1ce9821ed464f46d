#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/image_diff.h"
#include "core/store/journal_group.h"
#include "core/store/journal_reader.h"

namespace journaltest {

// A journal file made of the header and these groups, numbered from `first`.
inline std::string JournalOf(const std::vector<core::JournalGroupWriter>& groups, std::uint64_t first = 1) {
    std::string bytes = core::JournalFileHeaderBytes();
    for (std::size_t i = 0; i < groups.size(); ++i) bytes += groups[i].Finish(first + i);
    return bytes;
}

// A group that turns `before` into `after` (anchored to `anchor` when given).
inline core::JournalGroupWriter ChangeGroup(std::string_view file, std::optional<std::string_view> before,
                                            std::string_view after, bool anchor) {
    core::JournalGroupWriter group;
    if (anchor) group.AddIdentity(file, core::IdentityOf(before));
    const std::vector<core::ByteRange> ranges = core::ChangedRanges(before.value_or(""), after);
    group.AddChange(file, after, ranges);
    return group;
}

// The image with one byte set, as a record update would change it.
// (replace() rather than a store through [], which GCC 12 at -O2 takes for an overflow of a short string.)
inline std::string With(std::string image, std::size_t at, char value) {
    image.replace(at, 1, 1, value);
    return image;
}

}  // namespace journaltest
