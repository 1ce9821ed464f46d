#pragma once

#include <string>
#include <string_view>

namespace ui {

// printf formatting into a string (the screens' texts are the device's printf formats).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text without leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);

// At most that many characters of the text.
std::string_view Cut(std::string_view text, std::size_t most);

// "North - South" (1), "South - North" (2), "West - East" (3), "East - West" (4), "No orientation" otherwise.
std::string_view ScreenOrientationText(int code);

}  // namespace ui
