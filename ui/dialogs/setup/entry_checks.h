#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/settings/setup_entry_checks.h"
#include "ui/dialogs/setup/setup_form.h"

// Checks of the setup dialogs' number and address fields (those of core/settings/setup_entry_checks.h, which
// "aei-tool setup" runs too). The entries are taken as typed, with the blanks around them ignored.
namespace ui::setup {

// The entry without its leading and trailing blanks.
std::string_view Trimmed(std::string_view text);

// Four dotted decimal groups of 1 to 3 digits, each at most 255 ("000.000.000.000" is one).
bool IsDottedAddress(std::string_view text);

// The value of an entry of digits only; nothing for an empty entry, any other character, or a value beyond
// 9 digits (no port or code field takes that many).
std::optional<int> DigitsValue(std::string_view text);

// The refusal a dialog shows for a failed shared check, or nothing.
std::optional<Refusal> Refused(const core::SetupEntryCheck& check);

}  // namespace ui::setup
