/*
 * Plain conversions without any state, from a tag's fixed-width characters and from list or number
 * texts to the strings, orientation codes and integers that the inventory code works with.
 */
#include "inventory/tag_text.h"

#include <climits>
#include <cstdint>

#include "core/records/record_layout.h"
#include "core/records/track_records.h"

namespace inventory {

namespace {

constexpr std::size_t kFieldChars = core::kTagFieldTextSize - 1;

}  // namespace

std::string TwentyCharacterText(const core::DecodedTagRecord& tag) {
    std::string text;
    for (int field = 0; field < 2; ++field) {
        std::string part(core::TextOf(tag.fieldText[field]));
        // A longer text would be cut here as well, so field text 1 starts at position 10 in either
        // case.
        part.resize(kFieldChars, ' ');
        text += part;
    }
    return text;
}

std::string TrimTrailingBlanksKeepFirst(std::string_view text) {
    // A text of blanks only shrinks to one blank, and an empty text stays empty.
    std::size_t end = text.size();
    while (end > 1 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

std::uint8_t OrientationChoice(std::string_view text) {
    for (int code = core::kNorthSouth; code <= core::kEastWest; ++code) {
        if (text == core::OrientationText(code)) return static_cast<std::uint8_t>(code);
    }
    return 0;
}

int LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping one above INT_MAX lets "-2147483648" come out exactly, while further digits
        // cannot overflow the 64-bit value.
        if (value > INT_MAX) value = static_cast<std::int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace inventory
