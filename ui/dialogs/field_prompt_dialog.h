#pragma once

#include <cstddef>
#include <optional>

#include "inventory/inventory_forms.h"

namespace platform {
class Shell;
}  // namespace platform

namespace ui {

inline constexpr char kFieldPromptDialogName[] = "Rail Car Data Buttons";

// One after-read prompt as a "Rail Car Data Buttons" dialog: the values as buttons "Data 1" to "Data 8" (each
// shows its value); Cancel comes first, so that an unanswered prompt chooses nothing (it is also what closing
// the window answers), and a required prompt, which has no Cancel, is asked again when it is closed without a
// value. User-interface thread only.
class FieldPromptDialog {
  public:
    explicit FieldPromptDialog(platform::Shell& shell) : shell_(shell) {}

    std::optional<std::size_t> Ask(const inventory::FieldPrompt& prompt);

  private:
    platform::Shell& shell_;
};

}  // namespace ui
