#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_fixture.h"

namespace setuptest {
namespace {

namespace menu = program::menu;
using core::TextOf;

TEST(SetupPasswordTest, EntriesAreCheckedInOrderAndARefusalStoresNothing) {
    struct Case {
        const char* password;
        const char* reentry;
        const char* refusal;
    };
    // The rows follow the order of the checks: both empty, then a blank first entry, then unequal
    // entries. The row "" with "secret" is unequal as well, yet gets the blank message, so the
    // blank check has to come before the comparison. "secret" with "Secret" shows that case
    // counts.
    const Case cases[] = {
        {"", "", "The two password fields are empty."},
        {"   ", "   ", "The password field contain all blanks."},
        {"", "secret", "The password field contain all blanks."},  // an empty text counts as blank
        {"secret", "", "The two password fields do not match."},
        {"secret", "Secret", "The two password fields do not match."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.reentry);
        // Each row gets its own fixture, because boxes pile up in the shell and a stored value
        // would carry over to the next row.
        SetupFixture s;
        s.Answer("OK",
                 {{"Password Protection Enabled", "1"}, {"Password", c.password}, {"Re-enter Password", c.reentry}});
        s.Answer("OK");  // the refusal's box
        // The refusal brings the dialog back, so this answer is what ends the command.
        s.Answer("Cancel");
        s.Command(menu::kSetupPassword);
        EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{c.refusal}));
        EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{"Setup Password"}));
        // The switch was ticked in the refused form, so 0 here shows that it is not stored ahead
        // of the password checks.
        EXPECT_EQ(s.Settings().GetSetupRecord().PasswordProtection, 0);
        EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().SetupPassword), "");
    }
}

TEST(SetupPasswordTest, StoresTheSwitchAndThePasswordHiddenAndNeverLogged) {
    SetupFixture s;
    s.Answer("OK", {{"Password Protection Enabled", "1"},
                    {"Password", "Yard-2024-long"},
                    {"Re-enter Password", "Yard-2024-long"}});
    s.Command(menu::kSetupPassword);
    const platform::DialogControl field = s.Shown("Setup Password", "Password");
    EXPECT_TRUE(field.password);
    EXPECT_EQ(field.maxLength, 10);
    EXPECT_TRUE(s.Shown("Setup Password", "Re-enter Password").password);
    EXPECT_EQ(s.Settings().GetSetupRecord().PasswordProtection, 1);
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().SetupPassword), "Yard-2024-");
    EXPECT_FALSE(s.Settings().Lock().SetupLocked()) << "locked only by the lock command and at the next start";
    EXPECT_TRUE(Restarted(s)->Store().GetSettings().Lock().SetupLocked());

    // Shown again on the unlocked setup: both fields hold the password (hidden).
    s.Answer("Cancel");
    s.Command(menu::kSetupPassword);
    EXPECT_EQ(s.Shown("Setup Password", "Password").value, "Yard-2024-");
    EXPECT_EQ(s.Logs().find("Yard-2024"), std::string::npos);
}

TEST(SetupPasswordTest, OnALockedSetupTheFieldsShowNothingUntilUnlocked) {
    SetupFixture s;
    s.LockWithPassword("old-pw");
    // OK with the fields as shown (empty): the password first, then the first check refuses; shown again
    // on the now unlocked setup, the fields hold the password.
    s.Answer("OK");
    s.Answer("OK", {{"Password", "old-pw"}});
    s.Answer("OK");  // the refusal's box
    s.Answer("Cancel");
    s.Command(menu::kSetupPassword);
    EXPECT_EQ(s.DialogNames(), (std::vector<std::string>{"Setup Password", "Unlock Setup", "Setup Password"}));
    const auto dialogs = s.Shell().Dialogs();
    EXPECT_EQ(dialogs[0].request.controls[1].value, "") << "nothing shown while locked";
    EXPECT_EQ(dialogs[0].request.controls[2].value, "");
    EXPECT_TRUE(dialogs[1].request.controls[0].password) << "the unlock entry is hidden too";
    EXPECT_EQ(dialogs[1].request.controls[0].maxLength, 10);
    EXPECT_EQ(dialogs[2].request.controls[1].value, "old-pw") << "shown once unlocked";
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"The two password fields are empty."}));
    EXPECT_FALSE(s.Settings().Lock().SetupLocked());
}

TEST(SetupLockTest, OkOnALockedSetupAsksThePasswordAndAWrongOneStoresNothing) {
    SetupFixture s;
    s.LockWithPassword("yard1");
    s.Answer("OK", {{"Company", "Changed"}});
    s.Answer("OK", {{"Password", "yard2"}});
    s.Answer("OK");  // "The password is not correct."
    s.Answer("Cancel");
    s.Command(menu::kContactInformation);
    EXPECT_EQ(s.DialogNames(),
              (std::vector<std::string>{"Contact Information", "Unlock Setup", "Contact Information"}));
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"The password is not correct."}));
    EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{"Setup Unlock"}));
    EXPECT_EQ(TextOf(s.Settings().GetContactInformation().company), "");
    EXPECT_TRUE(s.Settings().Lock().SetupLocked());

    // The right password unlocks and the entry is stored at once.
    s.Shell().ClearBoxes();
    s.Answer("OK", {{"Company", "Changed"}});
    s.Answer("OK", {{"Password", "yard1"}});
    s.Command(menu::kContactInformation);
    EXPECT_TRUE(s.BoxTexts().empty());
    EXPECT_EQ(TextOf(s.Settings().GetContactInformation().company), "Changed");
    EXPECT_FALSE(s.Settings().Lock().SetupLocked());
    EXPECT_EQ(s.Logs().find("yard2"), std::string::npos) << "no entry is logged";
}

// The device's own export of its setup with another company, placed as the PC places its file.
void PlaceSetupFile(SetupFixture& s, const std::string& company) {
    core::ContactInformation contact = s.Settings().GetContactInformation();
    const core::ContactInformation before = contact;
    core::SetText(contact.company, company.c_str());
    s.Settings().UpdateContactInformation(contact);
    // The copy has to be taken between the two updates: the first writes the new company into the
    // device's export, the second puts the old value back in the settings. The company then
    // differs between file and device, which lets a test tell whether the file was loaded.
    std::filesystem::copy_file(s.f->dir.File("importsetup.ads"), s.f->dir.File("exportsetup.ads"),
                               std::filesystem::copy_options::overwrite_existing);
    s.Settings().UpdateContactInformation(before);
}

TEST(LoadSetupFileTest, ShowsEachOfTheThreeOutcomes) {
    SetupFixture s;
    // No file has been placed yet, which gives the first outcome. The boxes in this test need no
    // queued answer, as nothing else waits in the queue.
    s.Command(menu::kLoadSetupFile);
    PlaceSetupFile(s, "PC company");
    s.Command(menu::kLoadSetupFile);
    EXPECT_EQ(TextOf(s.Settings().GetContactInformation().company), "PC company");
    EXPECT_FALSE(std::filesystem::exists(s.f->dir.File("exportsetup.ads")));

    // A file cut short: bad, kept, and the settings file read again.
    PlaceSetupFile(s, "Cut short");
    // This cuts the file only while the export is longer than 60000 bytes; resize_file would
    // lengthen a shorter one.
    std::filesystem::resize_file(s.f->dir.File("exportsetup.ads"), 60000);
    s.Command(menu::kLoadSetupFile);
    // The company is still the one loaded before, because PlaceSetupFile restored it after making
    // the file; "Cut short" would mean that the bad file got in.
    EXPECT_EQ(TextOf(s.Settings().GetContactInformation().company), "PC company");
    EXPECT_TRUE(std::filesystem::exists(s.f->dir.File("exportsetup.ads")));

    EXPECT_EQ(s.BoxTexts(),
              (std::vector<std::string>{"The PC's Setup File cannot be found.", "The PC's Setup File has been loaded.",
                                        "The PC's Setup File is bad."}));
    const auto boxes = s.Shell().Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) EXPECT_EQ(box.caption, "Load Setup File");
    EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(boxes[1].icon, platform::BoxIcon::Information);
    EXPECT_EQ(boxes[2].icon, platform::BoxIcon::Error);
}

TEST(LoadSetupFileTest, ALockedSetupLoadsNothingWithoutThePassword) {
    SetupFixture s;
    PlaceSetupFile(s, "PC company");
    s.LockWithPassword("pw");
    s.Answer("OK", {{"Password", "nope"}});
    // This closes the refusal's box. The load command has no form to return to, so no Cancel
    // follows.
    s.Answer("OK");
    s.Command(menu::kLoadSetupFile);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"The password is not correct."}));
    EXPECT_EQ(TextOf(s.Settings().GetContactInformation().company), "");
    EXPECT_TRUE(std::filesystem::exists(s.f->dir.File("exportsetup.ads")));
}

}  // namespace
}  // namespace setuptest
