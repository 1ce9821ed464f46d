#include <gtest/gtest.h>

#include <sstream>

#include "core/store/store.h"
#include "inventory/active_tracks.h"
#include "inventory/inventory.h"
#include "program/menu_commands.h"
#include "tags/tag_format.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/vehicle_entry_dialog.h"

namespace uitest {
namespace {

namespace e = ui::entry_dialog;
namespace menu = program::menu;

// The main window's manual entry on a program with the track inventories the test starts.
struct EntryFixture : DialogFixture {
    explicit EntryFixture(const core::OptionsRecord& o = core::DefaultOptionsRecord()) : DialogFixture(o) {}

    // Runs the running track inventories: slot 0 and 1 named (empty: free).
    void Active(const std::string& first, const std::string& second, int lastTrackUsed = 0) {
        inventory::ActiveTracks active = Device().Inventory().GetActiveTracks();
        core::SetText(active.trackName[0], first.c_str());
        core::SetText(active.trackName[1], second.c_str());
        active.orientation[0] = core::kNorthSouth;
        active.orientation[1] = core::kSouthNorth;
        active.lastTrackUsed = lastTrackUsed;
        Device().Inventory().SetActiveTracks(active);
    }
    void Enter(const std::string& initial, const std::string& number, const std::string& type = e::kRailcar) {
        shell.QueueFill(e::kInitial, initial);
        shell.QueueFill(e::kNumber, number);
        shell.QueueFill(e::kType, type);
        shell.QueueAnswer(e::kOk);
    }
    bool Manual() { return commands->Run(menu::kManuallyEnterTagInfo); }
    int Displayed() { return Vehicles().Displayed().GetDisplayedVehicle().ownIndex; }
    std::vector<std::string> TagLogLines() {
        std::vector<std::string> lines;
        std::istringstream in(dir.Read("tag data.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST(VehicleEntryDialogTest, OpensWithTheDefaultInitialsAndTheLimits) {
    EntryFixture f;
    core::SetupRecord setup = f.Settings().GetSetupRecord();
    core::SetText(setup.DefaultInitials, "CN");
    f.Settings().UpdateSetupRecord(setup);
    f.Settings().Memorized().AddMemorizedInitial("UP  ");
    f.Press(e::kCancel);
    ASSERT_TRUE(f.Manual());
    const auto shown = f.Shown(ui::kVehicleEntryDialogName);
    ASSERT_EQ(shown.size(), 1u);
    const platform::DialogControl* initial = DialogFixture::Control(shown[0], e::kInitial);
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(initial->value, "CN");
    EXPECT_TRUE(initial->editable);
    EXPECT_EQ(initial->maxLength, 4);
    EXPECT_NE(std::find(initial->choices.begin(), initial->choices.end(), "UP  "), initial->choices.end());
    EXPECT_EQ(DialogFixture::Control(shown[0], e::kNumber)->maxLength, 6);
    EXPECT_EQ(DialogFixture::Value(shown[0], e::kNumber), "");
    EXPECT_EQ(DialogFixture::Choices(shown[0], e::kType), (std::vector<std::string>{"Railcar", "Locomotive"}));
    EXPECT_EQ(DialogFixture::Value(shown[0], e::kType), "Railcar");
    EXPECT_EQ(f.InUseCount(), 0) << "Cancel stores nothing";
}

TEST(VehicleEntryDialogTest, RefusedEntriesKeepTheDialogOpenWithTheFieldFocused) {
    // A null refusal selects the accepting branch, where stored is compared; focus counts only for
    // a refusal.
    struct Case {
        const char* initial;
        const char* number;
        const char* refusal;  // null: accepted
        const char* focus;
        const char* stored;
    };
    const Case cases[] = {
        {"A", "1234", "Illegal vehicle initial.", e::kInitial, nullptr},
        {"U2", "1234", "Illegal vehicle initial.", e::kInitial, nullptr},
        {"UP", "", "Illegal vehicle number.", e::kNumber, nullptr},
        {"UP", "12a", "Illegal vehicle number.", e::kNumber, nullptr},
        {"ab", "1234", nullptr, nullptr, "AB  "},
        {"abcde", "1234", nullptr, nullptr, "ABCD"},  // the box takes four characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.initial) + "/" + c.number);
        EntryFixture f;
        f.AddTrack("K9");
        f.Active("K9", "");
        f.Enter(c.initial, c.number);
        if (c.refusal) {
            // The box is answered first; Cancel then closes the dialog that came up again.
            f.Press("OK");
            f.Press(e::kCancel);
        }
        ASSERT_TRUE(f.Manual());
        if (c.refusal) {
            ASSERT_EQ(f.BoxTexts(), std::vector<std::string>{c.refusal});
            EXPECT_EQ(f.shell.Boxes()[0].caption, "Manual Entry");
            EXPECT_EQ(f.shell.Boxes()[0].icon, platform::BoxIcon::Error);
            const auto shown = f.Shown(ui::kVehicleEntryDialogName);
            ASSERT_EQ(shown.size(), 2u) << "the dialog stays open";
            EXPECT_EQ(shown[1].focus, c.focus);
            EXPECT_EQ(DialogFixture::Value(shown[1], e::kInitial), c.initial) << "with the values entered";
            EXPECT_EQ(f.InUseCount(), 0);
        } else {
            EXPECT_TRUE(f.BoxTexts().empty());
            ASSERT_EQ(f.InUseCount(), 1);
            EXPECT_STREQ(f.Vehicles().GetRailCarData(f.Displayed()).tag.fieldText[0], c.stored);
        }
    }
}

TEST(VehicleEntryDialogTest, KeypadsOfTheTwoUses) {
    EntryFixture f;
    f.AddTrack("K9");
    f.Active("K9", "");
    for (const char* key : {"0", "0", "7"}) f.Press(key);
    f.Press(e::kCancel);
    ASSERT_TRUE(f.Manual());
    auto shown = f.Shown(ui::kVehicleEntryDialogName);
    // The opening and three keys make four showings; the last one has the full number.
    ASSERT_EQ(shown.size(), 4u) << "each key shows the dialog again";
    EXPECT_EQ(DialogFixture::Value(shown[3], e::kNumber), "007") << "manual entry appends the digits";

    // The recording is emptied so that the second part can count its showings from zero. The track
    // still has no vehicle, as Cancel stored nothing, hence "K9 - 000".
    f.shell.ClearBoxes();  // and the dialogs
    f.Tap("Track", "K9 - 000");
    f.Press("Add");
    for (const char* key : {"0", "0", "7"}) f.Press(key);
    f.Press(e::kCancel);
    f.Press("Return");
    f.Press("Return");
    ASSERT_TRUE(f.commands->Run(menu::kViewTrackInventory));
    shown = f.Shown(ui::kVehicleEntryDialogName);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(DialogFixture::Value(shown[3], e::kNumber), "7") << "Add Railcar counts a number";
}

TEST(VehicleEntryDialogTest, ManualEntryGoesToTheEndOfTheActiveTrackAsIfRead) {
    EntryFixture f;
    const int track = f.AddTrack("K9");
    f.AddCar("K9", "UP", "1");
    f.Active("K9", "");
    f.Enter("cn", "4711", e::kLocomotive);
    ASSERT_TRUE(f.Manual());
    const int entered = f.Displayed();
    // A manual entry goes behind the last vehicle, unlike an Add with one vehicle on the track and
    // none chosen, which goes in front.
    ASSERT_EQ(f.IdsOn(track), (std::vector<std::string>{"UP  1", "CN  4711"}));
    EXPECT_EQ(f.OnTrack(track).back(), entered);
    const core::RailVehicleRecord record = f.Vehicles().GetRailCarData(entered);
    EXPECT_EQ(record.manual, 1);
    EXPECT_EQ(record.flags[core::kFlagFromTagRead], 1);
    EXPECT_EQ(record.tag.formatCode, 51);
    EXPECT_EQ(record.tag.equipmentGroup, 5);
    EXPECT_EQ(record.tag.fieldCount, 6);
    // Looked up by the same format code and group the record carries, so the kind has to agree
    // with the two values above.
    EXPECT_EQ(record.tag.kind, f.Device().Formats().FindTagFormat(51, 5));
    EXPECT_EQ(record.orientation, core::kNorthSouth);
    EXPECT_EQ(record.recordTime, platform::LocalStamp32(f.clock));
    EXPECT_EQ(f.Device().Inventory().GetActiveTracks().lastTrackUsed, 0);
    EXPECT_TRUE(f.Vehicles().LastVehicleId().Empty());
    const std::vector<std::string> log = f.TagLogLines();
    ASSERT_FALSE(log.empty());
    // After the format code 51 and the group 5 come the six fields of the tag: "CN  ", "4711" and
    // four blank ones.
    EXPECT_NE(log.back().find(",51,5,CN  , 4711, , , , \r"), std::string::npos) << log.back();
}

TEST(VehicleEntryDialogTest, AVehicleAlreadyOnATrackKeepsItsDataAndMovesToTheActiveTrack) {
    EntryFixture f;
    const int yard = f.AddTrack("K9");
    const int other = f.AddTrack("A1");
    const int old = f.AddCar("A1", "UP", "1234");
    f.AddCar("A1", "UP", "5");
    // Puts something of each kind on the old vehicle: a user field, comments and serial data. The
    // last two are reached by the vehicle's index through calls of their own, so after the move
    // they have to be found under the index of the new record.
    core::RailVehicleRecord record = f.Vehicles().GetRailCarData(old);
    core::SetText(record.fields[core::kFieldUser1], "LOADED");
    f.Vehicles().UpdateRailCarData(old, record);
    ASSERT_EQ(f.Vehicles().SetCarComments(old, "door sticks"), 1);
    core::SerialFileRecord serial{};
    serial.bytes[0] = 0x5A;
    f.Store().GetSerialRecords().UpdateSerialFileRecord(old, serial);
    f.AddCar("K9", "CN", "1");
    f.Active("K9", "");
    f.clock.AdvanceMs(2000);
    f.Enter("up", "1234");
    ASSERT_TRUE(f.Manual());

    EXPECT_EQ(f.IdsOn(other), std::vector<std::string>{"UP  5"}) << "the old record is gone";
    EXPECT_EQ(f.IdsOn(yard), (std::vector<std::string>{"CN  1", "UP  1234"}));
    const int entered = f.Displayed();
    const core::RailVehicleRecord now = f.Vehicles().GetRailCarData(entered);
    EXPECT_STREQ(now.fields[core::kFieldUser1], "LOADED");
    EXPECT_EQ(f.Vehicles().GetCarComments(entered), "door sticks");
    // The newest track comes first: K9 in front, A1 moved back by one.
    EXPECT_STREQ(now.history[0].track, "K9");
    EXPECT_STREQ(now.history[1].track, "A1") << "the history stays with the vehicle";
    EXPECT_EQ(f.Store().GetSerialRecords().GetSerialFileRecord(entered).bytes[0], 0x5A) << "so do its serial numbers";
    // Three before and three after: the entry added a record and the old one was freed.
    EXPECT_EQ(f.InUseCount(), 3);
}

TEST(VehicleEntryDialogTest, WithoutATrackOrAnEarlierRecordOnATrack) {
    EntryFixture f;
    // No active track is set either, so the entry has no track to go to.
    const int kept = f.AddCar("", "UP", "1234");  // on no track
    f.clock.AdvanceMs(2000);
    f.Enter("UP", "1234");
    ASSERT_TRUE(f.Manual());
    const int entered = f.Displayed();
    EXPECT_NE(entered, kept);
    EXPECT_EQ(f.Vehicles().GetRailCarData(kept).inUse, 1) << "a record on no track is not replaced";
    EXPECT_STREQ(f.Vehicles().GetRailCarData(entered).track, "") << "no active track: stored on none";
    EXPECT_EQ(f.InUseCount(), 2);
}

TEST(VehicleEntryDialogTest, TwoActiveTracksTakeTurns) {
    struct Case {
        const char* first;
        const char* second;
        int lastTrackUsed;
        const char* track;
    };
    // With both slots in use, the one not used last is next: last 0 gives slot 1, last 1 gives
    // slot 0, and -1 gives slot 0. No track "none" is stored, so that slot is passed over although
    // its turn has come. With the first slot free, A1 in slot 1 is taken again even though it
    // stands alone.
    const Case cases[] = {
        {"K9", "A1", 0, "A1"},   {"K9", "A1", 1, "K9"}, {"K9", "A1", -1, "K9"},
        {"K9", "none", 0, "K9"}, {"", "A1", 0, "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second + " last " + std::to_string(c.lastTrackUsed));
        EntryFixture f;
        f.AddTrack("K9");
        f.AddTrack("A1");
        f.Active(c.first, c.second, c.lastTrackUsed);
        f.Enter("UP", "1");
        ASSERT_TRUE(f.Manual());
        EXPECT_STREQ(f.Vehicles().GetRailCarData(f.Displayed()).track, c.track);
        // K9 is only ever named in slot 0 and A1 in slot 1, so the slot follows from the track's
        // name.
        EXPECT_EQ(f.Device().Inventory().GetActiveTracks().lastTrackUsed, std::string(c.track) == "K9" ? 0 : 1);
    }
}

TEST(VehicleEntryDialogTest, ATrackWithSpotsGivesTheNextSpot) {
    EntryFixture f;
    const int track = f.AddTrack("K9");
    core::TrackRecord record = f.Tracks().GetTrackData(track);
    record.useSpots = 1;
    f.Tracks().UpdateTrackData(track, record, core::Saving::Now);
    f.Active("K9", "");
    inventory::ActiveTracks active = f.Device().Inventory().GetActiveTracks();
    active.useSpots[0] = 1;
    active.nextSpot[0] = 7;
    f.Device().Inventory().SetActiveTracks(active);
    f.Enter("UP", "1");
    ASSERT_TRUE(f.Manual());
    EXPECT_EQ(f.Vehicles().GetRailCarData(f.Displayed()).spot, 7) << "the slot's next spot";
    EXPECT_EQ(f.Device().Inventory().GetActiveTracks().nextSpot[0], -1) << "used up";
}

}  // namespace
}  // namespace uitest
