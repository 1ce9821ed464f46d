#include <gtest/gtest.h>

#include "core/store/store.h"
#include "core/tables/serial_numbers.h"
#include "program/menu_commands.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/rail_vehicle_data_dialog.h"
#include "ui/dialogs/serial_number_dialogs.h"
#include "ui/dialogs/track_comments_dialog.h"
#include "ui/dialogs/track_view_dialog.h"
#include "ui/dialogs/vehicle_entry_dialog.h"

namespace uitest {
namespace {

namespace t = ui::track_view;
namespace menu = program::menu;

// "Track View" on one track: opened from the menu through the track selection, the queued steps, then
// "Return" twice (the view, then the selection).
struct TrackViewFixture : DialogFixture {
    // K9 is stored before A1, so a list sorted by name differs from one in the order of storing.
    TrackViewFixture() {
        yard = AddTrack("K9");
        other = AddTrack("A1");
    }
    // The steps must end with the view open, since the two closing Returns are queued after them.
    // Store the vehicles before the call: TrackLine() is worked out while queueing and has to
    // match the line the selection will show. A failed ASSERT_TRUE leaves only this helper, and
    // the test's own checks still run.
    void OpenAndRun(const std::function<void()>& steps) {
        Tap("Track", TrackLine());
        steps();
        Press("Return");
        Press("Return");
        ASSERT_TRUE(commands->Run(menu::kViewTrackInventory));
        // An answer left over means that a dialog the steps counted on never came up.
        EXPECT_EQ(shell.PendingAnswers(), 0u) << "every queued answer was taken";
    }
    // Pads the count to three digits: two vehicles give "K9 - " + "00" + "2", or "K9 - 002". The
    // count must stay below 1000, as the width of the padding is unsigned.
    std::string TrackLine() {
        return "K9 - " + std::string(3 - std::to_string(OnTrack(yard).size()).size(), '0') +
               std::to_string(OnTrack(yard).size());
    }
    // An "Add Railcar" entry that passes the checks.
    void Entry(const std::string& initial, const std::string& number) {
        // The fills come before the OK because they belong to the showing that this OK answers.
        // The type is left as the dialog offers it.
        shell.QueueFill(ui::entry_dialog::kInitial, initial);
        shell.QueueFill(ui::entry_dialog::kNumber, number);
        shell.QueueAnswer("OK");
    }
    // Index 0 is the view as it opened. It is recorded again when a step returns to it, so index 1
    // is the state after the first such step.
    std::vector<platform::DialogRequest> Views() { return Shown(ui::kTrackViewDialogName); }
    int yard = -1;
    int other = -1;
};

TEST(TrackSelectTest, ListsTracksByNameWithCountsAndPhantomLastAndStaysOpen) {
    TrackViewFixture f;
    f.AddCar("K9", "UP", "1");
    f.AddCar("K9", "UP", "2");
    // Selection, view of A1, selection, view of K9, selection: five showings, which take the two
    // taps and three Returns queued here.
    f.Tap("Track", "A1 - 000");
    f.Press("Return");  // the view of A1
    f.Tap("Track", "K9 - 002");
    f.Press("Return");  // the view of K9
    f.Press("Return");  // the selection
    ASSERT_TRUE(f.commands->Run(menu::kViewTrackInventory));

    const auto selections = f.Shown(ui::kTrackSelectDialogName);
    ASSERT_EQ(selections.size(), 3u) << "the selection stays open after each view";
    // A1 comes ahead of K9 although it was stored later.
    EXPECT_EQ(DialogFixture::Choices(selections[0], "Track"),
              (std::vector<std::string>{"A1 - 000", "K9 - 002", "Phantom - 000"}));
    const auto views = f.Views();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(DialogFixture::Value(views[0], t::kTrack), "Track: A1 - 000");
    EXPECT_EQ(DialogFixture::Value(views[1], t::kTrack), "Track: K9 - 002");
    EXPECT_EQ(DialogFixture::Value(views[1], t::kOrientation), "West - East");
    // A line is the initial filled to four characters followed by the number, so "UP" and "1" are
    // shown with two blanks between them.
    EXPECT_EQ(DialogFixture::Choices(views[1], t::kVehicles), (std::vector<std::string>{"UP  1", "UP  2"}));
}

TEST(TrackSelectTest, WithYardsThePhantomTrackIsNotListed) {
    // YardFixture uses these options too; with the default options the test above does get a
    // phantom line.
    DialogFixture f(DialogFixture::Options(1, 1));
    f.AddTrack("K9");
    f.Press("Return");
    ASSERT_TRUE(f.commands->Run(menu::kViewTrackInventory));
    const auto selections = f.Shown(ui::kTrackSelectDialogName);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(DialogFixture::Choices(selections[0], "Track"), (std::vector<std::string>{"K9 - 000"}));
}

TEST(TrackViewTest, AddInsertsWhereTheCaseSays) {
    struct Case {
        const char* name;
        int carsBefore;  // on the track before the Add
        int selected;    // the line chosen, -1 none
        bool refused;    // the position message instead of the entry dialog
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"empty track: the only vehicle", 0, -1, false, {"NEW 9"}},
        {"one vehicle, none chosen: before it", 1, -1, false, {"NEW 9", "UP  1"}},
        {"two vehicles, none chosen: refused", 2, -1, true, {"UP  1", "UP  2"}},
        {"before the chosen one", 2, 1, false, {"UP  1", "NEW 9", "UP  2"}},
        {"before the first", 2, 0, false, {"NEW 9", "UP  1", "UP  2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackViewFixture f;
        std::vector<std::string> lines;
        for (int i = 0; i < c.carsBefore; ++i) {
            // Numbers start at 1, so lines[0] is "UP  1" and Case::selected indexes the same list
            // the view shows.
            f.AddCar("K9", "UP", std::to_string(i + 1));
            lines.push_back("UP  " + std::to_string(i + 1));
        }
        f.OpenAndRun([&] {
            if (c.selected >= 0) f.shell.QueueFill(t::kVehicles, lines[c.selected]);
            f.Press(t::kAdd);
            if (c.refused) {
                f.Press("OK");
            } else {
                // Typed in small letters, the initial is stored in capitals and filled to four
                // characters, which gives the "NEW 9" of the table.
                f.Entry("new", "9");
            }
        });
        EXPECT_EQ(f.IdsOn(f.yard), c.after);
        if (c.refused) {
            ASSERT_EQ(f.BoxTexts(), std::vector<std::string>{"You must select a position to insert the rail vehicle."});
            EXPECT_EQ(f.shell.Boxes()[0].caption, "Add Rail Vehicle");
            EXPECT_EQ(f.shell.Boxes()[0].icon, platform::BoxIcon::Error);
            EXPECT_TRUE(f.Shown(ui::kVehicleEntryDialogName).empty());
            continue;
        }
        const auto views = f.Views();
        ASSERT_EQ(views.size(), 2u) << "the view shows the added vehicle in place";
        EXPECT_EQ(DialogFixture::Choices(views[1], t::kVehicles), c.after);
        // TrackLine() is read again after the run, so its count now includes the added vehicle.
        EXPECT_EQ(DialogFixture::Value(views[1], t::kTrack), "Track: " + f.TrackLine());
        const int added = f.State().selectedVehicle;
        const core::RailVehicleRecord record = f.Vehicles().GetRailCarData(added);
        EXPECT_STREQ(record.track, "K9");
        EXPECT_EQ(record.orientation, core::kWestEast);
        EXPECT_EQ(record.manual, 1);
        EXPECT_EQ(record.history[0].used, 1) << "its track history starts with the track";
        EXPECT_STREQ(record.history[0].track, "K9");
    }
}

TEST(TrackViewTest, AddedVehicleIsOnDiskAtOnce) {
    TrackViewFixture f;
    f.AddCar("K9", "UP", "1");
    f.OpenAndRun([&] {
        f.Press(t::kAdd);
        f.Entry("AB", "77");
    });
    const auto restarted = f.RestartFromDisk();
    const core::Store& store = restarted->device->Store();
    const int track = store.GetTracks().FindTrackIndex("K9");
    ASSERT_NE(track, -1);
    const int first = store.GetTracks().GetTrackStatus(track).firstVehicle;
    ASSERT_NE(first, -1);
    EXPECT_STREQ(store.GetVehicles().GetRailCarData(first).tag.fieldText[0], "AB  ");
    EXPECT_STREQ(store.GetVehicles().GetRailCarData(first).tag.fieldText[1], "77");
    EXPECT_EQ(store.GetSettings().Memorized().GetInitialMemorized(0), "AB  ")
        << "the initial is memorized, first by name";
}

// The first part covers one vehicle: refused without a choice, kept after No, deleted after Yes.
// The second covers the whole track and uses a fixture of its own, so its boxes are counted from
// zero.
TEST(TrackViewTest, DeleteAndDeleteAllAskFirst) {
    TrackViewFixture f;
    const int a = f.AddCar("K9", "UP", "1");
    f.AddCar("K9", "UP", "2");
    f.AddCar("K9", "UP", "3");
    f.Vehicles().SetCarComments(a, "dented");
    f.OpenAndRun([&] {
        f.Press(t::kDelete);  // nothing chosen
        f.Press("OK");
        f.Choose(t::kVehicles, "UP  2", t::kDelete);
        f.Press("No");
        f.Choose(t::kVehicles, "UP  1", t::kDelete);
        f.Press("Yes");
    });
    EXPECT_EQ(f.IdsOn(f.yard), (std::vector<std::string>{"UP  2", "UP  3"}));
    EXPECT_EQ(f.Vehicles().GetRailCarData(a).inUse, 0);
    EXPECT_EQ(f.Vehicles().AreCarComments(a), 0) << "its comments went with it";
    ASSERT_EQ(f.BoxTexts(), (std::vector<std::string>{"You must select a rail vehicle.",
                                                      "Are you sure you want to delete this railcar?",
                                                      "Are you sure you want to delete this railcar?"}));
    EXPECT_EQ(f.shell.Boxes()[0].caption, "Delete Rail Vehicle");
    EXPECT_EQ(f.shell.Boxes()[1].caption, "Track View Delete");
    EXPECT_EQ(f.shell.Boxes()[1].icon, platform::BoxIcon::Question);

    TrackViewFixture g;
    g.AddCar("K9", "UP", "1");
    g.AddCar("K9", "UP", "2");
    g.AddCar("A1", "CN", "5");
    g.OpenAndRun([&] {
        g.Press(t::kDeleteAll);
        g.Press("No");
        g.Press(t::kDeleteAll);
        g.Press("Yes");
    });
    EXPECT_TRUE(g.OnTrack(g.yard).empty());
    // Three vehicles were stored and the two of K9 deleted, so one record is left in use.
    EXPECT_EQ(g.InUseCount(), 1) << "the other track keeps its vehicle";
    EXPECT_EQ(g.BoxTexts()[0], "Are you sure you want to delete all the railcars from the track?");
}

TEST(TrackViewTest, ARailcarAddedAfterADeleteHasNoneOfTheDeletedOnesSerialNumbers) {
    TrackViewFixture f;
    const int deleted = f.AddCar("K9", "UP", "1");
    core::SerialNumberRecord serials = core::SerialNumberTable::EmptyRecord();
    core::SerialNumberTable::SetSlot(serials, 0, "SN OF UP 1", core::kSerialSlotScanned, 55);
    f.Device().Store().GetSerialNumbers().UpdateSerialNumberData(deleted, serials);
    f.OpenAndRun([&] {
        f.Choose(t::kVehicles, "UP  1", t::kDelete);
        f.Press("Yes");
        f.Press(t::kAdd);
        f.Entry("AB", "77");
    });
    const int added = f.State().selectedVehicle;
    ASSERT_EQ(added, deleted) << "the new vehicle takes the freed record";
    EXPECT_EQ(f.IdsOn(f.yard), std::vector<std::string>{"AB  77"});
    EXPECT_EQ(f.Device().Store().GetSerialNumbers().AreThereSerialNumbers(added), 0);
    EXPECT_FALSE(f.Device().Store().GetSerialNumbers().AnySerialNumbers()) << "no report gets a serial column";
}

// The order goes from 1 2 3 to 1 3 2 and then 3 1 2 as "UP  3" moves up twice; the refused steps
// change nothing.
TEST(TrackViewTest, AdvanceSwapsWithThePreviousAndKeepsTheSelection) {
    TrackViewFixture f;
    f.AddCar("K9", "UP", "1");
    f.AddCar("K9", "UP", "2");
    f.AddCar("K9", "UP", "3");
    f.OpenAndRun([&] {
        f.Choose(t::kVehicles, "UP  1", t::kAdvance);  // the first
        f.Press("OK");
        f.Choose(t::kVehicles, "UP  3", t::kAdvance);
        f.Choose(t::kVehicles, "UP  3", t::kAdvance);
        // The earlier choice would still stand here, as the selection follows the vehicle, so it
        // is emptied on purpose.
        f.Choose(t::kVehicles, "", t::kAdvance);  // nothing chosen
        f.Press("OK");
    });
    EXPECT_EQ(f.IdsOn(f.yard), (std::vector<std::string>{"UP  3", "UP  1", "UP  2"}))
        << "the track's first and last follow";
    ASSERT_EQ(f.BoxTexts(),
              (std::vector<std::string>{"Cannot advance the first vehicle.", "You must select a rail vehicle."}));
    EXPECT_EQ(f.shell.Boxes()[0].caption, "Advance Rail vehicle");
    const auto views = f.Views();
    // The opening plus one showing for each of the four Advance presses, two of them refused.
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(DialogFixture::Value(views[1], t::kVehicles), "UP  1") << "a refused advance keeps the choice";
    EXPECT_EQ(DialogFixture::Value(views[2], t::kVehicles), "UP  3") << "the selection follows the vehicle";
    EXPECT_EQ(DialogFixture::Choices(views[2], t::kVehicles), (std::vector<std::string>{"UP  1", "UP  3", "UP  2"}));
}

TEST(TrackViewTest, ReverseListExchangesEveryLinkAndTheEnds) {
    TrackViewFixture f;
    for (int i = 1; i <= 4; ++i) f.AddCar("K9", "UP", std::to_string(i));
    f.OpenAndRun([&] { f.Press(t::kReverse); });
    EXPECT_EQ(f.IdsOn(f.yard), (std::vector<std::string>{"UP  4", "UP  3", "UP  2", "UP  1"}));
    const auto views = f.Views();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(DialogFixture::Choices(views[1], t::kVehicles),
              (std::vector<std::string>{"UP  4", "UP  3", "UP  2", "UP  1"}));
}

TEST(TrackViewTest, ViewShowsTheVehicleDataAndItsMenuOpensTheFieldDialogs) {
    TrackViewFixture f;
    f.AddCar("K9", "UP", "1");
    f.OpenAndRun([&] {
        f.Press(t::kView);  // nothing chosen
        f.Press("OK");
        f.Choose(t::kVehicles, "UP  1", t::kView);
        f.Press(ui::vehicle_data::kMenu);
        f.Press(ui::vehicle_data::kUserFields);
        f.shell.QueueFill("User 1", "LOADED");
        f.Press("OK");
        // The menu's dialog returns to the vehicle data and not to the track view, so the vehicle
        // data needs a Return of its own.
        f.Press(ui::vehicle_data::kReturn);
    });
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{"You must select a rail vehicle."});
    EXPECT_EQ(f.shell.Boxes()[0].caption, "Add Rail vehicle");
    const auto data = f.Shown(ui::kRailVehicleDataDialogName);
    ASSERT_EQ(data.size(), 2u) << "shown again after the menu's dialog";
    // Here one more blank parts the filled initial "UP  " from the number, so there are three
    // between "UP" and "1", against two in the track's list.
    EXPECT_EQ(DialogFixture::Value(data[0], ui::vehicle_data::kCarNumber), "UP   1 - Railcar (19)");
    // rfind() from position 0 can match only at the start, so this is a prefix test; the text
    // after the last colon is left open.
    EXPECT_EQ(DialogFixture::Value(data[0], ui::vehicle_data::kRecordTime).rfind("Tag Read: 03/21/25 09:05:", 0), 0u);
    EXPECT_STREQ(f.Vehicles().GetRailCarData(f.OnTrack(f.yard).front()).fields[core::kFieldUser1], "LOADED");
}

TEST(TrackViewTest, TheVehicleDataMenuOpensTheViewedVehiclesSerialNumbers) {
    TrackViewFixture f;
    f.AddCar("K9", "UP", "1");
    const int shown = f.AddCar("K9", "UP", "2");
    f.Vehicles().Displayed().SetDisplayedVehicle(f.Vehicles().GetRailCarData(shown), false);
    f.OpenAndRun([&] {
        f.Choose(t::kVehicles, "UP  1", t::kView);
        f.Press(ui::vehicle_data::kMenu);
        f.Press(ui::vehicle_data::kSerialNumbers);
        f.Press(ui::serial_dialogs::kAdd);
        f.shell.QueueFill(ui::serial_dialogs::kSerialNumber, "SN 77");
        f.Press(ui::serial_dialogs::kOk);
        f.Press(ui::serial_dialogs::kFinish);
        f.Press(ui::vehicle_data::kReturn);
    });
    const auto edits = f.Shown(ui::kSerialEditDialogName);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].title, "Serial Number Edit - UP  1");
    const int viewed = f.OnTrack(f.yard).front();
    EXPECT_EQ(f.Device().Store().GetSerialNumbers().FindDuplicateSerialNumberData(viewed, "SN 77"), 0);
    EXPECT_EQ(f.Device().Store().GetSerialNumbers().AreThereSerialNumbers(shown), 0);
}

TEST(TrackViewTest, CommentsAreTheTracksEmailText) {
    TrackViewFixture f;
    f.OpenAndRun([&] {
        f.Press(t::kComments);
        f.shell.QueueFill(ui::track_comments::kText, "Inspect the east end");
        f.Press("OK");
    });
    const auto comments = f.Shown(ui::kTrackCommentsDialogName);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].title, "T94 Comments & Email Text - K9");
    EXPECT_EQ(DialogFixture::Control(comments[0], ui::track_comments::kText)->maxLength, 100);
    EXPECT_STREQ(f.Tracks().GetTrackData(f.yard).emailText, "Inspect the east end");
}

TEST(TrackViewTest, SendOpensTheSendDialogOnTheTrack) {
    TrackViewFixture f;
    f.AddCar("K9", "UP", "1");
    f.OpenAndRun([&] {
        f.Press(t::kSend);
        f.Press("Cancel");
    });
    const auto sends = f.Shown("Send Track Inventory");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(DialogFixture::Value(sends[0], "Track"), "K9");
    // The chosen track stays in the program state after Cancel.
    EXPECT_EQ(f.State().sendTrack, f.yard);
}

TEST(TrackViewTest, SendThatKeepsTheVehiclesAsksWhetherToDeleteThem) {
    // With a way of sending refused (no e-mail address is set up), the send keeps the track's vehicles even
    // though it deletes after sending: the view then asks.
    TrackViewFixture f;
    core::TrackRecord track = f.Tracks().GetTrackData(f.yard);
    track.deleteAfterSending = 1;
    track.sendEmail = 1;
    f.Tracks().UpdateTrackData(f.yard, track, core::Saving::Now);
    f.AddCar("K9", "UP", "1");
    f.AddCar("K9", "UP", "2");
    f.OpenAndRun([&] {
        f.Press(t::kSend);
        f.Press("Send");
        f.Press("OK");  // the e-mail refusal
        f.Press("Yes");
    });
    EXPECT_EQ(f.BoxTexts().back(), "Are you sure you want to delete all these railcars from the track?");
    EXPECT_TRUE(f.OnTrack(f.yard).empty());
}

TEST(TrackViewTest, ListShowsDuplicateIdsApartAndActsOnTheOneChosen) {
    TrackViewFixture f;
    f.AddCar("K9", "UP", "1");
    // The same initial and number as the car before; the list adds " (2)" to the second, without
    // which the two lines could not be told apart.
    const int second = f.AddCar("K9", "UP", "1");
    f.OpenAndRun([&] {
        f.Choose(t::kVehicles, "UP  1 (2)", t::kDelete);
        f.Press("Yes");
    });
    EXPECT_EQ(DialogFixture::Choices(f.Views()[0], t::kVehicles), (std::vector<std::string>{"UP  1", "UP  1 (2)"}));
    EXPECT_EQ(f.Vehicles().GetRailCarData(second).inUse, 0) << "the second line is the second vehicle";
    EXPECT_EQ(f.OnTrack(f.yard).size(), 1u);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Yards "SOUTH" (slot 0) and "NORTH" (slot 1), each with one track, "SOUTH" current, and a yard in the last
// slot, which the yard selection never offers.
struct YardFixture : DialogFixture {
    YardFixture() : DialogFixture(Options(1, 1)) {
        core::YardRecord yard{};
        yard.inUse = 1;
        core::SetText(yard.name, "SOUTH");
        south = Tracks().AddYardData(yard);
        core::SetText(yard.name, "NORTH");
        north = Tracks().AddYardData(yard);
        core::SetText(yard.name, "LAST");
        Tracks().UpdateYardData(core::kYardCount - 1, yard, core::Saving::Now);
        EXPECT_EQ(Tracks().SelectYard(north), 0);
        AddTrack("N1");
        EXPECT_EQ(Tracks().SelectYard(south), 0);
        AddTrack("S1");
    }
    std::string CurrentYard() { return std::string(core::TextOf(Settings().GetSetupRecord().CurrentYard)); }
    int south = -1;
    int north = -1;
};

TEST(YardSelectTest, ATappedYardBecomesCurrentBeforeTheCommandGoesOn) {
    YardFixture f;
    // A tap is enough: no button confirms the yard before the track selection comes up.
    f.Tap("Yard", "NORTH");
    f.Press("Return");  // the track selection of the command, now of NORTH
    ASSERT_TRUE(f.commands->Run(menu::kViewTrackInventory));
    const auto yards = f.Shown(ui::kYardSelectDialogName);
    ASSERT_EQ(yards.size(), 1u);
    EXPECT_EQ(DialogFixture::Choices(yards[0], "Yard"), (std::vector<std::string>{"NORTH", "SOUTH"}))
        << "by name, without the last slot";
    EXPECT_EQ(DialogFixture::Value(yards[0], "Yard"), "SOUTH") << "the current yard chosen";
    EXPECT_EQ(f.CurrentYard(), "NORTH");
    const auto tracks = f.Shown(ui::kTrackSelectDialogName);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(DialogFixture::Choices(tracks[0], "Track"), (std::vector<std::string>{"N1 - 000"}));
}

TEST(YardSelectTest, NextAndReturnKeepTheYardAndTheCommandGoesOn) {
    for (const char* button : {"Next", "Return"}) {
        SCOPED_TRACE(button);
        YardFixture f;
        // This press answers the yard selection; the Return after it closes the track selection.
        f.Press(button);
        f.Press("Return");
        ASSERT_TRUE(f.commands->Run(menu::kViewTrackInventory));
        EXPECT_EQ(f.CurrentYard(), "SOUTH");
        const auto tracks = f.Shown(ui::kTrackSelectDialogName);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(DialogFixture::Choices(tracks[0], "Track"), (std::vector<std::string>{"S1 - 000"}));
    }
}

TEST(YardSelectTest, WithoutYardsNothingIsShown) {
    // The default options have no yards, so the one Return goes to the track selection.
    DialogFixture f;
    f.Press("Return");
    ASSERT_TRUE(f.commands->Run(menu::kViewTrackInventory));
    EXPECT_EQ(f.DialogNames(), std::vector<std::string>{ui::kTrackSelectDialogName});
}

}  // namespace
}  // namespace uitest
