#include "ui/dialogs/setup/setup_unlock_dialog.h"

#include <string>

namespace ui::setup {

void ShellSetupUnlockDialog::Show() {
    platform::DialogControl password;
    password.label = kUnlockPasswordLabel;
    password.kind = platform::DialogControl::Kind::Text;
    password.maxLength = kSetupPasswordLength;
    password.password = true;
    platform::DialogRequest request;
    request.name = kUnlockSetupDialogName;
    request.controls = {password};
    request.buttons = {"OK", "Cancel"};

    const platform::DialogResult result = shell_.RunDialog(request);
    if (result.button != "OK") return;
    std::string entry = result.Value(kUnlockPasswordLabel);
    if (entry.size() > static_cast<std::size_t>(kSetupPasswordLength)) entry.resize(kSetupPasswordLength);
    if (lock_.TryUnlockSetup(entry)) return;
    shell_.MessageBox("The password is not correct.", "Setup Unlock", platform::BoxButtons::Ok,
                      platform::BoxIcon::Error);
}

}  // namespace ui::setup
