#pragma once

#include <string>
#include <string_view>

namespace ui {

// A tag's length field holds decimetres; the screens show feet and inches beside them. The length in
// inches is 0 for 0 dm, otherwise dm x 3937 / 1000 + 2, plus 1 when the remainder of dm x 3937 by 1000 is
// 500 or more (the handheld's own rounding, kept so that lengths read the same as on the device).
int LengthInches(int decimetres);

// "%s - %d' %02d\"  %s dm": the field name, feet, inches and the field's own text. A text that is not a
// number of decimetres counts as 0 dm.
std::string LengthLine(std::string_view fieldName, std::string_view decimetreText);

}  // namespace ui
