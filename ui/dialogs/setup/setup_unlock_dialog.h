#pragma once

#include "core/settings/setup_lock.h"
#include "platform/shell.h"

namespace ui::setup {

inline constexpr char kUnlockSetupDialogName[] = "Unlock Setup";
inline constexpr char kUnlockPasswordLabel[] = "Password";
inline constexpr int kSetupPasswordLength = 10;

// The "Unlock Setup" dialog on the program's shell: one hidden password field of 10 characters with OK and
// Cancel. OK hands the entry to SetupLock::TryUnlockSetup; an entry that does not unlock shows "The password
// is not correct." (caption "Setup Unlock") and the setup stays locked. The entry is never written anywhere.
// Shown by SetupLock::CheckSetupLock while the setup is locked. User-interface thread only; the shell and the
// setup lock must outlive it.
class ShellSetupUnlockDialog final : public core::SetupUnlockDialog {
  public:
    ShellSetupUnlockDialog(platform::Shell& shell, core::SetupLock& lock) : shell_(shell), lock_(lock) {}

    void Show() override;

  private:
    platform::Shell& shell_;
    core::SetupLock& lock_;
};

}  // namespace ui::setup
