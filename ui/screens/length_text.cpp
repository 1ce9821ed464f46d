/*
 * Turns a tag's decimetre text into a display line: LengthLine parses it and LengthInches
 * converts.
 */
#include "ui/screens/length_text.h"

#include <charconv>
#include <cstdint>

#include "ui/screens/screen_text.h"

namespace ui {

int LengthInches(int decimetres) {
    if (decimetres == 0) return 0;
    // For 161 dm this is 633857: 633 + 2 is 635, and the remainder 857 adds one for 636 inches,
    // which LengthLine shows as 53' 00".
    const std::int64_t scaled = static_cast<std::int64_t>(decimetres) * 3937;
    std::int64_t inches = scaled / 1000 + 2;
    if (scaled % 1000 >= 500) ++inches;
    return static_cast<int>(inches);
}

std::string LengthLine(std::string_view fieldName, std::string_view decimetreText) {
    int decimetres = 0;
    const std::string_view digits = TrimBlanks(decimetreText);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), decimetres);
    // The whole trimmed text must be a number, so "12x", an empty text and "-5" count as 0, while
    // the line still shows the text as it came.
    if (ec != std::errc() || end != digits.data() + digits.size() || decimetres < 0) decimetres = 0;
    const int inches = LengthInches(decimetres);
    return Format("%.*s - %d' %02d\"  %.*s dm", static_cast<int>(fieldName.size()), fieldName.data(), inches / 12,
                  inches % 12, static_cast<int>(decimetreText.size()), decimetreText.data());
}

}  // namespace ui
