/*
 * Turns words of script text into numbers, with an empty optional for text that is no number. Both
 * functions rely on std::from_chars, which neither throws nor skips blanks, and accept its result
 * only when it consumed the whole text.
 */
#include "app/reader/script_numbers.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace app {

std::optional<double> ParseScriptSeconds(std::string_view text) {
    bool digit = false;
    bool point = false;
    // Tells the two out-of-range cases apart: a 1 followed by 400 zeros sets it and gives
    // infinity, while a point, 400 zeros and a 1 leave it false and give 0.
    bool nonZeroBeforePoint = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
            if (!point && c != '0') nonZeroBeforePoint = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // Signs, exponents and a second point end here, as do "inf" and "nan", which
            // from_chars would accept.
            return std::nullopt;
        }
    }
    // Refuses "" and ".", which pass the loop without a digit.
    if (!digit) return std::nullopt;
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec == std::errc::result_out_of_range) {
        // Well-formed but beyond a double: a huge whole part, or a fraction below the smallest double.
        return nonZeroBeforePoint ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seconds;
}

std::optional<int> ParseScriptInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace app
