#include <gtest/gtest.h>

#include "core/store/store.h"
#include "program/menu_commands.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/track_select_dialog.h"

namespace uitest {
namespace {

namespace menu = program::menu;

TEST(DeleteAllInventoryTest, NoKeepsEverything) {
    DialogFixture f;
    const int track = f.AddTrack("K9");
    f.AddCar("K9", "UP", "1");
    f.Press("No");
    // The command counts as run even when the answer is No. The request is logged in that case
    // too.
    ASSERT_TRUE(f.commands->Run(menu::kDeleteAllTrackInventory));
    ASSERT_EQ(f.BoxTexts(), std::vector<std::string>{"Are you sure you want to delete all railcars in the inventory?"});
    EXPECT_EQ(f.shell.Boxes()[0].caption, "Clear Inventory");
    EXPECT_EQ(f.OnTrack(track).size(), 1u);
    EXPECT_NE(f.dir.Read("maint log.txt").find("Manual clear inventory request"), std::string::npos);
}

TEST(DeleteAllInventoryTest, YesEmptiesEveryTrackTheTableAndTheScreen) {
    DialogFixture f;
    const int track = f.AddTrack("K9");
    const int car = f.AddCar("K9", "UP", "1");
    f.AddCar("", "UP", "2");
    core::SerialFileRecord serial{};
    serial.bytes[10] = 1;
    f.Store().GetSerialRecords().UpdateSerialFileRecord(car, serial);
    f.Vehicles().Displayed().SetDisplayedVehicle(f.Vehicles().GetRailCarData(car), false);
    f.Vehicles().LastVehicleId().Set(std::vector<std::uint8_t>{1, 2, 3});
    core::TrackStatusRecord status = f.Tracks().GetTrackStatus(track);
    status.fileSequence = 41;
    status.counters[0] = 7;
    f.Tracks().UpdateTrackStatus(track, status, core::Saving::Now);

    f.Press("Yes");
    ASSERT_TRUE(f.commands->Run(menu::kDeleteAllTrackInventory));
    ASSERT_EQ(f.BoxTexts().back(), "Inventory deleted.");
    EXPECT_EQ(f.shell.Boxes().back().caption, "Delete All Inventory");
    EXPECT_EQ(f.shell.Boxes().back().icon, platform::BoxIcon::Information);
    EXPECT_EQ(f.InUseCount(), 0);
    EXPECT_EQ(f.Tracks().GetTrackStatus(track).firstVehicle, -1);
    EXPECT_EQ(f.Tracks().GetTrackStatus(track).lastVehicle, -1);
    EXPECT_EQ(f.Tracks().GetTrackStatus(track).counters[0], 0);
    EXPECT_EQ(f.Tracks().GetTrackStatus(track).fileSequence, 41) << "report names never repeat a waiting one";
    EXPECT_EQ(f.Tracks().GetTrackData(track).inUse, 1) << "the tracks stay";
    EXPECT_EQ(f.Settings().GetSetupRecord().LastVehicleIndex, -1);
    EXPECT_EQ(f.Vehicles().Displayed().GetDisplayedVehicle().inUse, 0);
    EXPECT_TRUE(f.Vehicles().LastVehicleId().Empty()) << "the next read of the same tag is stored again";
    EXPECT_EQ(f.Store().GetSerialRecords().GetSerialFileRecord(car).bytes[10], 0);

    const auto restarted = f.RestartFromDisk();
    int inUse = 0;
    for (const core::RailVehicleRecord& r : restarted->device->Store().GetVehicles().RailCarTable()) inUse += r.inUse;
    EXPECT_EQ(inUse, 0) << "on disk at once";
}

TEST(DeleteAllInventoryTest, WithYardsEveryYardsVehiclesAndLinksGo) {
    DialogFixture f(DialogFixture::Options(1, 1));
    core::YardRecord yard{};
    yard.inUse = 1;
    core::SetText(yard.name, "NORTH");
    const int north = f.Tracks().AddYardData(yard);
    core::SetText(yard.name, "SOUTH");
    const int south = f.Tracks().AddYardData(yard);
    ASSERT_EQ(f.Tracks().SelectYard(north), 0);
    const int northTrack = f.AddTrack("N1");
    f.AddCar("N1", "UP", "1");
    // Tracks and cars are added to the selected yard. South stays selected when the command runs,
    // which makes north the yard that could be forgotten.
    ASSERT_EQ(f.Tracks().SelectYard(south), 0);
    f.AddTrack("S1");
    f.AddCar("S1", "CN", "2");
    // Makes sure north has a link to lose. Otherwise the -1 expected after the command would prove
    // nothing.
    ASSERT_NE(f.Tracks().GetYardTrackStatus(north, northTrack).firstVehicle, -1);

    f.Press("Next");  // the yard selection comes first
    f.Press("Yes");
    ASSERT_TRUE(f.commands->Run(menu::kDeleteAllTrackInventory));
    ASSERT_EQ(f.DialogNames(), std::vector<std::string>{ui::kYardSelectDialogName});
    EXPECT_EQ(DialogFixture::Choices(f.Shown(ui::kYardSelectDialogName)[0], "Yard"),
              (std::vector<std::string>{"NORTH", "SOUTH"}));
    EXPECT_EQ(f.InUseCount(), 0);
    EXPECT_EQ(f.Tracks().GetYardTrackStatus(north, northTrack).firstVehicle, -1) << "the other yard's links too";
    EXPECT_EQ(f.Tracks().GetYardTrackStatus(north, northTrack).lastVehicle, -1);
    // The track is looked up by name in the selected yard, so north has to be selected again
    // first.
    ASSERT_EQ(f.Tracks().SelectYard(north), 0);
    EXPECT_TRUE(f.OnTrack(f.Tracks().FindTrackIndex("N1")).empty());
}

}  // namespace
}  // namespace uitest
