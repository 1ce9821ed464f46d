#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tags/tag_bits.h"
#include "tags/tag_format.h"

namespace tags {

// The pseudo field that selects the frame of a two-frame tag (format codes 36 and 37): "1" or "2".
inline constexpr char kFrameFieldName[] = "Frame";

// One field value for the encoder. The name is a field name of the format, "Frame", or "#N" for field N
// (needed where a format uses one name for several fields that are not one split field).
struct FieldValue {
    std::string name;
    std::string value;
};

// The 120 data bits of a tag as 20 six-bit values.
struct EncodedTag {
    std::array<std::uint8_t, kTagValueCount> values{};

    // The six-bit text: each value plus 32 (encoding 0).
    std::string SixBitText() const;
    // Two upper-case hex digits per value: the bytes of an encoding-4 read.
    std::string HexText() const;
};

struct EncodeResult {
    bool ok = false;
    std::string error;  // why the tag could not be built; empty when ok
    EncodedTag tag;
};

// Builds the tag that the decoder reads back as the given field values of `format`. For a format with a
// format code other than 0 the equipment group (data bits 0-4, when it fits) and the format code (data
// bits 118-123) are set; each field is set from its value by the inverse of its conversion: an initial or
// base-37 text (blank-padded), a number from its minimum to its maximum (a split field's value given once,
// under its name), "Left"/"Right", a six-bit text, a fuel reading that some raw value gives exactly.
// Unset bits are 0. Refused, with the reason: an unknown or repeated field, a value out of range or not
// representable, a field absent from the chosen frame, and two fields that share bits.
[[nodiscard]] EncodeResult EncodeTagData(const TagFormat& format, const std::vector<FieldValue>& fields);

}  // namespace tags
