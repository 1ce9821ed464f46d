#include <string>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_gui_fixture.h"

namespace setupgui {
namespace {

namespace menu = program::menu;
using core::TextOf;

// Default options with yards switched on. With them the track setup command opens the yard list
// first, which the test below depends on.
core::OptionsRecord YardEdition() {
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.YardsEnabled = 1;
    return options;
}

TEST(YardDialogsGuiTest, AddAndRenameAYardInTheRealWindowsWithTheNameLimitAndItsChecks) {
    QtSetupFixture f(YardEdition());
    ui::FormDialog* yards = nullptr;
    Steps steps;
    steps << [&] {
        ExpectTitle("Yard Setup");
        yards = OpenDialog();
        for (const char* button : {"Track Setup", "Add", "Delete", "Rename", "Finish"}) {
            EXPECT_NE(yards->findChild<QPushButton*>(QString("button:") + button), nullptr) << button;
        }
        EXPECT_TRUE(yards->findChild<QPushButton*>("button:Finish")->isDefault());
        Press("Rename");
    } << [&] {
        ExpectBox("Yard Setup", "You must select a yard.");
    } << [&] {
        Press("Add");
    } << [&] {
        ExpectTitle("Add Yard");
        // The field takes ten characters, so "NORTHERN-HUMP" is cut to "NORTHERN-H".
        Type(Field("Yard Name", 10), "NORTHERN-HUMP");
        Press("OK");
    } << [&] {
        EXPECT_EQ(OpenDialog(), yards) << "the yard list is updated in its own window";
        auto* list = yards->findChild<QComboBox*>("Yards");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentText(), "NORTHERN-H") << "the new yard is selected";
        Press("Rename");
    } << [&] {
        ExpectTitle("Rename Yard");
        // Blanks alone count as no name. The dialog stays open after the box, so the next step
        // types into the same field.
        Type(Field("Yard Name", 10), "   ");
        Press("OK");
    } << [&] {
        ExpectBox("Yard Setup", "A yard name was not entered.");
    } << [&] {
        Type(Field("Yard Name", 10), "East Hump");
        Press("OK");
    } << [&] {
        EXPECT_EQ(yards->findChild<QComboBox*>("Yards")->currentText(), "East Hump");
        Press("Finish");
    };
    steps.Start();
    f.Command(menu::kTrackSetup);
    EXPECT_TRUE(steps.AllRun());
    const int index = f.device->Store().GetTracks().FindYardIndex("East Hump");
    ASSERT_GE(index, 0);
    // The old name must be gone, which shows a rename and not a second yard.
    EXPECT_EQ(f.device->Store().GetTracks().FindYardIndex("NORTHERN-H"), -1);
}

}  // namespace
}  // namespace setupgui
