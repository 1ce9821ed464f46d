#include "ui/dialogs/start_track_dialog.h"

#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "tests/inventory/inventory_fixture.h"

namespace inventorytest {
namespace {

using platform::BoxResult;
namespace d = ui::start_dialog;

// Puts vehicles on a track of the store directly, as an earlier inventory left them.
std::vector<int> PutVehicles(Fixture& f, const std::string& track, int count) {
    std::vector<int> added;
    for (int i = 0; i < count; ++i) {
        core::RailVehicleRecord r;
        core::RailVehicles::InitRailCarRecord(r);
        r.inUse = 1;
        core::SetText(r.track, track.c_str());
        r.recordTime = 1000 + static_cast<std::uint32_t>(i);
        added.push_back(f.Vehicles().AddRailCarData(r, true));
    }
    return added;
}

int DefineTrack(Fixture& f, const std::string& name) {
    core::TrackRecord t{};
    core::SetText(t.name, name.c_str());
    t.orientation = core::kWestEast;
    core::TrackStatusRecord s{};
    s.firstVehicle = -1;
    s.lastVehicle = -1;
    return f.Tracks().AddTrackData(t, s);
}

TEST(StartTrackTest, OkStartsANewTrackInSlot1) {
    Fixture f;
    f.shell.QueueFill(d::kTrack1, "Y1");
    f.shell.QueueFill(d::kTrack1Orientation, "East - West");
    f.shell.QueueFill(d::kTrack1UseSpots, "1");
    f.shell.QueueAnswer("OK");
    f.Inventory().StartTrack();

    const auto dialogs = f.shell.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.name, "Start Track Inventory");
    ASSERT_NE(f.TrackIndex("Y1"), -1) << "an unknown name creates the track";
    EXPECT_EQ(f.Track("Y1").orientation, core::kEastWest);
    EXPECT_EQ(f.Track("Y1").useSpots, 1);
    EXPECT_EQ(f.SlotName(0), "Y1");
    EXPECT_EQ(f.SlotName(1), "");
    EXPECT_EQ(f.Active().orientation[0], core::kEastWest);
    EXPECT_EQ(f.Active().useSpots[0], 1);
    EXPECT_EQ(f.Active().startNumber[0], -1);
    EXPECT_EQ(f.Active().heading[0], -1);
    EXPECT_EQ(f.Active().lastTrackUsed, 0);
    EXPECT_FALSE(f.compassDevice.IsOpen());
    EXPECT_TRUE(f.shell.Boxes().empty()) << "an empty track asks nothing";
}

TEST(StartTrackTest, CancelChangesNothing) {
    Fixture f;
    f.shell.QueueFill(d::kTrack1, "Y1");
    f.shell.QueueAnswer("Cancel");
    f.Inventory().StartTrack();
    EXPECT_EQ(f.TrackIndex("Y1"), -1);
    EXPECT_EQ(f.SlotName(0), "");
}

TEST(StartTrackTest, TwoTracksSwitchTheCompassOnAndCutTheListText) {
    Fixture f;
    f.shell.QueueFill(d::kTrack1, "A1 - Main yard");
    f.shell.QueueFill(d::kTrack2, "B2");
    f.shell.QueueAnswer("OK");
    f.Inventory().StartTrack();
    EXPECT_EQ(f.SlotName(0), "A1");
    EXPECT_EQ(f.SlotName(1), "B2");
    EXPECT_EQ(f.Active().lastTrackUsed, 1);
    EXPECT_TRUE(f.compassDevice.IsOpen());
    EXPECT_EQ(f.Active().orientation[0], core::kWestEast) << "the default orientation of the setup";
}

TEST(StartTrackTest, RefusalsKeepTheDialogOpen) {
    Fixture f;
    f.shell.QueueFill(d::kTrack1, "A1");
    f.shell.QueueFill(d::kTrack2, "A1");
    f.shell.QueueAnswer("OK");
    f.shell.QueueAnswer("OK");  // the message box
    f.shell.QueueFill(d::kTrack2, "none");
    f.shell.QueueAnswer("OK");
    f.Inventory().StartTrack();

    ASSERT_EQ(f.BoxTexts(), std::vector<std::string>{"Track 1 and Track 2 fields cannot have the same name."});
    EXPECT_EQ(f.shell.Boxes()[0].caption, "Start Track Inventory");
    const auto dialogs = f.shell.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].request.controls.size(), dialogs[0].result.controls.size());
    bool keptEntry = false;
    for (const auto& control : dialogs[1].request.controls) {
        if (control.label == d::kTrack1) keptEntry = control.value == "A1";
    }
    EXPECT_TRUE(keptEntry) << "the dialog shows the values entered";
    EXPECT_EQ(f.SlotName(0), "A1");
    EXPECT_EQ(f.SlotName(1), "");
}

TEST(StartTrackTest, EndlessRefusalsEndTheDialog) {
    Fixture f;
    // No answers at all: every showing comes back with "none" in track 1 and OK.
    f.Inventory().StartTrack();
    const auto boxes = f.BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Valid name was not entered in track 1 field");
    EXPECT_LE(f.shell.Dialogs().size(), 5u);
    EXPECT_EQ(f.SlotName(0), "");
    EXPECT_EQ(f.LinesWith("maint log.txt", "Start Track Inventory closed after repeated refused entries").size(), 1u);
}

struct VehicleQuestionCase {
    const char* name;
    std::vector<BoxResult> answers;
    std::vector<std::string> expectedBoxes;
    int leftOnTrack;
    int onPhantom;
    int inUse;
};

class StartTrackVehiclesTest : public ::testing::TestWithParam<VehicleQuestionCase> {};

TEST_P(StartTrackVehiclesTest, VehiclesAlreadyOnTheTrack) {
    const VehicleQuestionCase& c = GetParam();
    Fixture f;
    ASSERT_NE(DefineTrack(f, "A1"), -1);
    const std::vector<int> old = PutVehicles(f, "A1", 3);
    ASSERT_EQ(f.OnTrack("A1"), old);

    f.shell.QueueFill(d::kTrack1, "A1");
    f.shell.QueueAnswer("OK");
    for (const BoxResult answer : c.answers) f.shell.QueueAnswer(answer);
    f.Inventory().StartTrack();

    EXPECT_EQ(f.BoxTexts(), c.expectedBoxes);
    for (const auto& box : f.shell.Boxes()) EXPECT_EQ(box.caption, "Start Track Inventory");
    EXPECT_EQ(f.OnTrack("A1").size(), static_cast<std::size_t>(c.leftOnTrack));
    EXPECT_EQ(f.OnTrack("Phantom").size(), static_cast<std::size_t>(c.onPhantom));
    if (c.onPhantom > 0) {
        EXPECT_EQ(f.OnTrack("Phantom"), old) << "in their order";
    }
    EXPECT_EQ(f.InUseCount(), c.inUse);
    EXPECT_EQ(f.SlotName(0), "A1");
}

const char kAppend[] =
    "There are railcars on the A1 track.  Do you want to append the new cars to the end of the track?";
const char kMove[] =
    "Do you want the rail cars currently on the A1 track moved to the phantom track?  If not, they will be deleted.";

INSTANTIATE_TEST_SUITE_P(
    Cases, StartTrackVehiclesTest,
    ::testing::Values(VehicleQuestionCase{"Append", {BoxResult::Yes}, {kAppend}, 3, 0, 3},
                      VehicleQuestionCase{
                          "Phantom",
                          {BoxResult::No, BoxResult::Yes},
                          {kAppend, kMove, "The old railcars on the A1 track were moved to the Phantom track."},
                          0,
                          3,
                          3},
                      VehicleQuestionCase{"Delete",
                                          {BoxResult::No, BoxResult::No},
                                          {kAppend, kMove, "The old railcars on the A1 track have been deleted."},
                                          0,
                                          0,
                                          0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartTrackTest, RunningSlotStaysAndOnlyTheNewTrackIsAsked) {
    Fixture f;
    f.Read(TrackTagBytes('N', 55, "A1"));  // running, reversed, started by tag 55
    f.Read(f.Railcar("ABC ", 1));
    ASSERT_NE(DefineTrack(f, "B2"), -1);
    PutVehicles(f, "B2", 2);

    f.shell.QueueFill(d::kTrack1, "ZZ");  // the running slot's controls are not the clerk's to change
    f.shell.QueueFill(d::kTrack2, "B2");
    f.shell.QueueAnswer("OK");
    f.shell.QueueAnswer(BoxResult::Yes);
    f.Inventory().StartTrack();

    ASSERT_EQ(f.shell.Dialogs().size(), 1u);
    const auto shown = f.shell.Dialogs()[0].request.controls;
    for (const auto& control : shown) {
        if (control.label == d::kTrack1) {
            EXPECT_EQ(control.value, "A1");
        }
    }
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{
                                "There are railcars on the B2 track.  Do you want to append the new cars to the end of "
                                "the track?"});
    EXPECT_EQ(f.SlotName(0), "A1");
    EXPECT_EQ(f.Active().startNumber[0], 55) << "the running inventory keeps its start tag";
    EXPECT_EQ(f.Active().orientation[0], core::kSouthNorth);
    EXPECT_EQ(f.SlotName(1), "B2");
    EXPECT_EQ(f.TrackIndex("ZZ"), -1);
    EXPECT_TRUE(f.compassDevice.IsOpen());
    EXPECT_EQ(f.LinesWith("comm log.txt", "Compass opened").size(), 1u);
}

TEST(StartTrackTest, YardVariantRefusesAYardChangeWhileATrackRuns) {
    Fixture f(Fixture::YardOptions());
    core::YardRecord yard{};
    core::SetText(yard.name, "NORTH");
    ASSERT_NE(f.Tracks().AddYardData(yard), -1);
    f.Read(TrackTagBytes('N', 5, "A1"));

    f.shell.QueueFill(d::kYard, "NORTH");
    f.shell.QueueAnswer("OK");
    f.shell.QueueAnswer("OK");  // the refusal
    f.shell.QueueAnswer("Cancel");
    f.Inventory().StartTrack();
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{"You cannot change the yardd if there is an active track."});
    ASSERT_EQ(f.shell.Dialogs().size(), 2u);
    const auto controls = f.shell.Dialogs()[0].request.controls;
    for (const auto& control : controls) {
        EXPECT_NE(control.label, d::kTrack1UseSpots) << "the yard variant has no spot boxes";
    }
    EXPECT_STREQ(f.Settings().GetSetupRecord().CurrentYard, "");
}

}  // namespace
}  // namespace inventorytest
