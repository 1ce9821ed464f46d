#pragma once

#include <optional>
#include <string_view>

namespace app {

// The numbers of the script language. Both parse without exceptions: any text, however long, gives a
// value or nothing.

// A decimal number of seconds without sign or exponent ("12", "0.25", ".5", "3."). A number too large for
// a double comes back as infinity (the caller's range check refuses it) and one too small to tell from 0 as
// 0, so that every well-formed number has a value. Nothing for any other text.
std::optional<double> ParseScriptSeconds(std::string_view text);

// A whole decimal number with an optional minus sign that fits an int; nothing otherwise.
std::optional<int> ParseScriptInt(std::string_view text);

}  // namespace app
