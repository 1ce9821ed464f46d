#include "core/settings/setup_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/settings_fixture.h"

namespace core {
namespace {

using testsupport::SettingsFixture;

// The dialog as the user would work it: each Show takes the next scripted entry and hands it to the store.
class ScriptedUnlockDialog final : public SetupUnlockDialog {
  public:
    explicit ScriptedUnlockDialog(Settings& settings) : settings_(settings) {}
    void Show() override {
        ++shown;
        if (entries.empty()) return;  // closed without an entry
        accepted.push_back(settings_.Lock().TryUnlockSetup(entries.front()));
        entries.erase(entries.begin());
    }
    std::vector<std::string> entries;
    std::vector<bool> accepted;
    int shown = 0;

  private:
    Settings& settings_;
};

class RecordingControls final : public SetupLockControls {
  public:
    void SetInputPanel(bool raised) override { calls.push_back(raised ? "panel up" : "panel down"); }
    void EnableLockSetupMenuItem(bool enabled) override { calls.push_back(enabled ? "menu on" : "menu off"); }
    std::vector<std::string> calls;
};

MakerAccounts Accounts(std::string serviceCode, std::string key) {
    MakerAccounts accounts;
    accounts.serviceCode = std::move(serviceCode);
    accounts.makerKey = std::move(key);
    return accounts;
}

// A start: defaults, the saved records read back, then the fix-ups of the file's version.
void Restart(Settings& settings, const SettingsImage& saved, int version) {
    settings.ApplyFirstStartDefaults();
    settings.SetSettingsImage(saved);
    settings.ApplyLoadFixUps(version);
}

TEST(SetupLockTest, EveryStartWithPasswordProtectionBeginsLocked) {
    SettingsFixture f;
    Settings& s = *f.settings;
    EXPECT_FALSE(s.Lock().SetupLocked()) << "no option file: not locked";

    SetupRecord setup = s.GetSetupRecord();
    setup.PasswordProtection = 1;
    SetText(setup.SetupPassword, "secret");
    s.UpdateSetupRecord(setup);
    const SettingsImage saved = s.GetSettingsImage();

    Restart(s, saved, 44);
    EXPECT_TRUE(s.Lock().SetupLocked());
    Restart(s, saved, 7);
    EXPECT_TRUE(s.Lock().SetupLocked());

    // Files of version 6 and older had no protection: it is switched off and the password dropped.
    Restart(s, saved, 6);
    EXPECT_FALSE(s.Lock().SetupLocked());
    EXPECT_EQ(s.GetSetupRecord().PasswordProtection, 0);
    EXPECT_EQ(TextOf(s.GetSetupRecord().SetupPassword), "");

    // A start without a file (defaults only) is never locked.
    s.SetSettingsImage(saved);
    s.ApplyLoadFixUps(44);
    ASSERT_TRUE(s.Lock().SetupLocked());
    s.ApplyFirstStartDefaults();
    EXPECT_FALSE(s.Lock().SetupLocked());
}

TEST(SetupLockTest, CheckSetupLockShowsTheUnlockDialogOnlyWhileLocked) {
    SettingsFixture f;
    Settings& s = *f.settings;
    ScriptedUnlockDialog dialog(s);
    RecordingControls controls;
    s.Lock().SetSetupLockUi(&controls);
    SetupRecord setup = s.GetSetupRecord();
    SetText(setup.SetupPassword, "secret");
    s.UpdateSetupRecord(setup);

    EXPECT_EQ(s.Lock().CheckSetupLock(dialog, 0), 0);
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_TRUE(controls.calls.empty());

    s.Lock().LockSetup();
    ASSERT_TRUE(s.Lock().SetupLocked());
    const auto box = f.shell.LastBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "The Setup Parameters are now password protected.");
    EXPECT_EQ(box->caption, "Lock Setup Parameters");
    EXPECT_EQ(box->icon, platform::BoxIcon::Warning);
    EXPECT_EQ(box->buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(controls.calls, (std::vector<std::string>{"menu off"}));
    controls.calls.clear();

    // A wrong entry: refused, the keyboard goes down again and the window is repainted.
    const int repaints = f.shell.RepaintCount();
    dialog.entries = {"wrong"};
    EXPECT_EQ(s.Lock().CheckSetupLock(dialog, 0), 1);
    EXPECT_EQ(controls.calls, (std::vector<std::string>{"panel up", "panel down"}));
    EXPECT_EQ(f.shell.RepaintCount(), repaints + 1);
    EXPECT_TRUE(s.Lock().SetupLocked());

    // The dialog closed without an entry, keeping the keyboard: still refused, no repaint.
    controls.calls.clear();
    EXPECT_EQ(s.Lock().CheckSetupLock(dialog, 1), 1);
    EXPECT_EQ(controls.calls, (std::vector<std::string>{"panel up"}));
    EXPECT_EQ(f.shell.RepaintCount(), repaints + 1);

    // The right password unlocks; the menu item comes back.
    controls.calls.clear();
    dialog.entries = {"secret"};
    EXPECT_EQ(s.Lock().CheckSetupLock(dialog, 0), 0);
    EXPECT_EQ(controls.calls, (std::vector<std::string>{"panel up", "panel down", "menu on"}));
    EXPECT_FALSE(s.Lock().SetupLocked());
    EXPECT_EQ(dialog.accepted, (std::vector<bool>{false, true}));
    EXPECT_EQ(dialog.shown, 3);

    // Once unlocked, later checks pass without the dialog.
    EXPECT_EQ(s.Lock().CheckSetupLock(dialog, 0), 0);
    EXPECT_EQ(dialog.shown, 3);
}

TEST(SetupLockTest, ADialogClosedWithoutAnEntryLeavesALockedSetupRefused) {
    SettingsFixture f;
    Settings& s = *f.settings;
    ScriptedUnlockDialog dialog(s);  // no entries: closed at once
    s.Lock().LockSetup();
    EXPECT_EQ(s.Lock().CheckSetupLock(dialog, 0), 1);
    EXPECT_TRUE(s.Lock().SetupLocked());
}

TEST(SetupLockTest, PasswordServiceCodeAndUnitCodeUnlock) {
    struct Case {
        const char* password;  // SetupPassword
        const char* service;   // service_code of the accounts file
        const char* key;       // maker_key
        const char* entry;
        int unlocks;
    };
    // The unit id of the fixture gives the serial number 4146384932; HMAC-SHA-256 of "4932" keyed with
    // "maker-secret" reduces to 9250.
    const Case cases[] = {
        {"secret", "", "", "secret", 1},
        {"secret", "", "", "Secret", 0},
        {"secret", "", "", "secre", 0},
        {"secret", "", "", "secret1", 0},
        {"secret", "", "", "", 0},
        {"", "", "", "", 0},  // an empty password never matches an empty entry
        {"", "", "", " ", 0},
        {"", "", "", "12345678", 0},  // no service code set: none unlocks
        {"", "87654321", "", "87654321", 1},
        {"secret", "87654321", "", "87654321", 1},
        {"", "87654321", "", "8765432", 0},
        {"", "87654321", "", "876543210", 0},
        {"", "", "", "9250", 0},  // no key: no unit code
        {"", "", "maker-secret", "9250", 1},
        {"", "", "maker-secret", "9251", 0},
        {"", "", "another key", "9250", 0},
        {"", "", "another key", "9295", 1},
    };
    for (const Case& c : cases) {
        SettingsFixture f(DefaultOptionsRecord(), Accounts(c.service, c.key));
        Settings& s = *f.settings;
        s.UpdateUnitSerialNumber();
        ASSERT_EQ(TextOf(s.GetSetupRecord().UnitSerialNumber), "4146384932");
        SetupRecord setup = s.GetSetupRecord();
        SetText(setup.SetupPassword, c.password);
        s.UpdateSetupRecord(setup);
        EXPECT_EQ(s.Lock().CheckSetupPassword(c.entry), c.unlocks)
            << "password \"" << c.password << "\" service \"" << c.service << "\" key \"" << c.key << "\" entry \""
            << c.entry << "\"";
    }
}

TEST(SetupLockTest, UnitCodeNeedsAKeyAndFourSerialDigits) {
    EXPECT_EQ(UnitUnlockCode("4146384932", "maker-secret"), "9250");
    EXPECT_EQ(UnitUnlockCode("4932", "maker-secret"), "9250");
    EXPECT_EQ(UnitUnlockCode("0000", "maker-secret"), "0388") << "a leading zero is kept";
    EXPECT_EQ(UnitUnlockCode("4146384932", ""), "");
    EXPECT_EQ(UnitUnlockCode("", "maker-secret"), "") << "no serial number: no code for every such unit";
    EXPECT_EQ(UnitUnlockCode("932", "maker-secret"), "");
    EXPECT_EQ(UnitUnlockCode("12A4", "maker-secret"), "");
}

TEST(SetupLockTest, ConstantTimeEqualsComparesWholeTexts) {
    EXPECT_TRUE(ConstantTimeEquals("", ""));
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "ab"));
    EXPECT_FALSE(ConstantTimeEquals("ab", "abc"));
    EXPECT_FALSE(ConstantTimeEquals(std::string("ab\0", 3), "ab"));
}

}  // namespace
}  // namespace core
