#pragma once

#include "core/settings/settings.h"
#include "core/settings/setup_lock.h"
#include "platform/shell.h"

namespace core {

inline constexpr char kUnlockSetupDialogName[] = "Unlock Setup";
inline constexpr char kUnlockPasswordLabel[] = "Password";
inline constexpr int kSetupPasswordLength = 10;

// The "Unlock Setup" dialog on the program's shell: one hidden password field of 10 characters with OK and
// Cancel. OK hands the entry to Settings::TryUnlockSetup; an entry that does not unlock shows "The password
// is not correct." (caption "Setup Unlock") and the setup stays locked. The entry is never written anywhere.
// User-interface thread only; the shell and the settings must outlive it.
class ShellSetupUnlockDialog final : public SetupUnlockDialog {
  public:
    ShellSetupUnlockDialog(platform::Shell& shell, Settings& settings) : shell_(shell), settings_(settings) {}

    void Show() override;

  private:
    platform::Shell& shell_;
    Settings& settings_;
};

}  // namespace core
