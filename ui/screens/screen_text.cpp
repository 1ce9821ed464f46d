/*
 * Text helpers for the screens: Format returns a string of its own, while TrimBlanks and Cut
 * return views into the caller's text, which must outlive them.
 */
#include "ui/screens/screen_text.h"

#include <cstdarg>
#include <cstdio>

namespace ui {

std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return {};
    // vsnprintf returns the length the full text needed, so a 300-character result is cut to the
    // 255 that fit before the terminator.
    return std::string(buffer, static_cast<std::size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
}

// Removes spaces only, not tabs; a text of nothing but spaces ends up empty.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string_view Cut(std::string_view text, std::size_t most) { return text.substr(0, most); }

std::string_view ScreenOrientationText(int code) {
    switch (code) {
        case 1:
            return "North - South";
        case 2:
            return "South - North";
        case 3:
            return "West - East";
        case 4:
            return "East - West";
        default:
            return "No orientation";
    }
}

}  // namespace ui
