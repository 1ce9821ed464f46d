/*
 * Plain text checks that the setup dialogs use to judge typed entries before storing them. They
 * keep no state, and both number checks trim first.
 */
#include "ui/dialogs/setup/entry_checks.h"

namespace ui::setup {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool IsDottedAddress(std::string_view text) {
    text = Trimmed(text);
    for (int group = 0; group < 4; ++group) {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + (text[digits] - '0');
            // Stops at the fourth digit, so "0255" fails and the value never exceeds 999.
            if (++digits > 3) return false;
        }
        if (digits == 0 || value > 255) return false;
        text.remove_prefix(digits);
        if (group < 3) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
    }
    return text.empty();
}

std::optional<int> DigitsValue(std::string_view text) {
    text = Trimmed(text);
    // Nine digits give at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace ui::setup
