#pragma once

#include <string>
#include <string_view>

#include "core/settings/maker_accounts.h"

namespace core {

// The "Setup Unlock" dialog (the user-interface layer implements it). Show blocks until the dialog is
// closed; the dialog hands the entry to Settings::TryUnlockSetup, which clears the lock when it is accepted.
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

}  // namespace core
