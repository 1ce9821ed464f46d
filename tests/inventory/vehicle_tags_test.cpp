#include "inventory/vehicle_tags.h"

#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "tags/tag_format.h"
#include "tests/inventory/inventory_fixture.h"

namespace inventorytest {
namespace {

using platform::BoxResult;

// Two track inventories running: "A" in slot 1 and "B" in slot 2, started by their tags (so the last slot
// used is slot 2 and both headings are unknown).
void StartTwoTracks(Fixture& f) {
    // Slots 1 and 2 are indexes 0 and 1 in the ActiveTracks arrays, and lastTrackUsed holds such
    // an index, so it is 1 after these reads. The first vehicle placed by alternation therefore
    // goes to A.
    f.Read(TrackTagBytes('N', 1, "A"));
    f.Read(TrackTagBytes('N', 1, "B"));
    ASSERT_TRUE(f.compassDevice.IsOpen());
}

TEST(AngleDifferenceTest, Cases) {
    struct Case {
        int a, b, expected;
    };
    // The result is the shorter way round the circle: 350 and 5 lie 345 apart, so the answer is
    // 360 - 345 = 15, and 400 counts as 40. A negative angle means no heading and gives 1000,
    // above any real difference, which cannot exceed 180.
    const Case cases[] = {{10, 30, 20}, {350, 5, 345 - 330}, {170, 5, 165}, {0, 180, 180}, {0, 181, 179},
                          {0, 359, 1},  {-1, 5, 1000},       {5, -1, 1000}, {0, 360, 0},   {10, 400, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(inventory::AngleDifference(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

TEST(NewCarTagReadTest, VehiclesAreAppendedToTheActiveTrack) {
    Fixture f;
    f.Read(TrackTagBytes('S', 3, "A1"));
    f.Read(f.Railcar("ABC ", 11));
    f.Read(f.Railcar("XYZ ", 22));
    EXPECT_EQ(f.NumbersOn("A1"), (std::vector<std::string>{"11", "22"}));

    const core::RailVehicleRecord shown = f.Vehicles().Displayed().GetDisplayedVehicle();
    const int last = f.OnTrack("A1").back();
    EXPECT_EQ(shown.ownIndex, last);
    const core::RailVehicleRecord stored = f.Vehicles().GetRailCarData(last);
    EXPECT_EQ(stored.ownIndex, last);
    EXPECT_EQ(stored.orientation, core::kSouthNorth);
    EXPECT_EQ(stored.flags[core::kFlagFromTagRead], 1);
    EXPECT_EQ(stored.manual, 0);
    EXPECT_EQ(stored.heading, -1) << "one track: no compass";
    EXPECT_EQ(stored.recordTime, platform::LocalStamp32(f.clock));
    EXPECT_EQ(stored.tag.kind, 0) << "the railcar format slot";
    EXPECT_EQ(f.sound.Played().back(), std::string(platform::kReadSound));
    EXPECT_EQ(f.Active().lastTrackUsed, 0);
    EXPECT_EQ(f.compassDevice.ReadCount(), 0);
}

TEST(NewCarTagReadTest, NoActiveTrackStoresTheVehicleOffTheTracks) {
    Fixture f;
    f.Read(f.Railcar("ABC ", 11));
    EXPECT_EQ(f.InUseCount(), 1);
    const core::RailVehicleRecord shown = f.Vehicles().Displayed().GetDisplayedVehicle();
    EXPECT_EQ(shown.inUse, 1);
    EXPECT_STREQ(shown.track, "");
    EXPECT_EQ(f.Active().lastTrackUsed, -1);
}

TEST(NewCarTagReadTest, SameTagThreeTimes) {
    Fixture f;
    f.Read(TrackTagBytes('N', 3, "A1"));
    const Bytes car = f.Railcar("ABC ", 11);
    f.Read(car);
    f.Read(f.Railcar("XYZ ", 22));
    f.Read(car);
    EXPECT_EQ(f.NumbersOn("A1"), (std::vector<std::string>{"22", "11"})) << "the earlier record goes, the new is last";
    EXPECT_EQ(f.InUseCount(), 2);
    const std::uint32_t second = f.Vehicles().GetRailCarData(f.OnTrack("A1").back()).recordTime;

    f.Read(car);
    EXPECT_EQ(f.NumbersOn("A1"), (std::vector<std::string>{"22", "11"}));
    EXPECT_EQ(f.Vehicles().GetRailCarData(f.OnTrack("A1").back()).recordTime, second)
        << "the repeat only shows the vehicle again";
    EXPECT_EQ(f.InUseCount(), 2);
    EXPECT_EQ(f.Vehicles().Displayed().GetDisplayedVehicle().ownIndex, f.OnTrack("A1").back());
    EXPECT_EQ(f.shell.CurrentScreen(), inventory::kTagScreen);
}

TEST(NewCarTagReadTest, EarlierRecordKeepsTheUserFields) {
    Fixture f;
    f.Read(TrackTagBytes('N', 3, "A1"));
    const Bytes car = f.Railcar("ABC ", 11);
    f.Read(car);
    const int first = f.OnTrack("A1").front();
    core::RailVehicleRecord r = f.Vehicles().GetRailCarData(first);
    core::SetText(r.fields[core::kFieldUser1], "LOADED");
    f.Vehicles().UpdateRailCarData(first, r);

    // A different railcar in between makes the order on the track tell: back() is the first car
    // again only if its second read stored it anew at the end.
    f.Read(f.Railcar("XYZ ", 22));
    f.Read(car);
    const core::RailVehicleRecord again = f.Vehicles().GetRailCarData(f.OnTrack("A1").back());
    EXPECT_STREQ(again.fields[core::kFieldUser1], "LOADED");
    EXPECT_EQ(f.InUseCount(), 2);
}

TEST(NewCarTagReadTest, RailcarsWhoseDataAgreeUpToAZeroValueAreBothRecorded) {
    Fixture f;
    f.Read(TrackTagBytes('N', 3, "A1"));
    // Initial "A   " is 0: the second six-bit value of both tags is 0 and they differ only behind it.
    const Bytes first = f.Railcar("A   ", 1);
    const Bytes second = f.Railcar("A   ", 2);
    // These checks keep the data fit for the case: equal first values, then a zero, then a
    // difference. A comparison that stopped at the zero would take the second railcar for a repeat
    // of the first, and only one would be stored.
    ASSERT_EQ(first[1], 0);
    ASSERT_EQ(first[0], second[0]);
    ASSERT_NE(first, second);

    f.Read(first);
    f.Read(first);  // the earlier record makes this read the repeat reference
    f.Read(second);
    EXPECT_EQ(f.NumbersOn("A1"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(f.InUseCount(), 2);
}

TEST(NewCarTagReadTest, DynamicLocomotiveFramesAreMerged) {
    Fixture f;
    f.Read(TrackTagBytes('N', 3, "A1"));
    constexpr int kDynamicSlot = 4;
    f.Read(f.Encoded(kDynamicSlot, {{"Frame", "1"},
                                    {"Equipment Initial", "UP  "},
                                    {"Locomotive Number", "4321"},
                                    {"Kilowatt Hours", "500"},
                                    {"Low Battery", "1"}}));
    // Frame 2 leaves out Kilowatt Hours, changes Low Battery from 1 to 0 and brings Communication
    // Fault, while initial and number match frame 1. This covers a value kept, a value replaced
    // and a value added by the merge.
    const Bytes frame2 = f.Encoded(kDynamicSlot, {{"Frame", "2"},
                                                  {"Equipment Initial", "UP  "},
                                                  {"Locomotive Number", "4321"},
                                                  {"Communication Fault", "1"},
                                                  {"Low Battery", "0"}});
    f.Read(frame2);

    ASSERT_EQ(f.OnTrack("A1").size(), 1u);
    const core::RailVehicleRecord r = f.Vehicles().GetRailCarData(f.OnTrack("A1").front());
    const tags::TagFormat format = f.Device().Formats().GetTagFormatData(kDynamicSlot);
    // Looks fields up by name, so the checks do not depend on their position in the format. A name
    // not found gives "?", which equals none of the expected values.
    auto field = [&](const char* name) {
        for (int i = 0; i < tags::kFormatFields; ++i) {
            if (tags::FieldNameOf(format, i) == name) return std::string(core::TextOf(r.tag.fieldText[i]));
        }
        return std::string("?");
    };
    EXPECT_EQ(r.tag.frameNumber, 2);
    EXPECT_EQ(field("Kilowatt Hours"), "500") << "a field only frame 1 carries keeps its value";
    EXPECT_EQ(field("Low Battery"), "0") << "a field of both frames takes frame 2's value";
    EXPECT_EQ(field("Communication Fault"), "1");
    EXPECT_EQ(field("Locomotive Number"), "4321");
    // The raw data are the frame 2 read's, all of them, zero values included.
    EXPECT_EQ(0, std::memcmp(r.tag.rawData, frame2.data(), frame2.size()));
}

TEST(NewNotCarTagReadTest, OtherTagsAreStoredOffTheTracks) {
    Fixture f;
    f.Read(TrackTagBytes('N', 3, "A1"));
    const Bytes eot = f.Encoded(3, {{"Equipment Initial", "EOTX"}, {"EOT Number", "55"}});
    f.Read(eot);
    EXPECT_TRUE(f.OnTrack("A1").empty());
    EXPECT_EQ(f.InUseCount(), 1);
    const core::RailVehicleRecord shown = f.Vehicles().Displayed().GetDisplayedVehicle();
    EXPECT_EQ(shown.inUse, 1);
    EXPECT_STREQ(shown.track, "");
    EXPECT_EQ(shown.flags[core::kFlagFromTagRead], 0);
    EXPECT_EQ(f.sound.Played().back(), std::string(platform::kOtherTagSound));
    EXPECT_TRUE(f.Vehicles().LastVehicleId().Equals(eot));
    EXPECT_EQ(f.shell.CurrentScreen(), inventory::kTagScreen);
}

TEST(NewNotCarTagReadTest, TrackTagEmptiesTheRepeatReference) {
    Fixture f;
    f.Read(f.Encoded(3, {{"Equipment Initial", "EOTX"}, {"EOT Number", "55"}}));
    ASSERT_FALSE(f.Vehicles().LastVehicleId().Empty());
    f.Read(TrackTagBytes('N', 3, "A1"));
    EXPECT_TRUE(f.Vehicles().LastVehicleId().Empty());
}

// Headings and reading are in degrees, while lastTrackUsed and expectedSlot are slot indexes from
// 0. In logLine, Compass Track is the index the compass chose, or -1 when it left the choice to
// alternation.
struct CompassCase {
    const char* name;
    int heading1, heading2, lastTrackUsed, reading;
    int expectedSlot;
    const char* logLine;
};

class CompassPlacementTest : public ::testing::TestWithParam<CompassCase> {};

TEST_P(CompassPlacementTest, HeadingChoosesTheTrack) {
    const CompassCase& c = GetParam();
    Fixture f;
    StartTwoTracks(f);
    // A copy is changed and handed back whole, after the track tags, so that the slots they filled
    // are kept.
    inventory::ActiveTracks active = f.Active();
    active.heading[0] = c.heading1;
    active.heading[1] = c.heading2;
    active.lastTrackUsed = c.lastTrackUsed;
    f.Inventory().SetActiveTracks(active);
    f.compassDevice.SetHeading(c.reading);

    f.Read(f.Railcar("ABC ", 11));
    const char* track = c.expectedSlot == 0 ? "A" : "B";
    ASSERT_EQ(f.OnTrack(track).size(), 1u);
    EXPECT_EQ(f.Active().lastTrackUsed, c.expectedSlot);
    EXPECT_EQ(f.Active().heading[c.expectedSlot], c.reading);
    // Only the chosen slot learns the new reading. The condition tests whether the other slot is
    // index 0 and so picks that slot's old heading.
    EXPECT_EQ(f.Active().heading[1 - c.expectedSlot], 1 - c.expectedSlot == 0 ? c.heading1 : c.heading2);
    EXPECT_EQ(f.Vehicles().GetRailCarData(f.OnTrack(track).front()).heading, c.reading);
    EXPECT_EQ(f.LinesWith("maint log.txt", c.logLine).size(), 1u) << c.logLine;
    EXPECT_EQ(f.LinesWith("comm log.txt", "Heading = " + std::to_string(c.reading) + " degrees").size(), 1u);
}

// The compass decides only when the two differences lie at least 45 apart. For headings 0 and 85
// and a reading of 20 they are 20 and 65, so index 0 wins although alternation would give 1. With
// 84 they are 20 and 64, only 44 apart, and alternation decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompassPlacementTest,
    ::testing::Values(CompassCase{"TooCloseAlternatesToSlot1", 10, 50, 1, 30, 0,
                                  "Compass Heading 30  Track Headings 10 50  Differences 20 20  Compass Track -1"},
                      CompassCase{"TooCloseAlternatesToSlot2", 10, 50, 0, 30, 1,
                                  "Compass Heading 30  Track Headings 10 50  Differences 20 20  Compass Track -1"},
                      CompassCase{"AcrossNorthIsSlot1", 350, 170, 0, 5, 0,
                                  "Compass Heading 5  Track Headings 350 170  Differences 15 165  Compass Track 0"},
                      CompassCase{"NearSlot2", 350, 170, 1, 160, 1,
                                  "Compass Heading 160  Track Headings 350 170  Differences 170 10  Compass Track 1"},
                      // Alternation would give slot 2 here: a difference of exactly 45 already decides.
                      CompassCase{"FortyFiveApartDecides", 0, 85, 0, 20, 0,
                                  "Compass Heading 20  Track Headings 0 85  Differences 20 65  Compass Track 0"},
                      CompassCase{"FortyFourApartAlternates", 0, 84, 0, 20, 1,
                                  "Compass Heading 20  Track Headings 0 84  Differences 20 64  Compass Track -1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompassPlacementTest, UnknownHeadingsAreLearnedByAlternation) {
    Fixture f;
    StartTwoTracks(f);
    ASSERT_EQ(f.Active().lastTrackUsed, 1);
    f.compassDevice.SetHeading(100);
    f.Read(f.Railcar("AAA ", 1));  // d1 = d2 = 1000: alternation gives slot 1
    EXPECT_EQ(f.NumbersOn("A"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(f.Active().heading[0], 100);

    f.Read(f.Railcar("AAA ", 2));  // d1 = 0, d2 = 1000: slot 1 by the compass
    EXPECT_EQ(f.NumbersOn("A"), (std::vector<std::string>{"1", "2"}));

    // 180 and 1000 lie far more than 45 apart, so a wide gap alone is not enough: a smaller
    // difference of 180 points the opposite way and is not accepted as a match.
    f.compassDevice.SetHeading(280);
    f.Read(f.Railcar("AAA ", 3));  // d1 = 180, d2 = 1000: no decision, alternation gives slot 2
    EXPECT_EQ(f.NumbersOn("B"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(f.Active().heading[1], 280);
    EXPECT_EQ(f.Active().lastTrackUsed, 1);
}

TEST(CompassPlacementTest, SilentCompassIsReadAgainUntilItGivesAHeading) {
    Fixture f;
    StartTwoTracks(f);
    f.compassDevice.SetHeading(200);
    f.compassDevice.GoSilentFor(40);
    const std::uint64_t before = f.clock.TickCountMs();
    f.Read(f.Railcar("AAA ", 1));
    // Forty silent reads and the one that answers make 41. The forty waits add 400 ms; the other
    // 3000 ms belong to the read itself, not to the retries.
    EXPECT_EQ(f.compassDevice.ReadCount(), 41);
    EXPECT_EQ(f.clock.TickCountMs() - before, 3000u + 40u * 10u) << "10 ms between the reads";
    EXPECT_EQ(f.Active().heading[0], 200);
    EXPECT_EQ(f.LinesWith("comm log.txt", "No heading").size(), 40u);
}

TEST(CompassPlacementTest, NoHeadingAfterTheRetriesFallsBackToAlternation) {
    Fixture f;
    StartTwoTracks(f);
    f.compassDevice.SetHeading(-1);
    f.Read(f.Railcar("AAA ", 1));
    // The limit is the first read plus 100 retries. After that the vehicle is still stored, only
    // without a heading.
    EXPECT_EQ(f.compassDevice.ReadCount(), 101);
    EXPECT_EQ(f.NumbersOn("A"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(f.Vehicles().GetRailCarData(f.OnTrack("A").front()).heading, -1);
    EXPECT_EQ(f.Active().heading[0], -1) << "no heading is learned";
    EXPECT_TRUE(f.LinesWith("maint log.txt", "Compass Heading").empty());
    f.Read(f.Railcar("AAA ", 2));
    EXPECT_EQ(f.NumbersOn("B"), (std::vector<std::string>{"2"}));
}

TEST(CompassPlacementTest, RepeatInTwoTrackModeGoesToTheOtherTrack) {
    Fixture f;
    StartTwoTracks(f);
    f.compassDevice.SetHeading(90);
    const Bytes car = f.Railcar("AAA ", 1);
    // Both headings are still unknown, so alternation gives A, and A learns 90. At the second read
    // A's difference is 0 against 1000 for B, so the compass picks A again.
    f.Read(car);
    f.Read(car);  // earlier record, compass: same track
    EXPECT_EQ(f.NumbersOn("A"), (std::vector<std::string>{"1"}));
    f.Read(car);  // repeat: the compass is not asked, the vehicle goes to the other track
    EXPECT_TRUE(f.NumbersOn("A").empty());
    EXPECT_EQ(f.NumbersOn("B"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(f.InUseCount(), 1);
}

TEST(SpotPlacementTest, PendingSpotServesTheNextVehicleOnly) {
    Fixture f;
    StartTwoTracks(f);
    f.compassDevice.SetHeading(-1);  // alternation alone would give slot 1 ("A")
    // The tag names track B, so the pending spot settles the track as well as the spot. Stored
    // spots count from 0, which turns "005" into 4.
    f.Read(SpotTagBytes("B", "005"));
    f.Read(f.Railcar("AAA ", 1));
    ASSERT_EQ(f.NumbersOn("B"), (std::vector<std::string>{"1"})) << "the spot tag's track";
    const core::RailVehicleRecord spotted = f.Vehicles().GetRailCarData(f.OnTrack("B").front());
    EXPECT_EQ(spotted.spot, 4) << "spot \"005\" is the fifth of the track";
    EXPECT_EQ(f.Inventory().GetPendingSpot().pending, 0);
    EXPECT_EQ(f.Active().nextSpot[1], -1);

    // B was the last slot used and the pending spot is gone, so alternation gives A; a spot of -1
    // marks a vehicle without one.
    f.Read(f.Railcar("AAA ", 2));
    EXPECT_EQ(f.NumbersOn("A"), (std::vector<std::string>{"2"})) << "the next vehicle is placed as usual";
    EXPECT_EQ(f.Vehicles().GetRailCarData(f.OnTrack("A").front()).spot, -1);
}

TEST(SpotPlacementTest, TrackUsingSpotsGivesTheNextFreeSpot) {
    Fixture f;
    f.Read(TrackTagBytes('N', 3, "A1", 'Y', 'N'));
    f.Read(f.Railcar("AAA ", 1));
    f.Read(f.Railcar("AAA ", 2));
    const auto on = f.OnTrack("A1");
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(f.Vehicles().GetRailCarData(on[0]).spot, 0);
    EXPECT_EQ(f.Vehicles().GetRailCarData(on[1]).spot, 1);

    f.Inventory().AssignNextSpot();  // "Skip Spot" on the displayed (last) vehicle
    EXPECT_EQ(f.Vehicles().GetRailCarData(on[1]).spot, 2);
    EXPECT_EQ(f.Vehicles().Displayed().GetDisplayedVehicle().spot, 2);
}

TEST(MoveToOtherActiveTrackTest, SwitchesTheDisplayedVehicle) {
    Fixture f;
    StartTwoTracks(f);
    f.compassDevice.SetHeading(45);
    f.Read(f.Railcar("AAA ", 1));
    ASSERT_EQ(f.NumbersOn("A"), (std::vector<std::string>{"1"}));

    f.Inventory().MoveToOtherActiveTrack();
    EXPECT_TRUE(f.NumbersOn("A").empty());
    EXPECT_EQ(f.NumbersOn("B"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(f.InUseCount(), 1);
    EXPECT_EQ(f.Active().lastTrackUsed, 1);
    EXPECT_EQ(f.Vehicles().Displayed().GetDisplayedVehicle().ownIndex, f.OnTrack("B").front());

    f.Inventory().MoveToOtherActiveTrack();
    EXPECT_EQ(f.NumbersOn("A"), (std::vector<std::string>{"1"}));
}

TEST(MoveToOtherActiveTrackTest, NothingHappensWithOneTrack) {
    Fixture f;
    f.Read(TrackTagBytes('N', 1, "A"));
    f.Read(f.Railcar("AAA ", 1));
    // Comparing the record index and not the vehicle number also catches a record that was removed
    // and stored again at another index.
    const int index = f.OnTrack("A").front();
    f.Inventory().MoveToOtherActiveTrack();
    EXPECT_EQ(f.OnTrack("A"), std::vector<int>{index});
}

}  // namespace
}  // namespace inventorytest
