#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "core/text/text_helpers.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_fixture.h"

namespace setuptest {
namespace {

namespace menu = program::menu;
using core::TextOf;

TEST(ContactInformationTest, StoresEachFieldCutToItsLimitAndKeepsItOverARestart) {
    SetupFixture s;
    // Sixty characters go past the 40 kept for the location, and the 25 digits below go past the
    // 20 kept for the telephone; the other fields fit and must come back unchanged.
    const std::string longText(60, 'x');
    s.Answer("OK", {{"Company", "Halvex Rail"},
                    {"Location", longText},
                    {"Contact", "J. Clerk"},
                    {"Telephone", std::string(25, '5')},
                    {"Fax", "555-0101"},
                    {"Email", "yard@example.com"}});
    s.Command(menu::kContactInformation);

    // Run on the live settings and again after a restart, so the cut values must be the ones that
    // were saved.
    auto check = [&](const core::ContactInformation& c) {
        EXPECT_EQ(TextOf(c.company), "Halvex Rail");
        EXPECT_EQ(TextOf(c.location), std::string(40, 'x'));
        EXPECT_EQ(TextOf(c.contact), "J. Clerk");
        EXPECT_EQ(TextOf(c.telephone), std::string(20, '5'));
        EXPECT_EQ(TextOf(c.fax), "555-0101");
        EXPECT_EQ(TextOf(c.email), "yard@example.com");
    };
    check(s.Settings().GetContactInformation());
    check(Restarted(s)->Store().GetSettings().GetContactInformation());

    // The dialog opens with the stored values; Cancel stores nothing.
    s.Answer("Cancel", {{"Company", "Other"}});
    s.Command(menu::kContactInformation);
    // Shown gives the control as the latest dialog presented it, before the answer was filled in,
    // so "Other" does not appear here.
    EXPECT_EQ(s.Shown("Contact Information", "Company").value, "Halvex Rail");
    EXPECT_EQ(s.Shown("Contact Information", "Telephone").maxLength, 20);
    EXPECT_EQ(TextOf(s.Settings().GetContactInformation().company), "Halvex Rail");
}

TEST(DefaultValuesTest, InitialsAreUpperCasedAndBlankFilledBeforeTheirCheck) {
    SetupFixture s;
    s.Answer("OK", {{"Vehicle Initials", "bn"}, {"Track Orientation", "East - West"}});
    s.Command(menu::kDefaultValues);
    EXPECT_TRUE(s.BoxTexts().empty());
    // The two letters are raised to capitals and padded to four places, "bn" to "BN" to "BN  ";
    // checking before the padding or capitals would judge a different text.
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().DefaultInitials), "BN  ");
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().DefaultOrientation), "East - West");
    // The memorized initials are offered in the field.
    const platform::DialogControl initials = s.Shown("Default Values", "Vehicle Initials");
    EXPECT_TRUE(initials.editable);
    EXPECT_NE(std::find(initials.choices.begin(), initials.choices.end(), "BNSF"), initials.choices.end());
    // The whole list is compared, so the order of the choices counts as well as their wording.
    EXPECT_EQ(s.Shown("Default Values", "Track Orientation").choices,
              (std::vector<std::string>{"North - South", "South - North", "East - West", "West - East"}));
}

TEST(DefaultValuesTest, IllegalInitialsAreRefusedAndNothingIsStored) {
    // Nothing, one letter, a digit, blanks alone and a hyphen are each refused, while the two
    // letters "bn" pass in the test above.
    for (const char* bad : {"", "U", "U1", "   ", "AB1", "UP-"}) {
        SCOPED_TRACE(bad);
        // A new fixture for each entry keeps the starting values "KMR " and "West - East" valid in
        // every pass.
        SetupFixture s;
        s.Answer("OK", {{"Vehicle Initials", bad}, {"Track Orientation", "North - South"}});
        s.Answer("OK");  // the refusal's box
        // The refusal brings the dialog back, so a third answer is needed to leave it.
        s.Answer("Cancel");
        s.Command(menu::kDefaultValues);
        EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"Illegal vehicle initial."}));
        EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{"Default Values"}));
        EXPECT_EQ(s.DialogNames(), (std::vector<std::string>{"Default Values", "Default Values"}))
            << "the dialog stays open after the refusal";
        EXPECT_EQ(s.Shown("Default Values", "Vehicle Initials").value, bad) << "shown again as entered";
        EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().DefaultInitials), "KMR ");
        // The orientation entered was a legal one, yet it is not stored either: one illegal field
        // holds back the whole dialog.
        EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().DefaultOrientation), "West - East");
    }
}

TEST(ReaderIdentifierTest, StoresTenCharactersAtMost) {
    SetupFixture s;
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().ReaderIdentifier), "4932") << "the unit's last four digits";
    s.Answer("OK", {{"Reader Identifier", "YARD-READER-7"}});
    s.Command(menu::kPortableReaderIdentifier);
    EXPECT_EQ(s.Shown("Handheld Reader Identifier", "Reader Identifier").value, "4932");
    // "YARD-READER-7" has 13 characters, of which the first ten are kept.
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().ReaderIdentifier), "YARD-READE");
    EXPECT_EQ(TextOf(Restarted(s)->Store().GetSettings().GetSetupRecord().ReaderIdentifier), "YARD-READE");
}

TEST(OemFolderTest, StoresBothFoldersCutTo39Characters) {
    SetupFixture s;
    // The path before the letters takes 20 characters, so the cut to 39 leaves 19 of the 40
    // letters.
    const std::string longFolder = "/var/spool/handheld/" + std::string(40, 'o');
    s.Answer("OK", {{"Transmit Folder", "/var/spool/oem in"}, {"Status Folder", longFolder}});
    s.Command(menu::kOemFolderSetup);
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().OemTransmitFolder), "/var/spool/oem in");
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().OemStatusFolder), longFolder.substr(0, 39));
}

// A setup file the PC placed: the device's own export of a setup with another contact company.
void PlaceSetupFile(SetupFixture& s, const std::string& company) {
    core::ContactInformation contact = s.Settings().GetContactInformation();
    const core::ContactInformation before = contact;
    core::SetText(contact.company, company.c_str());
    s.Settings().UpdateContactInformation(contact);  // writes "importsetup.ads"
    // The copy has to be taken now, because the update that puts the old contact back writes the
    // same export again.
    std::filesystem::copy_file(s.f->dir.File("importsetup.ads"), s.f->dir.File("exportsetup.ads"),
                               std::filesystem::copy_options::overwrite_existing);
    // With the old company back in the store, the new one exists only in the waiting file, so
    // finding it later shows that the file was loaded.
    s.Settings().UpdateContactInformation(before);
}

TEST(UserFieldNamesTest, OkStoresTheSevenNames) {
    SetupFixture s;
    s.Answer("OK", {{"User Field 1", "Seal"}, {"User Field 7", "Inspector of the yard today"}});
    s.Command(menu::kUserFieldNamesSetup);
    EXPECT_EQ(s.Shown("User Field Name Setup", "User Field 2").value, "User 2");
    EXPECT_EQ(s.Settings().GetUserName(0), "Seal");
    EXPECT_EQ(s.Settings().GetUserName(1), "User 2");
    // The dialog numbers the fields from 1 and GetUserName from 0, so field 7 is index 6; its text
    // is cut to 20 characters.
    EXPECT_EQ(s.Settings().GetUserName(6), "Inspector of the yar");
    EXPECT_EQ(s.Settings().GetUserName(7), "Status");
    EXPECT_EQ(Restarted(s)->Store().GetSettings().GetUserName(0), "Seal");
}

TEST(UserFieldNamesTest, CancelLoadsAWaitingSetupFileWithoutAMessageButNotOnALockedSetup) {
    SetupFixture s;
    PlaceSetupFile(s, "From the PC");
    s.Answer("Cancel", {{"User Field 1", "Ignored"}});
    s.Command(menu::kUserFieldNamesSetup);
    EXPECT_TRUE(s.BoxTexts().empty());
    EXPECT_EQ(TextOf(s.Settings().GetContactInformation().company), "From the PC");
    // Loading uses the file up, so the same setup is not waiting a second time.
    EXPECT_FALSE(std::filesystem::exists(s.f->dir.File("exportsetup.ads")));
    EXPECT_EQ(s.Settings().GetUserName(0), "User 1");

    SetupFixture locked;
    PlaceSetupFile(locked, "From the PC");
    locked.LockWithPassword("pw");
    locked.Answer("Cancel");
    locked.Command(menu::kUserFieldNamesSetup);
    EXPECT_EQ(locked.DialogNames(), (std::vector<std::string>{"User Field Name Setup"})) << "no password asked";
    EXPECT_EQ(TextOf(locked.Settings().GetContactInformation().company), "");
    // On a locked setup the file is neither loaded nor removed.
    EXPECT_TRUE(std::filesystem::exists(locked.f->dir.File("exportsetup.ads")));
}

}  // namespace
}  // namespace setuptest
