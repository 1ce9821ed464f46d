#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings.h"
#include "platform/shell.h"

namespace core {
class Store;
class StoreFiles;
}  // namespace core

namespace ui::setup {

// What most setup dialogs use: the settings they show and store, and the shell they are shown on. A dialog
// that needs more of the program takes its own parts struct.
struct SetupParts {
    core::Settings& settings;
    platform::Shell& shell;
};

// The setup dialogs that save the settings file as soon as they store.
struct SavedSetupParts {
    core::Settings& settings;
    core::StoreFiles& storeFiles;
    platform::Shell& shell;
};

// The setup dialogs that load the PC's setup file, which replaces the store's setup as a whole.
struct SetupFileParts {
    core::Store& store;
    platform::Shell& shell;
};

inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kFinish[] = "Finish";

// Builders of the controls the setup dialogs use. A text field's limit is the most characters it takes.
platform::DialogControl TextField(std::string label, std::string value, int maxLength);
platform::DialogControl PasswordField(std::string label, std::string value, int maxLength);
platform::DialogControl CheckBox(std::string label, bool checked);
platform::DialogControl ChoiceList(std::string label, std::string value, std::vector<std::string> choices);
platform::DialogControl RadioGroup(std::string label, std::string value, std::vector<std::string> choices);
platform::DialogControl Heading(std::string label, std::string text);

// The value of a control as the dialog returned it, cut to the control's length limit: a window's field never
// takes more, and a script's fill is held to the same limit.
std::string FieldText(const platform::DialogResult& result, std::string_view label);
bool Checked(const platform::DialogResult& result, std::string_view label);

// A refused entry: the message box shown (with the error icon) before the dialog is shown again; a refusal
// that mends the entry names the control and the value it then shows.
struct Refusal {
    std::string text;
    std::string caption;
    std::string mendedControl = {};
    std::string mendedValue = {};
};
// The dialog's checks in their order: the first that fails, or nothing when the entry may be stored.
using SetupChecks = std::function<std::optional<Refusal>(const platform::DialogResult&)>;

// One setup dialog whose OK stores what it shows. OK runs the setup lock first (SetupLock::CheckSetupLock:
// a locked setup asks for the password, and a wrong one stores nothing), then the checks; a refusal shows
// its box and the dialog again with the values entered. Cancel (or any other button) closes it.
//
// Password fields: on a setup locked when the dialog opens they show nothing; once the setup is unlocked a
// dialog shown again shows them, and an entry left empty keeps the stored password (Password), since the
// clerk never saw it. User-interface thread only; the shell and settings must outlive the form.
class SetupForm {
  public:
    SetupForm(platform::Shell& shell, core::Settings& settings, platform::DialogRequest request);

    // The stored value of a password control of the request (the request itself carries no value for it).
    void SetPassword(const std::string& label, std::string stored);

    // Shows the dialog until an entry passes the lock and the checks (the result, button OK) or the dialog is
    // closed another way (the result with that button; empty when it was closed after repeated refusals).
    platform::DialogResult Run(const SetupChecks& checks);

    // The password to store for that control of an accepted result.
    std::string Password(const platform::DialogResult& result, const std::string& label) const;

  private:
    // Puts the stored passwords into the request's empty password fields, once.
    void ShowPasswords(platform::DialogRequest& request);

    platform::Shell& shell_;
    core::Settings& settings_;
    platform::DialogRequest request_;
    std::map<std::string, std::string> passwords_;
    bool passwordsShown_ = false;
    bool resultShowedPasswords_ = false;  // the last dialog shown had the stored passwords in it
};

// The setup lock before a change that a dialog button makes at once (a delete): true when it may be stored.
bool SetupUnlocked(platform::Shell& shell, core::Settings& settings);

// A box with the error icon and the OK button.
void ShowError(platform::Shell& shell, std::string_view text, std::string_view caption);

}  // namespace ui::setup
