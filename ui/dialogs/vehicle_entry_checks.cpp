/*
 * Checks vehicle initials and numbers typed by hand and works out the new text of the number field
 * after a keypad key. The legality checks rest on the core text helpers; the keypads use only the
 * field text and the key, and keep no state between calls.
 */
#include "ui/dialogs/vehicle_entry_checks.h"

#include <cstdint>

#include "core/text/text_helpers.h"

namespace ui {

namespace {

constexpr std::int64_t kNumberLimit = 1000000;

bool IsDigitKey(std::string_view key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9'; }

// The field's value as a number: its leading digits, at most the field's six (a typed text may hold more).
std::int64_t FieldNumber(std::string_view field) {
    std::int64_t n = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') break;
        // Reducing at each digit keeps the value below the limit however long the text is: 1234567
        // ends as 234567.
        n = (n * 10 + (c - '0')) % kNumberLimit;
    }
    return n;
}

}  // namespace

std::string EntryInitial(std::string_view typed) {
    std::string initial(typed);
    core::PadInitial(initial);
    return initial;
}

bool IsLegalInitial(std::string_view initial) { return core::IsValidInitial(initial) == 1; }

bool IsLegalNumber(std::string_view number) { return core::IsDigitText(number) == 1; }

bool IsKeypadKey(std::string_view key) { return IsDigitKey(key) || key == "Back" || key == "Clear"; }

std::string NumberKeypad(std::string_view field, std::string_view key) {
    if (key == "Clear") return {};
    const std::int64_t n = FieldNumber(field);
    // The field "100000" and the key "5" give 1000005, reduced to "5"; TextKeypad would give
    // "000005" for the same input.
    if (IsDigitKey(key)) return std::to_string((n * 10 + (key[0] - '0')) % kNumberLimit);
    if (key == "Back") return n / 10 == 0 ? std::string() : std::to_string(n / 10);
    return std::string(field);
}

std::string TextKeypad(std::string_view field, std::string_view key) {
    std::string text(field);
    if (key == "Clear") return {};
    if (key == "Back") {
        if (!text.empty()) text.pop_back();
        return text;
    }
    if (!IsDigitKey(key)) return text;
    text += key;
    while (text.size() > kNumberLength) text.erase(text.begin());
    return text;
}

}  // namespace ui
