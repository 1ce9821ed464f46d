#include <string>

#include "core/records/record_layout.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_gui_fixture.h"

namespace setupgui {
namespace {

namespace menu = program::menu;
using core::TextOf;

TEST(SettingsDialogsGuiTest, ContactInformationFieldsTakeNoMoreThanTheirLimits) {
    QtSetupFixture f;
    // The checks inside the step are skipped without a failure if no window ever runs it, so the
    // flag proves that it ran.
    bool shown = false;
    Then([&] {
        shown = true;
        ASSERT_NE(OpenDialog(), nullptr);
        EXPECT_EQ(OpenDialog()->windowTitle(), "Contact Information");
        Type(Field("Company", 40), "Halvex Rail");
        // Field is called here just for its own checks of the limit and of the visible text;
        // nothing is typed.
        Field("Location", 40);
        Field("Contact", 40);
        // The text has 24 characters and the field takes 20, so typing stops after "extensio" and
        // " 42" is lost too.
        Type(Field("Telephone", 20), "+1 555 0100 extension 42");
        Field("Fax", 20);
        Field("Email", 40);
        Press("OK");
    });
    f.Command(menu::kContactInformation);
    EXPECT_TRUE(shown);
    EXPECT_EQ(TextOf(f.Settings().GetContactInformation().company), "Halvex Rail");
    EXPECT_EQ(TextOf(f.Settings().GetContactInformation().telephone), "+1 555 0100 extensio");
}

TEST(SettingsDialogsGuiTest, DefaultValuesOffersTheMemorizedInitialsAndRefusesABadOneInTheSameWindow) {
    QtSetupFixture f;
    // Declared outside the steps because the later ones compare against it after the first has
    // returned; the combo box pointer is local to a step and is looked up again.
    ui::FormDialog* first = nullptr;
    Then([&] {
        first = OpenDialog();
        ASSERT_NE(first, nullptr);
        auto* initials = first->findChild<QComboBox*>("Vehicle Initials");
        ASSERT_NE(initials, nullptr);
        EXPECT_TRUE(initials->isEditable());
        EXPECT_EQ(initials->lineEdit()->maxLength(), 4);
        EXPECT_GE(initials->findText("UTLX"), 0);
        auto* orientation = first->findChild<QComboBox*>("Track Orientation");
        ASSERT_NE(orientation, nullptr);
        EXPECT_EQ(orientation->currentText(), "West - East");
        // The field may open with a value, and typed keys would be added to it.
        initials->lineEdit()->clear();
        QTest::keyClicks(initials->lineEdit(), "U2");
        Press("OK");
        Then([&] {
            ExpectBox("Default Values", "Illegal vehicle initial.");
            Then([&] {
                EXPECT_EQ(OpenDialog(), first) << "the same window, updated in place";
                auto* initials = first->findChild<QComboBox*>("Vehicle Initials");
                EXPECT_EQ(initials->currentText(), "U2");
                initials->lineEdit()->clear();
                QTest::keyClicks(initials->lineEdit(), "cn");
                Press("OK");
            });
        });
    });
    f.Command(menu::kDefaultValues);
    // "cn" is stored in capitals and filled up with blanks to the four characters of the field.
    EXPECT_EQ(TextOf(f.Settings().GetSetupRecord().DefaultInitials), "CN  ");
}

TEST(SettingsDialogsGuiTest, SetupPasswordFieldsAreHiddenAndEmptyOnALockedSetup) {
    QtSetupFixture f;
    core::SetupRecord setup = f.Settings().GetSetupRecord();
    core::SetText(setup.SetupPassword, "gate7");
    f.Settings().UpdateSetupRecord(setup);
    Then([] { ExpectBox("Lock Setup Parameters", "The Setup Parameters are now password protected."); });
    f.Settings().Lock().LockSetup();

    Then([&] {
        ASSERT_NE(OpenDialog(), nullptr);
        QLineEdit* password = Field("Password", 10, true);
        QLineEdit* reentry = Field("Re-enter Password", 10, true);
        EXPECT_EQ(password->text(), "") << "nothing shown while the setup is locked";
        EXPECT_EQ(reentry->text(), "");
        Type(password, "newgate");
        Type(reentry, "newgate");
        Press("OK");
        Then([&] {
            ASSERT_NE(OpenDialog(), nullptr);
            EXPECT_EQ(OpenDialog()->windowTitle(), "Unlock Setup");
            Type(Field("Password", 10, true), "gate7");
            Press("OK");
        });
    });
    f.Command(menu::kSetupPassword);
    EXPECT_FALSE(f.Settings().Lock().SetupLocked());
    EXPECT_EQ(TextOf(f.Settings().GetSetupRecord().SetupPassword), "newgate");
}

}  // namespace
}  // namespace setupgui
