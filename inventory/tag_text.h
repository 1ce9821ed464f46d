#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records/decoded_tag_record.h"

namespace inventory {

// Track and spot tags are "ASCII" tags: their 20 characters are field text 0 followed by field text 1,
// 10 characters each. A field text shorter than 10 characters is filled with blanks, so that every
// character keeps its position whatever the decoder left in the record.
std::string TwentyCharacterText(const core::DecodedTagRecord& tag);

// The text with its trailing blanks removed, except that the first character always stays.
std::string TrimTrailingBlanksKeepFirst(std::string_view text);

// The orientation code of a list text "North - South" ... "East - West"; 0 when the text is none of them.
std::uint8_t OrientationChoice(std::string_view text);

// "%d" of a decimal text as the C library's atoi reads it: leading digits after an optional sign, 0 when
// there are none. Never overflows (the value is clamped to the int range).
int LeadingNumber(std::string_view text);

}  // namespace inventory
