// "Start Track Inventory" from the menu (command 1000) on a track that still holds vehicles: append them,
// move them to the Phantom track or delete them. Through scripts run by the built aei-reader.
#include <gtest/gtest.h>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::StateVehicle;
using readertest::TrackTag;

// An earlier inventory of 201 with two vehicles, ended without sending.
std::string EarlierInventory() {
    return "read " + TrackTag('N', 5, "201") + "\nread " + readertest::Railcar("UP", 1) + "\nwait 3\nread " +
           readertest::Railcar("UP", 2) + "\nanswer No\nread " + TrackTag('N', 55, "201") + "\nwait 60\n";
}

struct QuestionCase {
    const char* name;
    std::vector<std::string> answers;  // to the questions after the dialog's OK
    std::vector<std::string> boxes;    // the texts shown
    std::vector<StateVehicle> on201;   // after one more vehicle is read
    std::vector<StateVehicle> onPhantom;
    std::int64_t vehicleCount;
};

TEST(ReaderStartTrackTest, TheVehiclesAlreadyOnTheTrackAreAppendedMovedOrDeleted) {
    const std::string append =
        "There are railcars on the 201 track.  Do you want to append the new cars to the end of "
        "the track?";
    const std::string move =
        "Do you want the rail cars currently on the 201 track moved to the phantom track?  If "
        "not, they will be deleted.";
    const std::vector<QuestionCase> cases = {
        {"append", {"Yes"}, {append}, {{"UP  1", 1, -1}, {"UP  2", 2, -1}, {"UP  3", 3, -1}}, {}, 3},
        {"move to the Phantom track",
         {"No", "Yes"},
         {append, move, "The old railcars on the 201 track were moved to the Phantom track."},
         {{"UP  3", 1, -1}},
         {{"UP  1", 1, -1}, {"UP  2", 2, -1}},
         3},
        {"delete",
         {"No", "No"},
         {append, move, "The old railcars on the 201 track have been deleted."},
         {{"UP  3", 1, -1}},
         {},
         1},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderSession session;
        std::string script = EarlierInventory() + "fill \"Track 1\" 201\nanswer OK\n";
        for (const std::string& a : c.answers) script += "answer " + a + "\n";
        script += "menu 1000\nstate\nwait 3\nread " + readertest::Railcar("UP", 3) + "\nstate\n";
        const ReaderRun run = session.RunScript(script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.Of("error").empty()) << run.out;
        EXPECT_TRUE(run.Of("warning").empty()) << run.out;

        const auto dialogs = run.Of("dialog");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0]["name"].text, "Start Track Inventory");
        EXPECT_EQ(dialogs[0]["answer"].text, "OK");
        // The boxes after the end-of-track question of the earlier inventory.
        std::vector<std::string> texts = run.BoxTexts();
        ASSERT_FALSE(texts.empty());
        texts.erase(texts.begin());
        EXPECT_EQ(texts, c.boxes);
        for (const auto& box : run.Of("box")) EXPECT_NE(box["caption"].text, "Data Trap");

        const auto states = run.Of("state");
        ASSERT_EQ(states.size(), 2u);
        EXPECT_EQ(states[0]["activeTracks"]["slots"].items[0]["trackName"].text, "201");
        EXPECT_EQ(states[0]["activeTracks"]["slots"].items[0]["startNumber"].number, -1);
        EXPECT_EQ(readertest::VehiclesOf(states[1], "201"), c.on201);
        EXPECT_EQ(readertest::VehiclesOf(states[1], "Phantom"), c.onPhantom);
        EXPECT_EQ(states[1]["vehicleCount"].number, c.vehicleCount);
    }
}

TEST(ReaderStartTrackTest, TheDialogRefusesANameThatIsNoTrackAndStaysOpen) {
    ReaderSession session;
    // Answers go to boxes and dialogs in the order they open: the dialog, its refusal box, the dialog again.
    const ReaderRun run =
        session.RunScript("fill \"Track 1\" none\nanswer OK\nanswer OK\nanswer Cancel\nmenu 1000\nstate\n");
    ASSERT_EQ(run.status, 0);
    const auto dialogs = run.Of("dialog");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0]["answer"].text, "OK");
    EXPECT_EQ(dialogs[1]["answer"].text, "Cancel");
    ASSERT_EQ(run.Of("box").size(), 1u);
    EXPECT_EQ(run.Of("box")[0]["text"].text, "Valid name was not entered in track 1 field");
    EXPECT_EQ(run.Of("box")[0]["caption"].text, "Start Track Inventory");
    EXPECT_FALSE(run.Of("box")[0]["default"].boolean);
    EXPECT_TRUE(run.Of("warning").empty());
    EXPECT_FALSE(run.LastState()["activeTracks"]["slots"].items[0]["active"].boolean);
}

TEST(ReaderStartTrackTest, TwoTracksFromTheMenuSwitchTheCompassOn) {
    ReaderSession session;
    const ReaderRun run = session.RunScript(
        "fill \"Track 1\" \"YARD A\"\nfill \"Track 1 Orientation\" \"East - West\"\n"
        "fill \"Track 2\" \"YARD B\"\nanswer OK\nmenu 1000\nstate\nmenu 1009\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 2u);
    const auto& slots = states[0]["activeTracks"]["slots"].items;
    EXPECT_EQ(slots[0]["trackName"].text, "YARD A");
    EXPECT_EQ(slots[0]["orientation"].number, 4);
    EXPECT_EQ(slots[1]["trackName"].text, "YARD B");
    EXPECT_EQ(states[0]["activeTracks"]["lastTrackUsed"].number, 1);
    // The menu's end of track 2: no vehicles, so nothing is offered; the compass goes off.
    EXPECT_FALSE(states[1]["activeTracks"]["slots"].items[1]["active"].boolean);
    EXPECT_TRUE(run.Of("box").empty()) << run.out;
    const std::string comm = session.ReadData("comm log.txt");
    EXPECT_EQ(readertest::LinesWith(comm, "Compass opened").size(), 1u);
    EXPECT_EQ(readertest::LinesWith(comm, "Compass closed").size(), 1u);
}

}  // namespace
