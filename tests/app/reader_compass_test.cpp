// Two track inventories at once: the compass decides the track of each vehicle. Through scripts run by the
// built aei-reader.
#include <gtest/gtest.h>

#include <map>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::StateVehicle;
using readertest::TrackTag;

// Starts 201 in slot 1 and 301 in slot 2, which leaves lastTrackUsed at slot 2.
std::string StartBothTracks() {
    // The order matters to the tests below: with slot 2 used last, the first vehicle placed by
    // alternation goes to slot 1.
    return "read " + TrackTag('N', 5, "201") + "\nread " + TrackTag('W', 10, "301") + "\n";
}

// One vehicle read: the compass heading is set first, then the tag is read.
struct Step {
    std::string heading;  // "none" or degrees
    std::string vehicle;  // "V1", "V2", "V3"
};

// The name is shown when a case fails. The two lists hold the vehicle ids expected on each track
// in stored order, and an empty list of compass lines means that no decision may be logged.
struct PlacementCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> on201;
    std::vector<std::string> on301;
    std::vector<std::string> compassLines;  // the maintenance log's decisions, in order
};

std::vector<std::string> Ids(const std::vector<StateVehicle>& vehicles) {
    std::vector<std::string> ids;
    for (const StateVehicle& v : vehicles) ids.push_back(v.id);
    return ids;
}

// Cuts each line down to the part from "Compass Heading" on, so the expected texts need no time
// stamps. The search cannot fail, because the lines were selected by that same text.
std::vector<std::string> CompassDecisions(const std::string& maintLog) {
    std::vector<std::string> lines;
    for (std::string line : readertest::LinesWith(maintLog, "Compass Heading")) {
        // The log ends its lines with CR LF, and splitting at the line feed leaves the CR behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.substr(line.find("Compass Heading")));
    }
    return lines;
}

TEST(ReaderCompassTest, BothTracksPlaceEachVehicleByTheHeadingsTheyLearned) {
    const std::map<std::string, std::string> tags = {{"V1", readertest::Railcar("UP", 1001)},
                                                     {"V2", readertest::Railcar("UP", 1002)},
                                                     {"V3", readertest::Railcar("UP", 1003)}};
    // In the log lines a track heading of -1 means nothing learned yet, and its difference is
    // given as 1000. Compass Track counts from 0, so 0 is slot 1, 1 is slot 2 and -1 is no
    // decision. Differences go the short way round the circle: 5 against 350 is 15. The smaller
    // number does not win by itself: 180 against 1000 is still no decision, and alternation then
    // picks the slot.
    const std::vector<PlacementCase> cases = {
        {"headings 10 and 50, read at 30: no decision, the slot not used last",
         {
             {"none", "V1"},  // no heading: alternation puts it in slot 1, nothing learned
             {"50", "V2"},    // both -1: alternation, slot 2 learns 50
             {"50", "V2"},    // the earlier record: the compass keeps it in slot 2 (now a repeat reference)
             {"10", "V2"},    // a repeat in two-track mode: alternation moves it to slot 1, which learns 10
             {"30", "V3"},    // 20 and 20 degrees away: no decision, the slot other than the last one used
         },
         {"UP  1001", "UP  1002"},
         {"UP  1003"},
         {"Compass Heading 50  Track Headings -1 -1  Differences 1000 1000  Compass Track -1",
          "Compass Heading 50  Track Headings -1 50  Differences 1000 0  Compass Track 1",
          "Compass Heading 30  Track Headings 10 50  Differences 20 20  Compass Track -1"}},
        {"headings 350 and 170, read at 5: slot 1",
         {{"350", "V1"}, {"170", "V2"}, {"5", "V3"}},
         {"UP  1001", "UP  1003"},
         {"UP  1002"},
         {"Compass Heading 350  Track Headings -1 -1  Differences 1000 1000  Compass Track -1",
          "Compass Heading 170  Track Headings 350 -1  Differences 180 1000  Compass Track -1",
          "Compass Heading 5  Track Headings 350 170  Differences 15 165  Compass Track 0"}},
        {"both track headings -1: the first reading goes to slot 1, the same heading again too, the opposite one "
         "to slot 2",
         {{"90", "V1"}, {"90", "V2"}, {"270", "V3"}},
         {"UP  1001", "UP  1002"},
         {"UP  1003"},
         {"Compass Heading 90  Track Headings -1 -1  Differences 1000 1000  Compass Track -1",
          "Compass Heading 90  Track Headings 90 -1  Differences 0 1000  Compass Track 0",
          "Compass Heading 270  Track Headings 90 -1  Differences 180 1000  Compass Track -1"}},
        {"no heading at all: the vehicles alternate, starting with slot 1",
         {{"none", "V1"}, {"none", "V2"}, {"none", "V3"}},
         {"UP  1001", "UP  1003"},
         {"UP  1002"},
         {}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so that no learned heading or last used slot carries over.
        ReaderSession session;
        std::string script = StartBothTracks();
        // The clerk walks a few seconds between two vehicles.
        for (const Step& step : c.steps) {
            // The heading stays set until it is changed, so each step states its own, "none"
            // included.
            script += "wait 3\nheading " + step.heading + "\nread " + tags.at(step.vehicle) + "\n";
        }
        script += "state\n";
        const ReaderRun run = session.RunScript(script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.Of("error").empty()) << run.out;
        const jsontest::Value state = run.LastState();
        // The ids are compared in order, so a vehicle that was moved must also be gone from its
        // former track.
        EXPECT_EQ(Ids(readertest::VehiclesOf(state, "201")), c.on201);
        EXPECT_EQ(Ids(readertest::VehiclesOf(state, "301")), c.on301);
        // This compares the whole list: a missing, additional or reordered decision fails even
        // when the vehicles ended up in the right place.
        EXPECT_EQ(CompassDecisions(session.ReadData("maint log.txt")), c.compassLines);
    }
}

TEST(ReaderCompassTest, VehiclesKeepTheHeadingTheyWereReadAtAndTheTracksLearnIt) {
    ReaderSession session;
    // Alternation puts the first vehicle in slot 1, which learns 350. The second is read without a
    // heading and goes to slot 2, which therefore stays at -1.
    const ReaderRun run = session.RunScript(StartBothTracks() + "heading 350\nread " + readertest::Railcar("UP", 1) +
                                            "\nheading none\nread " + readertest::Railcar("UP", 2) + "\nstate\n");
    ASSERT_EQ(run.status, 0);
    const jsontest::Value state = run.LastState();
    const auto& slots = state["activeTracks"]["slots"].items;
    EXPECT_EQ(slots[0]["heading"].number, 350);
    EXPECT_EQ(slots[1]["heading"].number, -1);
    const jsontest::Value* t201 = readertest::FindTrack(state, "201");
    const jsontest::Value* t301 = readertest::FindTrack(state, "301");
    // Both pointers are dereferenced below, so the test stops here if a track is absent from the
    // state.
    ASSERT_TRUE(t201 && t301);
    // The heading is kept with the vehicle as well as in the slot, and the two are checked
    // separately.
    EXPECT_EQ((*t201)["vehicles"].items.at(0)["heading"].number, 350);
    EXPECT_EQ((*t301)["vehicles"].items.at(0)["heading"].number, -1);
    // The heading reads: one for the first vehicle, and the missing heading read again 100 times.
    const std::string comm = session.ReadData("comm log.txt");
    EXPECT_EQ(readertest::LinesWith(comm, "Heading = 350 degrees").size(), 1u);
    // 101 is the first attempt plus the 100 repeats. A change to the number of repeats has to be
    // made here too.
    EXPECT_EQ(readertest::LinesWith(comm, "No heading").size(), 101u);
}

TEST(ReaderCompassTest, TheCompassIsOnOnlyWhileTwoTracksRun) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> lines;
    };
    // A track's second tag ends its inventory: 201 starts with 5 and ends with 55, 301 starts with
    // 10 and ends with 60. The answer No queued before an ending tag is for the question that the
    // tag raises. In the last case the tag with 10 comes after the one with 60 and starts 301
    // again, which gives a second pair of lines.
    const std::vector<Case> cases = {
        {"ending either track closes it; ending the other writes nothing more",
         StartBothTracks() + "answer No\nread " + TrackTag('W', 60, "301") + "\nanswer No\nread " +
             TrackTag('N', 55, "201") + "\nquit\n",
         {"Compass opened", "Compass closed"}},
        {"ending the first slot's track closes it too",
         StartBothTracks() + "answer No\nread " + TrackTag('N', 55, "201") + "\nquit\n",
         {"Compass opened", "Compass closed"}},
        {"quit with two tracks running closes it", StartBothTracks() + "quit\n", {"Compass opened", "Compass closed"}},
        {"one track only never touches the compass", "read " + TrackTag('N', 5, "201") + "\nquit\n", {}},
        {"a second start of two-track operation opens it again",
         StartBothTracks() + "answer No\nread " + TrackTag('W', 60, "301") + "\nread " + TrackTag('W', 10, "301") +
             "\nquit\n",
         {"Compass opened", "Compass closed", "Compass opened", "Compass closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderSession session;
        const ReaderRun run = session.RunScript(c.script);
        ASSERT_EQ(run.status, 0);
        std::vector<std::string> lines;
        // Each log line is reduced to the bare event text, so that time stamps do not matter and
        // the order can be compared.
        for (const std::string& line : readertest::LinesWith(session.ReadData("comm log.txt"), "Compass")) {
            for (const char* text : {"Compass opened", "Compass closed"}) {
                if (line.find(text) != std::string::npos) lines.push_back(text);
            }
            // Whatever its text, a line that mentions the compass must carry this mark.
            EXPECT_NE(line.find("R (Compass)"), std::string::npos) << line;
        }
        // A second close, such as one at quit after a track's end had already closed the compass,
        // would make the list too long and fail here.
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
