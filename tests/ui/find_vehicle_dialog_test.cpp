/*
 * Runs the find command on stored vehicles and checks the id list and the history window it opens.
 * The taps and button presses are queued first, then one Run goes through all the dialogs, and the
 * requests recorded by the shell are examined afterwards. Histories are planted directly in the
 * vehicle table, so the expected rows depend on fixed times and not on the test clock.
 */
#include <gtest/gtest.h>

#include "program/menu_commands.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/find_vehicle_dialog.h"

namespace uitest {
namespace {

namespace f = ui::find_dialog;
namespace menu = program::menu;

// Replaces a vehicle's whole history with the entries given, which are to be listed newest first
// and must fit the record's history slots. The rest of the record stays as it is in the table.
void SetHistory(DialogFixture& t, int vehicle,
                const std::vector<std::pair<const char*, platform::LocalTime>>& entries) {
    core::RailVehicleRecord record = t.Vehicles().GetRailCarData(vehicle);
    for (auto& entry : record.history) entry = core::TrackHistoryEntry{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        record.history[i].used = 1;
        core::SetText(record.history[i].track, entries[i].first);
        record.history[i].time = static_cast<std::uint32_t>(platform::SecondsSince1970(entries[i].second));
    }
    // Written into the table as it is, as a load would: an update would add an entry of its own.
    t.Vehicles().MutableRailCarTable()[static_cast<std::size_t>(vehicle)] = record;
}

TEST(FindVehicleDialogTest, ListsEachIdOnceAndShowsTheNewestRecordOnATrack) {
    DialogFixture t;
    t.AddTrack("K9");
    t.AddTrack("A1");
    // UP 1 is stored three times, a second apart: on K9, on A1, then on no track. The A1 record
    // must win, being newer than K9's, while the newest of all is passed over for having no track.
    t.AddCar("K9", "UP", "1");
    const int newestOnTrack = t.AddCar("A1", "UP", "1");
    t.AddCar("", "UP", "1");  // newer, but on no track
    t.AddCar("K9", "CN", "22");
    SetHistory(t, newestOnTrack, {{"A1", {2025, 3, 21, 8, 30, 0}}, {"K9", {2025, 3, 20, 17, 5, 0}}});
    t.clock.AdvanceMs(2000);
    // The initial is padded to four characters before the number, so "UP" and "1" make "UP  1".
    t.Tap(f::kVehicles, "UP  1");
    t.Press("Return");  // the history
    t.Press("Return");  // the list
    ASSERT_TRUE(t.commands->Run(menu::kFindRailVehicle));

    const auto lists = t.Shown(ui::kFindVehicleDialogName);
    ASSERT_EQ(lists.size(), 2u) << "the list stays open after the history";
    // CN 22 comes first although it was stored last.
    EXPECT_EQ(DialogFixture::Choices(lists[0], f::kVehicles), (std::vector<std::string>{"CN  22", "UP  1"}));
    EXPECT_EQ(t.State().historyVehicle, newestOnTrack);
    const auto history = t.Shown(ui::kVehicleHistoryDialogName);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].title, "Rail Vehicle History - UP  1");
    EXPECT_EQ(DialogFixture::Value(history[0], f::kVehicle), "UP  1");
    const platform::DialogControl* table = DialogFixture::Control(history[0], f::kHistory);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns, (std::vector<std::string>{"Track", "Pos", "Date/Time Read"}));
    EXPECT_EQ(table->columnWidths, (std::vector<int>{80, 35, 115}));
    // Tabs part the cells of a row. 001 is the place on A1, where this car stands alone.
    EXPECT_EQ(table->choices, (std::vector<std::string>{"A1\t001\t03/21/25 08:30", "K9\t\t03/20/25 17:05"}))
        << "newest first; the position only in the first row";
}

TEST(FindVehicleDialogTest, AVehicleOnNoTrackShowsItsNewestRecordWithoutAPosition) {
    DialogFixture t;
    const int only = t.AddCar("", "UP", "7");
    SetHistory(t, only, {{"K9", {2025, 3, 19, 6, 0, 0}}});
    t.Tap(f::kVehicles, "UP  7");
    ASSERT_TRUE(t.commands->Run(menu::kFindRailVehicle));
    EXPECT_EQ(t.State().historyVehicle, only);
    const auto history = t.Shown(ui::kVehicleHistoryDialogName);
    ASSERT_EQ(history.size(), 1u);
    // The K9 entry is past history; the record itself is on no track, so the position cell stays
    // empty.
    EXPECT_EQ(DialogFixture::Choices(history[0], f::kHistory), std::vector<std::string>{"K9\t\t03/19/25 06:00"});
}

TEST(FindVehicleDialogTest, NoMatchOpensNoHistory) {
    DialogFixture t;
    t.AddCar("", "UP", "7");
    t.Tap(f::kVehicles, "XX  1");  // not in the list
    ASSERT_TRUE(t.commands->Run(menu::kFindRailVehicle));
    EXPECT_TRUE(t.Shown(ui::kVehicleHistoryDialogName).empty());

    DialogFixture empty;
    ASSERT_TRUE(empty.commands->Run(menu::kFindRailVehicle));
    const auto lists = empty.Shown(ui::kFindVehicleDialogName);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(DialogFixture::Choices(lists[0], f::kVehicles).empty());
}

TEST(FindVehicleDialogTest, WithYardsTheFirstRowNamesTheYard) {
    DialogFixture t(DialogFixture::Options(1, 1));
    t.AddTrack("K9");
    const int car = t.AddCar("K9", "UP", "1");
    core::RailVehicleRecord record = t.Vehicles().GetRailCarData(car);
    core::SetText(record.yard, "NORTH");
    // Stored before SetHistory, which reads the record from the table again and changes just the
    // history, so the yard is kept. Storing this copy afterwards would wipe the new history.
    t.Vehicles().MutableRailCarTable()[static_cast<std::size_t>(car)] = record;
    SetHistory(t, car, {{"K9", {2025, 3, 21, 8, 30, 0}}, {"B2", {2025, 3, 20, 8, 30, 0}}});
    t.clock.AdvanceMs(2000);
    t.Tap(f::kVehicles, "UP  1");
    ASSERT_TRUE(t.commands->Run(menu::kFindRailVehicle));
    const auto history = t.Shown(ui::kVehicleHistoryDialogName);
    ASSERT_EQ(history.size(), 1u);
    const platform::DialogControl* table = DialogFixture::Control(history[0], f::kHistory);
    EXPECT_EQ(table->columns[0], "Yard/Track");
    // The yard comes from the vehicle record, so it stands before K9 in the first row and the
    // older B2 row goes without.
    EXPECT_EQ(table->choices, (std::vector<std::string>{"NORTH/K9\t001\t03/21/25 08:30", "B2\t\t03/20/25 08:30"}));
}

}  // namespace
}  // namespace uitest
