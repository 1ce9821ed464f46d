#include <gtest/gtest.h>

#include "core/store/store.h"
#include "program/menu_commands.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/move_dialogs.h"
#include "ui/dialogs/track_select_dialog.h"
#include "ui/dialogs/track_view_dialog.h"

namespace uitest {
namespace {

namespace t = ui::track_view;
namespace m = ui::move_dialog;

// Two tracks: "SRC" with four cars and "DST" with two.
struct MoveFixture : DialogFixture {
    // Cars are added in track order, so SRC starts as 1, 2, 3, 4 and DST as 8, 9. The expected
    // orders in the tests all start from this.
    MoveFixture() {
        source = AddTrack("SRC");
        destination = AddTrack("DST", core::kNorthSouth);
        for (const char* n : {"1", "2", "3", "4"}) AddCar("SRC", "UP", n);
        for (const char* n : {"8", "9"}) AddCar("DST", "CN", n);
    }
    // The menu command: the source chosen, the steps, then "Return" from the source dialog.
    void Run(const std::function<void()>& steps) {
        // Nothing is shown yet: this and the steps only queue answers, in the order the dialogs
        // will ask for them. The command takes them when it runs below.
        Tap("Track", "SRC - 004");
        steps();
        Press("Return");
        ASSERT_TRUE(commands->Run(program::menu::kMoveTrackInventory));
        // An answer left over means that an expected dialog or box never came up, so every test
        // that uses Run also checks the number of prompts.
        EXPECT_EQ(shell.PendingAnswers(), 0u) << "every queued answer was taken";
    }
    // "Move Selected" of those lines to the destination line, then the steps in "Move Rail Vehicle To", then
    // its "Return".
    void MoveSelected(const std::string& lines, const std::string& to, const std::function<void()>& steps) {
        // Several vehicles are given as lines separated by a newline, such as "UP  1\nUP  3", and
        // each has to match the text of the list, including both spaces.
        Choose(t::kVehicles, lines, m::kMoveSelected);
        Tap("Track", to);
        steps();
        Press("Return");
    }
    int source = -1;
    int destination = -1;
};

TEST(MoveDialogsTest, EachPlacementOrdersTheMovedVehiclesAsChosen) {
    struct Case {
        const char* button;
        std::vector<std::string> destination;
    };
    // The moved vehicles keep their own order, 1 before 3, in both cases. Only the place of the
    // pair changes: before or after the cars 8 and 9.
    const Case cases[] = {
        {m::kAddToTop, {"UP  1", "UP  3", "CN  8", "CN  9"}},
        {m::kAddToBottom, {"CN  8", "CN  9", "UP  1", "UP  3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MoveFixture f;
        f.Run([&] { f.MoveSelected("UP  1\nUP  3", "DST - 002", [&] { f.Press(c.button); }); });
        EXPECT_EQ(f.IdsOn(f.destination), c.destination);
        EXPECT_EQ(f.IdsOn(f.source), (std::vector<std::string>{"UP  2", "UP  4"}));
        const core::RailVehicleRecord moved = f.Vehicles().GetRailCarData(f.OnTrack(f.destination).front());
        EXPECT_EQ(f.Shown(ui::kMoveToDialogName).size(), 2u) << "shown again after the move";
        EXPECT_EQ(DialogFixture::Choices(f.Shown(ui::kMoveToDialogName)[1], t::kVehicles), c.destination);
        EXPECT_EQ(f.Shown(ui::kMoveToDialogName)[0].title, "Move Rail Vehicle To DST");
        // The source had four vehicles and two left, so its second showing says 002.
        EXPECT_EQ(DialogFixture::Value(f.Shown(ui::kMoveFromDialogName)[1], t::kTrack), "SRC - 002")
            << "the source's count is refreshed after the move";
        // Finds the first moved vehicle: position 0 when placed on top, or position 2 behind the
        // two cars already there. Wrapping one side in std::string makes this compare the text and
        // not the pointers.
        const int vehicle = f.OnTrack(f.destination)[c.button == std::string(m::kAddToTop) ? 0 : 2];
        EXPECT_STREQ(f.Vehicles().GetRailCarData(vehicle).history[0].track, "DST") << "the move is in its history";
        (void)moved;
    }
}

TEST(MoveDialogsTest, DestinationChoiceLeavesTheSourceOut) {
    MoveFixture f;
    f.Run([&] {
        f.Choose(t::kVehicles, "UP  1", m::kMoveSelected);
        // This "Return" leaves the track choice only; the one that Run adds then closes the source
        // dialog.
        f.Press("Return");  // no destination: nothing moves
    });
    const auto choices = f.Shown(ui::kDestinationSelectDialogName);
    ASSERT_EQ(choices.size(), 1u);
    // The Phantom track is offered although the fixture never adds it, and SRC is missing because
    // it is the source.
    EXPECT_EQ(DialogFixture::Choices(choices[0], "Track"), (std::vector<std::string>{"DST - 002", "Phantom - 000"}));
    EXPECT_EQ(choices[0].title, "Track Select");
    EXPECT_TRUE(f.Shown(ui::kMoveToDialogName).empty());
    EXPECT_EQ(f.OnTrack(f.source).size(), 4u);
    EXPECT_EQ(f.State().moveDestination, -1);
}

TEST(MoveDialogsTest, MoveAllFillsAnEmptyTrack) {
    MoveFixture f;
    // The track has to exist before Run, since its line "EMPTY - 000" is picked from the
    // destination list.
    const int empty = f.AddTrack("EMPTY");
    f.Run([&] {
        // Moving all needs no chosen lines, so the button is pressed without a selection.
        f.Press(m::kMoveAll);
        f.Tap("Track", "EMPTY - 000");
        f.Press(m::kAddToBottom);
        f.Press("Return");
    });
    EXPECT_EQ(f.IdsOn(empty), (std::vector<std::string>{"UP  1", "UP  2", "UP  3", "UP  4"}))
        << "the moved vehicles are all of the track: its first and last";
    EXPECT_TRUE(f.OnTrack(f.source).empty());
    EXPECT_EQ(f.State().moveDestination, empty);
}

TEST(MoveDialogsTest, ReplaceCarsAsksWhereTheTracksOwnVehiclesGo) {
    struct Case {
        const char* name;
        const char* answer;  // to the Phantom question; null: none asked
        const char* to;      // the destination line
        std::vector<std::string> phantom;
    };
    // The question comes only when the destination already holds vehicles. "Yes" sends them to the
    // Phantom track, "No" leaves them on no track, and an empty destination raises no box.
    const Case cases[] = {
        {"to the Phantom track", "Yes", "DST - 002", {"CN  8", "CN  9"}},
        {"only taken off", "No", "DST - 002", {}},
        {"replacing on an empty track asks nothing", nullptr, "EMPTY - 000", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveFixture f;
        const int empty = f.AddTrack("EMPTY");
        f.Run([&] {
            f.MoveSelected("UP  2", c.to, [&] {
                f.Press(m::kReplaceCars);
                // Queued only where the question is expected; otherwise the answer would be left
                // for a later prompt or trip the check in Run.
                if (c.answer) f.Press(c.answer);
            });
        });
        // rfind with position 0 can match only at the start, so this tests whether the line begins
        // with "DST".
        const int target = std::string(c.to).rfind("DST", 0) == 0 ? f.destination : empty;
        EXPECT_EQ(f.IdsOn(target), std::vector<std::string>{"UP  2"});
        EXPECT_EQ(f.IdsOn(core::kPhantomTrack), c.phantom);
        if (c.answer) {
            ASSERT_EQ(f.BoxTexts(), std::vector<std::string>{
                                        "Do you want to move the rail vehicles already on the track to the \"Phantom\" "
                                        "track?"});
            EXPECT_EQ(f.shell.Boxes()[0].caption, "Move Rail Vehicle");
        } else {
            EXPECT_TRUE(f.BoxTexts().empty());
        }
        // Four cars from SRC and two from DST make 6. This holds after "No" as well, when cars 8
        // and 9 are on no track but their records stay in use.
        EXPECT_EQ(f.InUseCount(), 6) << "no record is lost";
    }
}

TEST(MoveDialogsTest, ReplaceCarsOnThePhantomTrackOnlyTakesItsVehiclesOff) {
    MoveFixture f;
    const int old = f.AddCar("Phantom", "OLD", "5");
    // The destination is itself the Phantom track, so there is nowhere else to offer for the old
    // vehicle and no answer is queued for a question.
    f.Run([&] { f.MoveSelected("UP  1", "Phantom - 001", [&] { f.Press(m::kReplaceCars); }); });
    EXPECT_TRUE(f.BoxTexts().empty()) << "nothing is asked";
    EXPECT_EQ(f.IdsOn(core::kPhantomTrack), std::vector<std::string>{"UP  1"});
    EXPECT_EQ(f.Vehicles().GetRailCarData(old).inUse, 1);
    EXPECT_STREQ(f.Vehicles().GetRailCarData(old).track, "") << "the record stays, on no track";
}

TEST(MoveDialogsTest, AfterOneMoveTheThreeMovesAreDisabledUntilOpenedAgain) {
    MoveFixture f;
    f.Run([&] {
        f.MoveSelected("UP  1", "DST - 002", [&] {
            f.Press(m::kAddToTop);
            f.Press(m::kAddToBottom);  // disabled: does nothing
            f.Press(t::kReverse);      // still allowed
        });
        // The count is 003 because the first move added one vehicle to the two on DST. The
        // disabled press added none, or this line would not match.
        f.MoveSelected("UP  2", "DST - 003", [&] { f.Press(m::kAddToTop); });
    });
    const auto to = f.Shown(ui::kMoveToDialogName);
    // The first visit takes four showings, for top, bottom, reverse and "Return", and the second
    // takes two. Showings 0 to 3 are therefore the first visit, and index 4 is the first showing
    // of the second.
    ASSERT_EQ(to.size(), 6u);
    EXPECT_TRUE(to[0].disabledButtons.empty());
    const std::vector<std::string> three = {m::kAddToTop, m::kAddToBottom, m::kReplaceCars};
    EXPECT_EQ(to[1].disabledButtons, three);
    EXPECT_EQ(to[2].disabledButtons, three);
    EXPECT_TRUE(to[4].disabledButtons.empty()) << "opened again: enabled";
    // UP 1 went to the top once (the disabled press moved nothing), the list was reversed, then UP 2 on top.
    EXPECT_EQ(f.IdsOn(f.destination), (std::vector<std::string>{"UP  2", "CN  9", "CN  8", "UP  1"}));
}

TEST(MoveDialogsTest, SourceCommandsRefuseTheWrongNumberOfChoices) {
    struct Case {
        const char* button;
        const char* lines;
        const char* text;
        const char* caption;
    };
    // Adding and advancing need exactly one chosen line, so none and two are both refused.
    // Advancing "UP  1" passes that count but is refused because the vehicle is already first.
    const Case cases[] = {
        {m::kMoveSelected, "", "You must select at least one rail vehicle.", "Delete Rail Vehicle"},
        {t::kDelete, "", "You must select at least one rail vehicle.", "Delete Rail Vehicle"},
        {t::kAdd, "UP  1\nUP  2", "You must select one position to insert the rail vehicle.", "Add Rail Vehicle"},
        {t::kAdd, "", "You must select one position to insert the rail vehicle.", "Add Rail Vehicle"},
        {t::kAdvance, "UP  2\nUP  3", "You must select one rail vehicle.", "Advance Rail vehicle"},
        {t::kAdvance, "UP  1", "Cannot advance the first vehicle.", "Advance Rail vehicle"},
        {t::kView, "", "You must select one rail vehicle.", "Add Rail vehicle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with \"" + c.lines + "\"");
        MoveFixture f;
        f.Run([&] {
            f.Choose(t::kVehicles, c.lines, c.button);
            // Closes the error box. The source dialog then comes up again and takes the "Return"
            // queued by Run.
            f.Press("OK");
        });
        ASSERT_EQ(f.BoxTexts(), std::vector<std::string>{c.text});
        EXPECT_EQ(f.shell.Boxes()[0].caption, c.caption);
        EXPECT_EQ(f.shell.Boxes()[0].icon, platform::BoxIcon::Error);
        EXPECT_EQ(f.IdsOn(f.source), (std::vector<std::string>{"UP  1", "UP  2", "UP  3", "UP  4"}));
        EXPECT_EQ(DialogFixture::Value(f.Shown(ui::kMoveFromDialogName).back(), t::kVehicles), c.lines)
            << "shown again with the same vehicles chosen";
    }
}

TEST(MoveDialogsTest, SourceDeletesTheChosenAndAdvancesOne) {
    MoveFixture f;
    f.Run([&] {
        f.Choose(t::kVehicles, "UP  1\nUP  3", t::kDelete);
        f.Press("Yes");
        // By now the track holds 2 and 4, since 1 and 3 were deleted. Advancing 4 swaps it with 2,
        // which gives the order 4, 2 expected below.
        f.Choose(t::kVehicles, "UP  4", t::kAdvance);
    });
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{"Are you sure you want to delete these railcars?"});
    EXPECT_EQ(f.IdsOn(f.source), (std::vector<std::string>{"UP  4", "UP  2"}));
    const auto from = f.Shown(ui::kMoveFromDialogName);
    EXPECT_EQ(from[0].title, "Move Rail Vehicle From SRC");
    EXPECT_TRUE(DialogFixture::Control(from[0], t::kVehicles)->multiSelect);
}

TEST(MoveDialogsTest, MovedVehiclesAreOnDiskAtOnce) {
    MoveFixture f;
    f.Run([&] { f.MoveSelected("UP  4", "DST - 002", [&] { f.Press(m::kAddToTop); }); });
    // The checks below read the store of the restarted device and not the one in f, so they pass
    // only if the move reached the disk.
    const auto restarted = f.RestartFromDisk();
    const core::Store& store = restarted->device->Store();
    const int track = store.GetTracks().FindTrackIndex("DST");
    ASSERT_NE(track, -1);
    // The vehicle was added to the top, so the first vehicle of DST has to be number 4.
    const int first = store.GetTracks().GetTrackStatus(track).firstVehicle;
    ASSERT_NE(first, -1);
    EXPECT_STREQ(store.GetVehicles().GetRailCarData(first).tag.fieldText[1], "4");
    EXPECT_STREQ(store.GetVehicles().GetRailCarData(first).track, "DST");
}

}  // namespace
}  // namespace uitest
