#pragma once

#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/decoded_tag_record.h"
#include "tags/tag_decoder.h"

namespace tags {

// Decodes one tag report line of the vehicle-mounted reader: its first character, then the tag's 20
// characters of six-bit text; after the 21st character an "&" and the read time (required, not used); and,
// at the last "%" of the line, "first-second-XX-n" (two decimal numbers, two hexadecimal digits, a number
// that is not used).
//
// Returns the kind: a format slot, 200 for a line that itself begins with "TRK", 202 for "SPOT" (filled as
// an "ASCII" tag of the line's first 20 characters), or -1 when the "&" part is missing ("Missing aux data"
// with the line in the maintenance log). Fills the record's offsets 0-235 and the aux values; readerIndex
// and rawData are left as they are. Reads nothing outside the line.
int DecodeVehicleReaderReport(const TagDecoder& decoder, core::Diagnostics& diagnostics, std::string_view line,
                              core::DecodedTagRecord& tag);

}  // namespace tags
