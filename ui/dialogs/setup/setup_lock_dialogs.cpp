#include "ui/dialogs/setup/setup_lock_dialogs.h"

#include <string>

#include "core/records/record_layout.h"
#include "core/store/setup_exchange.h"
#include "core/store/store.h"
#include "core/text/text_helpers.h"
#include "ui/dialogs/setup/setup_form.h"
#include "ui/dialogs/setup/setup_unlock_dialog.h"

namespace ui::setup {

namespace {

constexpr char kPasswordCaption[] = "Setup Password";
// The labels are also the keys by which the form finds the stored passwords and the answers are
// read back.
constexpr char kProtection[] = "Password Protection Enabled";
constexpr char kPassword[] = "Password";
constexpr char kReentry[] = "Re-enter Password";

}  // namespace

void SetupPasswordDialog(const SetupParts& parts) {
    core::Settings& settings = parts.settings;
    const core::SetupRecord stored = settings.GetSetupRecord();
    const std::string password(core::TextOf(stored.SetupPassword));
    platform::DialogRequest request;
    request.name = "Setup Password";
    request.controls = {CheckBox(kProtection, stored.PasswordProtection == 1),
                        PasswordField(kPassword, "", kSetupPasswordLength),
                        PasswordField(kReentry, "", kSetupPasswordLength)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    form.SetPassword(kPassword, password);
    form.SetPassword(kReentry, password);
    const platform::DialogResult result = form.Run([](const platform::DialogResult& r) -> std::optional<Refusal> {
        const std::string first = FieldText(r, kPassword);
        const std::string second = FieldText(r, kReentry);
        if (first.empty() && second.empty()) return Refusal{"The two password fields are empty.", kPasswordCaption};
        if (core::IsBlankText(first) == 1) return Refusal{"The password field contain all blanks.", kPasswordCaption};
        if (first != second) return Refusal{"The two password fields do not match.", kPasswordCaption};
        return std::nullopt;
    });
    if (result.button != kOk) return;
    core::SetupRecord setup = settings.GetSetupRecord();
    setup.PasswordProtection = Checked(result, kProtection) ? 1 : 0;
    core::SetText(setup.SetupPassword, FieldText(result, kPassword).c_str());
    settings.UpdateSetupRecord(setup);
}

void LoadSetupFile(const SetupFileParts& parts) {
    core::Store& store = parts.store;
    if (!SetupUnlocked(parts.shell, store.GetSettings())) return;
    constexpr char kCaption[] = "Load Setup File";
    platform::Shell& shell = parts.shell;
    switch (store.LoadSetupFromPc()) {
        case core::kSetupImportLoaded:
            shell.MessageBox("The PC's Setup File has been loaded.", kCaption, platform::BoxButtons::Ok,
                             platform::BoxIcon::Information);
            break;
        case core::kSetupImportNoFile:
            ShowError(shell, "The PC's Setup File cannot be found.", kCaption);
            break;
        default:
            ShowError(shell, "The PC's Setup File is bad.", kCaption);
            break;
    }
}

}  // namespace ui::setup
