#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/records/record_layout.h"

// Text utilities of the store, used by the setup and entry dialogs and by the report writers. A "blank" is
// the space character; letters are the ASCII letters only.
namespace core {

// True when every character is a blank, also for an empty text.
bool IsBlankText(std::string_view text);

// True when the text is not empty and every character is "0" to "9".
bool IsDigitText(std::string_view text);

// Copies only the digits, the letters and the blanks of the text, in order, into the destination (cut to
// fit, always zero-terminated when the destination has room for the zero). Returns the length of the
// source text. Used to build file names from track names.
int FileNameText(std::span<char> destination, std::string_view text);
// The same filter into a string.
std::string FileNameTextOf(std::string_view text);

// True when the text is not empty, every character is "A" to "Z" or a blank, and the last letter stands at
// the 2nd to 5th position.
bool IsValidInitial(std::string_view text);

// Upper case; a text of 3 characters gets one blank appended, one of 0 to 2 characters two blanks, a
// longer one nothing ("UP" -> "UP  ", "KMR" -> "KMR ").
void PadInitial(std::string& text);
// The same in a fixed field; the result is cut to the field.
template <std::size_t N>
void PadInitial(char (&field)[N]) {
    std::string text(TextOf(field));
    PadInitial(text);
    SetText(field, text.c_str());
}

// Appends blanks until the text has width characters; a text of that length or longer is unchanged.
// Returns the length the text had before.
int PadToWidth(std::string& text, int width);
// The same in a fixed field; the width is cut to what the field holds (N-1 characters).
template <std::size_t N>
int PadToWidth(char (&field)[N], int width) {
    std::string text(TextOf(field));
    const int before = PadToWidth(text, width);
    SetText(field, text.c_str());
    return before;
}

}  // namespace core
