#include "ui/dialogs/field_prompt_dialog.h"

#include <string>

#include "platform/shell.h"
#include "ui/dialogs/dialog_reopen_guard.h"

namespace ui {

namespace {

constexpr char kCancel[] = "Cancel";

std::string DataLabel(std::size_t n) { return "Data " + std::to_string(n); }

}  // namespace

std::optional<std::size_t> FieldPromptDialog::Ask(const inventory::FieldPrompt& prompt) {
    using Kind = platform::DialogControl::Kind;
    platform::DialogRequest request;
    request.name = kFieldPromptDialogName;
    request.controls.push_back({"Rail Car ID", Kind::Label, prompt.vehicleId, {}});
    request.controls.push_back({"Field Name", Kind::Label, prompt.fieldName, {}});
    if (!prompt.required) {
        request.buttons.push_back(kCancel);
        request.buttonTexts.emplace_back();
    }
    for (std::size_t i = 0; i < prompt.values.size(); ++i) {
        request.buttons.push_back(DataLabel(i + 1));
        request.buttonTexts.push_back(prompt.values[i]);  // each data button shows its value
    }
    request.closeButton = kCancel;

    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = shell_.RunDialog(request);
        for (std::size_t i = 0; i < prompt.values.size(); ++i) {
            if (result.button == DataLabel(i + 1)) return i;
        }
        // A required field's prompt closed without a value is asked again.
        if (!prompt.required || !guard.MayReopen(result)) return std::nullopt;
    }
}

}  // namespace ui
