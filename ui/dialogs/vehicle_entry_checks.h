#pragma once

#include <string>
#include <string_view>

// The vehicle initial and number checks of every dialog that takes a vehicle by hand, and the two keypads of
// the entry dialog.
namespace ui {

inline constexpr std::size_t kInitialLength = 4;
inline constexpr std::size_t kNumberLength = 6;

// The initial as it is checked and stored: upper-cased, and blank-filled as the tags carry it (a text of 3
// characters gets one trailing blank, one of 0 to 2 characters two).
std::string EntryInitial(std::string_view typed);
// Legal: not empty, only capital letters and blanks, and its last letter at the second position or later
// (a single letter is refused; two to four letters are accepted). Takes the EntryInitial form.
bool IsLegalInitial(std::string_view initial);
// Legal: not empty and only the digits 0 to 9.
bool IsLegalNumber(std::string_view number);

// The key of a keypad: "0" to "9", "Back" or "Clear". False for any other text.
bool IsKeypadKey(std::string_view key);

// The keypad of "Add Railcar", which treats the field as a number n (empty = 0): a digit d gives
// n x 10 + d, reduced modulo 1000000 above 999999, shown in decimal without leading zeros; "Back" gives
// n / 10, or an empty field when that is 0; "Clear" empties the field.
std::string NumberKeypad(std::string_view field, std::string_view key);
// The keypad of "Manual Entry", which treats the field as text: a digit is appended and the first character
// dropped when the text then has more than 6; "Back" removes the last character; "Clear" empties it.
std::string TextKeypad(std::string_view field, std::string_view key);

}  // namespace ui
