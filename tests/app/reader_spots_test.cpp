// Spot tags: the next vehicle read takes the spot (and the track) a spot tag names. Through scripts run by
// the built aei-reader.
#include <gtest/gtest.h>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::SpotTag;
using readertest::StateVehicle;
using readertest::TrackTag;

// The tests compare this text whole with the box's text, so the double blanks and the exact
// spelling, here and in the next constant, are part of the expected value.
const std::string kNotActive =
    "The track named in the Spot tag is not one of the currently active tracks.  Please read the appropriate "
    "Track tag before reading the Spot tag.";
const std::string kNotAssigned =
    "The spot named in the Spot tag is not assignd to this track.  Please assign the spot name to this track by "
    "goint to the Setup/Track Setup menu item.";

// The script asks for the state twice: once between the spot tag and the first railcar, when the
// spot must be pending, and once after both railcars, when it must be used up.
TEST(ReaderSpotsTest, ASpotTagBeforeAVehicleGivesThatVehicleItsSpotAndOnlyThatOne) {
    ReaderSession session;
    const ReaderRun run = session.RunScript("read " + TrackTag('N', 5, "201", true, 'N') + "\n" +  //
                                            "read " + SpotTag("201", "005") + "\nstate\n" +        //
                                            "wait 3\nread " + readertest::Railcar("UP", 1) + "\n" + "wait 3\nread " +
                                            readertest::Railcar("UP", 2) + "\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // Of returns copies of the events, so the list needs a name: the references taken from it
    // below would dangle if they pointed into a temporary.
    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 2u);
    const jsontest::Value& pending = states[0]["pendingSpot"];
    EXPECT_TRUE(pending["pending"].boolean);
    EXPECT_EQ(pending["trackName"].text, "201");
    // SpotTag fills the spot text up to five characters, and the pending spot keeps those blanks,
    // so "005" comes back as "005  ".
    EXPECT_EQ(pending["spotText"].text, "005  ");
    EXPECT_EQ(pending["spotIndex"].number, 4);  // the fifth of the default spots "001" to "100"
    EXPECT_EQ(states[0]["currentScreen"].number, 5);

    const jsontest::Value& after = states[1];
    EXPECT_FALSE(after["pendingSpot"]["pending"].boolean);
    const std::vector<StateVehicle> vehicles = readertest::VehiclesOf(after, "201");
    ASSERT_EQ(vehicles.size(), 2u);
    // Positions count from 1 but spots from 0: the first vehicle on the track has position 1 and
    // takes the pending index 4, which is spot "005".
    EXPECT_EQ(vehicles[0], (StateVehicle{"UP  1", 1, 4}));
    EXPECT_NE(vehicles[1].spot, 4) << "the spot tag serves one vehicle only";
    // The log line holds the track name without its padding but the spot text with it.
    EXPECT_EQ(readertest::LinesWith(session.ReadData("tag data.txt"), R"(SPOT,"201","005  ")").size(), 1u);
}

// Track 201 starts with spots and 301 without. The spot tag for 301 must both direct the first
// railcar there and turn on spots for a track whose own tag did not ask for them.
TEST(ReaderSpotsTest, WithTwoTracksTheSpotTagsTrackTakesTheNextVehicle) {
    ReaderSession session;
    // 301 does not use spots until its spot tag is read; the alternation alone would choose slot 1 (201).
    const ReaderRun run =
        session.RunScript("read " + TrackTag('N', 5, "201", true, 'N') + "\nread " + TrackTag('W', 10, "301") + "\n" +
                          "read " + SpotTag("301", "010") + "\nheading none\n" +  //
                          "wait 3\nread " + readertest::Railcar("UP", 1) + "\n" + "wait 3\nread " +
                          readertest::Railcar("UP", 2) + "\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const jsontest::Value state = run.LastState();
    // Spot "010" is the tenth default name, so its index is 9.
    EXPECT_EQ(readertest::VehiclesOf(state, "301"), (std::vector<StateVehicle>{{"UP  1", 1, 9}}));
    // The next vehicle is placed as usual: the slot not used last, with 201's own spot numbering.
    const std::vector<StateVehicle> on201 = readertest::VehiclesOf(state, "201");
    ASSERT_EQ(on201.size(), 1u);
    EXPECT_EQ(on201[0].id, "UP  2");
    // The spot tag switched 301 and its slot to spots.
    const jsontest::Value* t301 = readertest::FindTrack(state, "301");
    // FindTrack returns null for an unknown name, so the test has to stop here before the pointer
    // is used.
    ASSERT_NE(t301, nullptr);
    EXPECT_TRUE((*t301)["useSpots"].boolean);
    // Track 301 was started second and so sits in slot 1. The slot carries its own useSpots value
    // beside the track's, and both must change.
    EXPECT_TRUE(state["activeTracks"]["slots"].items[1]["useSpots"].boolean);
}

struct SpotCase {
    const char* name;
    std::string spotTag;
    std::string box;  // empty: accepted
    // The pending spot expected after the tag under test. For a refused tag these are the values
    // of the first spot tag, index 0 and "001  ".
    std::int64_t pendingIndex;
    std::string pendingText;
};

TEST(ReaderSpotsTest, SpotTagsForTracksNotRunningOrSpotsNotOnTheTrackAreRefused) {
    // The two accepted tags show two ways to reach an index: "007" is the seventh default name and
    // gives 6, while "12" gives 12 directly and its text is kept without the padding.
    const std::vector<SpotCase> cases = {
        {"a track that is not active", SpotTag("401", "003"), kNotActive, 0, "001  "},
        {"five digits that name no spot", SpotTag("201", "12345"), kNotAssigned, 0, "001  "},
        {"a name the track does not have", SpotTag("201", "A1"), kNotAssigned, 0, "001  "},
        {"a number of 1 to 99 followed by a blank is the spot index itself", SpotTag("201", "12"), "", 12, "12"},
        {"a later spot tag wins over the pending one", SpotTag("201", "007"), "", 6, "007  "},
    };
    for (const SpotCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderSession session;
        // A pending spot first, so that a refusal can be seen to leave it.
        const ReaderRun run = session.RunScript("read " + TrackTag('S', 5, "201", true, 'S') + "\nread " +
                                                SpotTag("201", "001") + "\nread " + c.spotTag + "\nstate\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto boxes = run.Of("box");
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty()) << run.out;
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0]["caption"].text, "Spot Tag Read");
            EXPECT_EQ(boxes[0]["text"].text, c.box);
        }
        // LastState returns a reference into the run's own events, so this stays valid until the
        // run ends with the loop pass.
        const jsontest::Value& pending = run.LastState()["pendingSpot"];
        // A spot is pending in every case: a refusal leaves the earlier one and an accepted tag
        // replaces it.
        EXPECT_TRUE(pending["pending"].boolean);
        EXPECT_EQ(pending["spotIndex"].number, c.pendingIndex);
        EXPECT_EQ(pending["spotText"].text, c.pendingText);
        // A refused spot tag writes no "SPOT" line.
        EXPECT_EQ(readertest::LinesWith(session.ReadData("tag data.txt"), "SPOT,").size(), c.box.empty() ? 2u : 1u);
    }
}

// The second tag for 201 carries the number 55 instead of 5 and ends the track. The answer No is
// queued before that tag, so that it is ready if ending the track opens a question.
TEST(ReaderSpotsTest, EndingTheTrackByItsTagDropsThePendingSpot) {
    ReaderSession session;
    const ReaderRun run =
        session.RunScript("read " + TrackTag('N', 5, "201", true, 'N') + "\nread " + SpotTag("201", "002") +
                          "\nanswer No\nread " + TrackTag('N', 55, "201", true, 'N') + "\nstate\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_FALSE(run.LastState()["pendingSpot"]["pending"].boolean);
}

}  // namespace
