#include "ui/dialogs/setup/setup_form.h"

#include "ui/dialogs/setup/setup_unlock_dialog.h"

#include <utility>

#include "ui/dialogs/dialog_reopen_guard.h"

namespace ui::setup {

using Kind = platform::DialogControl::Kind;

platform::DialogControl TextField(std::string label, std::string value, int maxLength) {
    platform::DialogControl control;
    control.label = std::move(label);
    control.kind = Kind::Text;
    control.value = std::move(value);
    control.maxLength = maxLength;
    // A limit of zero or less means no limit, and testing it first keeps a negative one from
    // becoming a huge size in the cast. With a limit of 4, "NORTH" becomes "NORT".
    if (control.maxLength > 0 && control.value.size() > static_cast<std::size_t>(control.maxLength)) {
        control.value.resize(static_cast<std::size_t>(control.maxLength));
    }
    return control;
}

platform::DialogControl PasswordField(std::string label, std::string value, int maxLength) {
    // The kind stays Text, so FieldText holds a password to its limit as well.
    platform::DialogControl control = TextField(std::move(label), std::move(value), maxLength);
    control.password = true;
    return control;
}

platform::DialogControl CheckBox(std::string label, bool checked) {
    platform::DialogControl control;
    control.label = std::move(label);
    control.kind = Kind::Check;
    control.value = checked ? "1" : "0";
    return control;
}

platform::DialogControl ChoiceList(std::string label, std::string value, std::vector<std::string> choices) {
    platform::DialogControl control;
    control.label = std::move(label);
    control.kind = Kind::List;
    control.value = std::move(value);
    control.choices = std::move(choices);
    return control;
}

platform::DialogControl RadioGroup(std::string label, std::string value, std::vector<std::string> choices) {
    platform::DialogControl control = ChoiceList(std::move(label), std::move(value), std::move(choices));
    control.kind = Kind::Radio;
    return control;
}

platform::DialogControl Heading(std::string label, std::string text) {
    platform::DialogControl control;
    control.label = std::move(label);
    control.kind = Kind::Label;
    control.value = std::move(text);
    return control;
}

std::string FieldText(const platform::DialogResult& result, std::string_view label) {
    for (const platform::DialogControl& control : result.controls) {
        // The first control with the label wins, so labels must be unique within a dialog; a label
        // not found reads like an empty entry.
        if (control.label != label) continue;
        std::string value = control.value;
        if (control.kind == Kind::Text && control.maxLength > 0 &&
            value.size() > static_cast<std::size_t>(control.maxLength)) {
            value.resize(static_cast<std::size_t>(control.maxLength));
        }
        return value;
    }
    return {};
}

bool Checked(const platform::DialogResult& result, std::string_view label) { return result.Value(label) == "1"; }

SetupForm::SetupForm(platform::Shell& shell, core::Settings& settings, platform::DialogRequest request)
    : shell_(shell), settings_(settings), request_(std::move(request)) {}

void SetupForm::SetPassword(const std::string& label, std::string stored) { passwords_[label] = std::move(stored); }

void SetupForm::ShowPasswords(platform::DialogRequest& request) {
    // The fill happens once, so a field the clerk then clears stays empty when the dialog comes
    // back.
    if (passwordsShown_) return;
    passwordsShown_ = true;
    for (platform::DialogControl& control : request.controls) {
        const auto stored = passwords_.find(control.label);
        // Something typed while the setup was locked is kept, not overwritten.
        if (stored != passwords_.end() && control.value.empty()) control.value = stored->second;
    }
}

platform::DialogResult SetupForm::Run(const SetupChecks& checks) {
    DialogReopenGuard guard;
    if (!settings_.Lock().SetupLocked()) ShowPasswords(request_);
    for (;;) {
        resultShowedPasswords_ = passwordsShown_;
        platform::DialogResult result = shell_.RunDialog(request_);
        if (result.button != kOk) return result;
        std::optional<Refusal> refusal;
        const bool unlocked = SetupUnlocked(shell_, settings_);
        if (unlocked && checks) refusal = checks(result);
        if (unlocked && !refusal) return result;
        if (refusal) ShowError(shell_, refusal->text, refusal->caption);
        if (!guard.MayReopen(result)) return platform::DialogResult{};
        request_.controls = result.controls;
        if (refusal && !refusal->mendedControl.empty()) {
            for (platform::DialogControl& control : request_.controls) {
                if (control.label == refusal->mendedControl) control.value = refusal->mendedValue;
            }
        }
        if (!settings_.Lock().SetupLocked()) ShowPasswords(request_);
    }
}

std::string SetupForm::Password(const platform::DialogResult& result, const std::string& label) const {
    std::string entry = FieldText(result, label);
    const auto stored = passwords_.find(label);
    // An empty entry keeps the stored password if the dialog did not show it; if it did, the clerk
    // emptied the field and the empty text is returned.
    if (!resultShowedPasswords_ && entry.empty() && stored != passwords_.end()) return stored->second;
    return entry;
}

bool SetupUnlocked(platform::Shell& shell, core::Settings& settings) {
    ShellSetupUnlockDialog dialog(shell, settings.Lock());
    return settings.Lock().CheckSetupLock(dialog, 0) == 0;
}

void ShowError(platform::Shell& shell, std::string_view text, std::string_view caption) {
    shell.MessageBox(text, caption, platform::BoxButtons::Ok, platform::BoxIcon::Error);
}

}  // namespace ui::setup
