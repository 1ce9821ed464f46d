#pragma once

#include <cstdint>

#include "core/decoded_tag_record.h"
#include "core/diagnostics.h"
#include "tags/tag_format.h"

namespace tags {

// Raw read encodings.
inline constexpr int kEncodingSixBitText = 0;
inline constexpr int kEncodingHexText = 3;
inline constexpr int kEncodingSixBitBytes = 4;

// Turns the data of one raw read into a decoded tag record. Allocates nothing.
class TagDecoder {
public:
    TagDecoder(const TagFormatTable& formats, core::Diagnostics& diagnostics);

    // Fills offsets 0-235 of the record (not its raw data or vehicle-reader values) and returns the kind:
    // a format slot 0-39, or 200 track tag, 202 spot tag, 203 transponder tag. Never fails: data that
    // matches no format becomes an "ASCII" tag.
    int DecodeTagData(const std::uint8_t* data, core::DecodedTagRecord& tag, int encoding, int length) const;

private:
    const TagFormatTable& formats_;
    core::Diagnostics& diagnostics_;
};

}  // namespace tags
