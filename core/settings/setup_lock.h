#pragma once

#include <string>
#include <string_view>

#include "core/settings/maker_accounts.h"
#include "core/settings/settings_image_store.h"
#include "platform/mutex.h"
#include "platform/shell.h"

namespace core {

// The "Setup Unlock" dialog (the user-interface layer implements it). Show blocks until the dialog is
// closed; the dialog hands the entry to SetupLock::TryUnlockSetup, which clears the lock when it is accepted.
class SetupUnlockDialog {
  public:
    virtual ~SetupUnlockDialog() = default;
    virtual void Show() = 0;
};

// The window pieces the setup lock touches: the on-screen keyboard and the "Lock Setup Parameters" menu
// item. Called on the user-interface thread.
class SetupLockControls {
  public:
    virtual ~SetupLockControls() = default;
    virtual void SetInputPanel(bool raised) = 0;
    virtual void EnableLockSetupMenuItem(bool enabled) = 0;
};

// Equal texts, compared in a time that depends only on the lengths, not on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// The 4-digit unlock code of one handheld: HMAC-SHA-256 of the last four digits of its serial number,
// keyed with the maker key, reduced to 4 decimal digits ("%04u" of the first four bytes, big-endian,
// modulo 10000). Empty when the key is empty or the serial number does not end in four digits.
std::string UnitUnlockCode(std::string_view unitSerialNumber, std::string_view makerKey);

// Whether an entry of the "Setup Unlock" dialog unlocks the setup: the setup password, the maker's
// service code or the unit's 4-digit code. An empty entry never unlocks, an empty password never matches,
// and the two codes only work when the accounts file sets them.
bool SetupEntryUnlocks(std::string_view entry, std::string_view setupPassword, std::string_view unitSerialNumber,
                       const MakerAccounts& accounts);

// Whether the setup may be changed: locked at a start when the saved setup asks for password protection,
// by "Lock Setup Parameters", and unlocked through the "Setup Unlock" dialog. The lock flag is any
// thread's to read; the rest is for the user-interface thread. No call into the shell or the controls is
// made while a lock is held. Everything referenced must outlive the setup lock.
class SetupLock {
  public:
    SetupLock(SettingsImageStore& image, const MakerAccounts& accounts, platform::Shell& shell);
    SetupLock(const SetupLock&) = delete;
    SetupLock& operator=(const SetupLock&) = delete;

    // Wiring done once by the front end (null: not plugged in).
    void SetSetupLockUi(SetupLockControls* controls);

    bool SetupLocked() const;
    // Locks the setup exactly when the saved setup asks for password protection (at a start and after
    // settings are taken from a file), without any message.
    void ApplySetupLockFromProtection();
    // 0 = the change may be stored, 1 = refused. When locked, raises the keyboard and shows the
    // "Setup Unlock" dialog (the user interface's, which may unlock through TryUnlockSetup); with
    // keepKeyboard 0 the keyboard goes down and the window is repainted after.
    int CheckSetupLock(SetupUnlockDialog& dialog, int keepKeyboard);
    // 1 when the entry unlocks the setup, 0 otherwise. Does not change the lock.
    int CheckSetupPassword(std::string_view entry) const;
    // The "Setup Unlock" dialog's acceptance: clears the lock when the entry unlocks. True when it did.
    bool TryUnlockSetup(std::string_view entry);
    void LockSetup();

  private:
    SettingsImageStore& image_;
    const MakerAccounts& accounts_;
    platform::Shell& shell_;
    SetupLockControls* lockControls_ = nullptr;
    mutable platform::Mutex mutex_;
    bool locked_ GUARDED_BY(mutex_) = false;
};

}  // namespace core
