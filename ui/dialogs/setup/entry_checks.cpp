#include "ui/dialogs/setup/entry_checks.h"

namespace ui::setup {

std::string_view Trimmed(std::string_view text) { return core::TrimmedEntry(text); }

bool IsDottedAddress(std::string_view text) { return core::IsDottedAddress(text); }

std::optional<int> DigitsValue(std::string_view text) { return core::DigitsValue(text); }

std::optional<Refusal> Refused(const core::SetupEntryCheck& check) {
    if (!check) return std::nullopt;
    return Refusal{check->text, check->caption};
}

}  // namespace ui::setup
