/*
 * Formats a decoded tag as one line of quoted values, ending in CR LF; the log form is the
 * forwarded message with a prefix, so both change together.
 */
#include "tags/rail_line.h"

#include <algorithm>
#include <cstdio>

#include "core/records/record_layout.h"

namespace tags {

std::string BuildTagMessageLine(const TagFormatTable& formats, const core::DecodedTagRecord& tag) {
    char head[64];
    std::snprintf(head, sizeof head, "\"%d\",\"%d\",\"%d\",", static_cast<int>(tag.formatCode),
                  static_cast<int>(tag.frameNumber), static_cast<int>(tag.equipmentGroup));
    std::string line = head;

    const TagFormat format = formats.GetTagFormatData(tag.kind);
    // The clamp keeps i inside both the tag's texts and the format's conversions.
    const int count = std::clamp<int>(tag.fieldCount, 0, core::kTagFieldCount);
    bool first = true;
    for (int i = 0; i < count; ++i) {
        if (format.conversion[i] == kNumberLowPart) continue;
        // The comma depends on what was written, not on i, so a leading low half leaves no stray
        // comma.
        if (!first) line += ',';
        first = false;
        line += '"';
        line += core::TextOf(tag.fieldText[i]);
        line += '"';
    }
    line += "\r\n";
    return line;
}

std::string BuildRailLine(const TagFormatTable& formats, const core::DecodedTagRecord& tag) {
    return "RAIL," + BuildTagMessageLine(formats, tag);
}

}  // namespace tags
