#pragma once

#include <string>

#include "core/records/decoded_tag_record.h"
#include "tags/tag_format.h"

namespace tags {

// The text of a decoded AEI tag (kind 0-39) that its log line and its forwarded message carry:
// "<format code>","<frame>","<group>"," then one quoted text per field walked, leaving out the low halves
// of split fields (conversion 8), separated by "," and ended by "\r\n". A skipped field is written as "".
// The field count is taken as at most 20.
std::string BuildTagMessageLine(const TagFormatTable& formats, const core::DecodedTagRecord& tag);

// The tag data log line of a decoded AEI tag, without the date stamp the log adds: "RAIL," and the tag's
// message line.
std::string BuildRailLine(const TagFormatTable& formats, const core::DecodedTagRecord& tag);

}  // namespace tags
