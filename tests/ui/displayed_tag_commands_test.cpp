#include <gtest/gtest.h>

#include "program/menu_commands.h"
#include "tests/ui/dialog_fixture.h"

namespace uitest {
namespace {

namespace menu = program::menu;

// Three vehicles read in order; the middle one shown.
struct WalkFixture : DialogFixture {
    WalkFixture() {
        AddTrack("K9");
        first = AddCar("K9", "UP", "1");
        middle = AddCar("K9", "UP", "2");
        last = AddCar("K9", "UP", "3");
        Show(middle);
    }
    void Show(int vehicle) { Vehicles().Displayed().SetDisplayedVehicle(Vehicles().GetRailCarData(vehicle), false); }
    int Shown() {
        return Vehicles().Displayed().GetDisplayedVehicle().inUse == 1
                   ? Vehicles().Displayed().GetDisplayedVehicle().ownIndex
                   : -1;
    }
    int first, middle, last;
};

TEST(DisplayedTagCommandsTest, PreviousAndNextWalkTheReadOrderAndWarnAtItsEnds) {
    WalkFixture f;
    ASSERT_TRUE(f.commands->Run(menu::kDisplayNextTag));
    EXPECT_EQ(f.Shown(), f.last);
    // Already at the newest: the display stays and the first box comes up.
    ASSERT_TRUE(f.commands->Run(menu::kDisplayNextTag));
    EXPECT_EQ(f.Shown(), f.last);
    ASSERT_TRUE(f.commands->Run(menu::kDisplayPreviousTag));
    ASSERT_TRUE(f.commands->Run(menu::kDisplayPreviousTag));
    EXPECT_EQ(f.Shown(), f.first);
    ASSERT_TRUE(f.commands->Run(menu::kDisplayPreviousTag));
    EXPECT_EQ(f.Shown(), f.first);
    ASSERT_EQ(f.BoxTexts(), (std::vector<std::string>{"There is no next rail car.", "There is no previous rail car."}));
    EXPECT_EQ(f.shell.Boxes()[0].caption, "Next Tag");
    EXPECT_EQ(f.shell.Boxes()[1].caption, "Previous Tag");
    EXPECT_EQ(f.shell.Boxes()[0].icon, platform::BoxIcon::Warning);
}

TEST(DisplayedTagCommandsTest, DeleteShowsTheNextThenThePreviousThenNothing) {
    WalkFixture f;
    f.Press("No");
    ASSERT_TRUE(f.commands->Run(menu::kDeleteTagData));
    EXPECT_EQ(f.Vehicles().GetRailCarData(f.middle).inUse, 1) << "No keeps it";

    f.Press("Yes");
    // Yes answers the question, OK the notice after it; they are boxes 1 and 2, because the
    // refused delete left box 0.
    f.Press("OK");
    ASSERT_TRUE(f.commands->Run(menu::kDeleteTagData));
    EXPECT_EQ(f.Vehicles().GetRailCarData(f.middle).inUse, 0);
    EXPECT_EQ(f.Shown(), f.last) << "the next in read order";
    EXPECT_EQ(f.BoxTexts()[1], "Are you sure you want to delete this tag?");
    EXPECT_EQ(f.shell.Boxes()[1].caption, "Delete Tag Information");
    EXPECT_EQ(f.BoxTexts()[2], "Tag information has been deleted.");
    EXPECT_EQ(f.shell.Boxes()[2].caption, "Previous Tag");

    // Filled beforehand so that the delete can be seen to empty it.
    f.Vehicles().LastVehicleId().Set(std::vector<std::uint8_t>{9, 9});
    ASSERT_TRUE(f.commands->Run(menu::kDeleteTagData));  // unanswered: not No, so deleted
    EXPECT_EQ(f.Shown(), f.first) << "no next: the previous";
    EXPECT_TRUE(f.Vehicles().LastVehicleId().Empty());

    ASSERT_TRUE(f.commands->Run(menu::kDeleteTagData));
    EXPECT_EQ(f.Shown(), -1) << "the only vehicle gone: an empty screen";
    EXPECT_EQ(f.InUseCount(), 0);
    // OnTrack also checks the track's last vehicle, which must be back at -1.
    EXPECT_TRUE(f.OnTrack(f.Tracks().FindTrackIndex("K9")).empty());
}

}  // namespace
}  // namespace uitest
