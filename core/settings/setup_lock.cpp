#include "core/settings/setup_lock.h"

#include <cstdint>
#include <cstdio>

#include "core/records/record_layout.h"
#include "core/text/sha256.h"
#include "core/text/text_helpers.h"

namespace core {

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Every byte of the longer text is visited whatever the content; the length difference counts too.
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    // The loop below reads the shorter text as if padded with zero bytes, so without this start
    // value "12" would equal "12" followed by a zero byte.
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned>(x ^ y);
    }
    return difference == 0;
}

std::string UnitUnlockCode(std::string_view unitSerialNumber, std::string_view makerKey) {
    // The empty result means "no unit code" to SetupEntryUnlocks, which then skips that
    // comparison.
    if (makerKey.empty() || unitSerialNumber.size() < 4) return {};
    const std::string_view lastFour = unitSerialNumber.substr(unitSerialNumber.size() - 4);
    if (!IsDigitText(lastFour)) return {};
    const Sha256Digest mac = HmacSha256(makerKey, lastFour);
    const std::uint32_t value = (std::uint32_t{mac[0]} << 24) | (std::uint32_t{mac[1]} << 16) |
                                (std::uint32_t{mac[2]} << 8) | std::uint32_t{mac[3]};
    char text[8];
    // The width keeps leading zeros: a value of 1230042 leaves 42 and prints "0042".
    std::snprintf(text, sizeof text, "%04u", static_cast<unsigned>(value % 10000u));
    return text;
}

bool SetupEntryUnlocks(std::string_view entry, std::string_view setupPassword, std::string_view unitSerialNumber,
                       const MakerAccounts& accounts) {
    if (entry.empty()) return false;
    // All three comparisons always run, so the time taken does not tell which one matched.
    const bool password = !setupPassword.empty() && ConstantTimeEquals(entry, setupPassword);
    const bool service = !accounts.serviceCode.empty() && ConstantTimeEquals(entry, accounts.serviceCode);
    const std::string unitCode = UnitUnlockCode(unitSerialNumber, accounts.makerKey);
    const bool unit = !unitCode.empty() && ConstantTimeEquals(entry, unitCode);
    return password || service || unit;
}

SetupLock::SetupLock(SettingsImageStore& image, const MakerAccounts& accounts, platform::Shell& shell)
    : image_(image), accounts_(accounts), shell_(shell) {}

void SetupLock::SetSetupLockUi(SetupLockControls* controls) { lockControls_ = controls; }

bool SetupLock::SetupLocked() const {
    platform::MutexLock lock(mutex_);
    return locked_;
}

void SetupLock::ApplySetupLockFromProtection() {
    const bool protectedSetup =
        image_.Read([](const SettingsImage& image) { return image.setup.PasswordProtection != 0; });
    platform::MutexLock lock(mutex_);
    locked_ = protectedSetup;
}

int SetupLock::CheckSetupLock(SetupUnlockDialog& dialog, int keepKeyboard) {
    if (!SetupLocked()) return 0;
    if (lockControls_) lockControls_->SetInputPanel(true);
    dialog.Show();
    if (keepKeyboard == 0) {
        if (lockControls_) lockControls_->SetInputPanel(false);
        shell_.Repaint();
    }
    if (SetupLocked()) return 1;
    if (lockControls_) lockControls_->EnableLockSetupMenuItem(true);
    return 0;
}

int SetupLock::CheckSetupPassword(std::string_view entry) const {
    struct Secrets {
        std::string password;
        std::string serial;
    };
    const Secrets secrets = image_.Read([](const SettingsImage& image) {
        return Secrets{std::string(TextOf(image.setup.SetupPassword)),
                       std::string(TextOf(image.setup.UnitSerialNumber))};
    });
    return SetupEntryUnlocks(entry, secrets.password, secrets.serial, accounts_) ? 1 : 0;
}

bool SetupLock::TryUnlockSetup(std::string_view entry) {
    if (CheckSetupPassword(entry) == 0) return false;
    platform::MutexLock lock(mutex_);
    locked_ = false;
    return true;
}

void SetupLock::LockSetup() {
    {
        platform::MutexLock lock(mutex_);
        locked_ = true;
    }
    if (lockControls_) lockControls_->EnableLockSetupMenuItem(false);
    shell_.MessageBox("The Setup Parameters are now password protected.", "Lock Setup Parameters",
                      platform::BoxButtons::Ok, platform::BoxIcon::Warning);
}

}  // namespace core
