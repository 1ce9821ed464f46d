/*
 * Checks two calculations on the spots of one track: finding a spot by its code text, and working
 * out the next spot from the vehicles already standing there. SetSpots writes the count, numbering
 * and names of the track, AddWithSpots puts vehicles on it in the given order, and the query then
 * reads both. Results are 0-based spot indexes, and a code that matches nothing gives -1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

using testsupport::TrackStoreFixture;

class SpotsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f = std::make_unique<TrackStoreFixture>();
        f->DefineTrack(kTrack, "S");
    }

    // Reads the stored record, changes it and writes it back. Names that are not passed keep their
    // earlier text, so a test that needs only the count and numbering can leave them out.
    void SetSpots(int count, std::uint8_t numbering, std::vector<const char*> names = {}) {
        SpotCodeRecord spots = f->tracks->GetSpotCodeData(kTrack);
        spots.count = count;
        spots.numbering = numbering;
        for (std::size_t i = 0; i < names.size(); ++i) SetText(spots.names[i], names[i]);
        f->tracks->UpdateSpotCodeData(kTrack, spots);
    }

    // The order of the values is the order of the vehicles on the track, since each add appends to
    // its end.
    void AddWithSpots(const std::vector<int>& spots) {
        for (int spot : spots) {
            RailVehicleRecord r = TrackStoreFixture::Vehicle("S");
            r.spot = spot;
            f->vehicles->AddRailCarData(r, true);
        }
    }

    static constexpr int kTrack = 2;
    std::unique_ptr<TrackStoreFixture> f;
};

TEST_F(SpotsTest, FindSpotCodeComparesUpToTheFirstBlankOrFiveCharacters) {
    // With a blank in the text several names can match, and the first in table order wins: "AB
    // XYZ" fits AB, ABCDE and ABX and gives 0. The order of these names is therefore part of the
    // expected results.
    SetSpots(5, kSpotsFromNorthWest, {"AB", "ABCDE", "ABX", "12", "B 1"});
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"AB", 0},                   // no blank: five characters compared, "AB" ends within them
        {"AB XYZ", 0},               // two characters before the blank
        {"ABX more", 2},             // three characters: "AB" differs at the third
        {"ABCDEFG", 1},              // seven characters without blank: the first five
        {"ABCDX", -1},               // five characters that match no name
        {" AB", -1},                 // a leading blank never matches
        {"12", 3},       {"1", -1},  // "1" differs from "12" within five characters
        {"B 1", 4},                  // only "B" is compared: the first name that begins with it
        {"A Q", 0},                  // "A" alone: the first name that begins with it
        {"ZZ", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(f->tracks->FindSpotCode(kTrack, c.text), c.expected) << c.text;
    EXPECT_TRUE(f->TrapTexts().empty());
}

TEST_F(SpotsTest, FindSpotCodeSearchesOnlyTheTrackSpotCount) {
    SetSpots(2, kSpotsFromNorthWest, {"A", "B", "C"});
    EXPECT_EQ(f->tracks->FindSpotCode(kTrack, "B"), 1);
    EXPECT_EQ(f->tracks->FindSpotCode(kTrack, "C"), -1);
    // A damaged count is held to the table.
    SpotCodeRecord spots = f->tracks->GetSpotCodeData(kTrack);
    spots.count = 100000;
    f->tracks->UpdateSpotCodeData(kTrack, spots);
    EXPECT_EQ(f->tracks->FindSpotCode(kTrack, "C"), 2);
    // A text that matches nothing runs through the whole range, so this call would leave the table
    // if the count of 100000 were believed.
    EXPECT_EQ(f->tracks->FindSpotCode(kTrack, "none"), -1);
}

struct NextSpotCase {
    // Used as the test name, so it must be unique and made of letters, digits or underscores.
    const char* label;
    std::uint8_t numbering;
    int orientation;
    std::vector<int> spots;  // of the vehicles on the track, first to last
    int expected;
};

class NextSpotIndexTest : public SpotsTest, public ::testing::WithParamInterface<NextSpotCase> {};

// Numbering and orientation together choose the direction. Counting up gives one above the highest
// spot taken, so {5, 2} gives 6, and stops at count - 1, so ten full spots give 9. Counting down
// begins at 9 on an empty track and stops at 0.
TEST_P(NextSpotIndexTest, CountsFromTheSpotsOfTheTrackVehicles) {
    const NextSpotCase& c = GetParam();
    SetSpots(10, c.numbering);
    AddWithSpots(c.spots);
    EXPECT_EQ(f->vehicles->NextSpotIndex("S", c.orientation), c.expected);
}

// The north-west numbering counts up for north-south and down for south-north, and the south-east
// numbering is the other way round for the orientations tried. In the last case adding one to the
// largest 32-bit value would overflow, and the result must still be held at 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextSpotIndexTest,
    ::testing::Values(NextSpotCase{"UpFromEmpty", kSpotsFromNorthWest, kNorthSouth, {}, 0},
                      NextSpotCase{"UpAfterTwo", kSpotsFromNorthWest, kNorthSouth, {0, 1}, 2},
                      NextSpotCase{"UpAllTen", kSpotsFromNorthWest, kNorthSouth, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
                      NextSpotCase{"UpWestEast", kSpotsFromNorthWest, kWestEast, {4}, 5},
                      NextSpotCase{"UpSkipsLowerSpots", kSpotsFromNorthWest, kNorthSouth, {5, 2}, 6},
                      NextSpotCase{"DownFromEmpty", kSpotsFromNorthWest, kSouthNorth, {}, 9},
                      NextSpotCase{"DownAfterNineEight", kSpotsFromNorthWest, kSouthNorth, {9, 8}, 7},
                      NextSpotCase{"DownAfterZeroOne", kSpotsFromNorthWest, kSouthNorth, {0, 1}, 0},
                      NextSpotCase{"DownNoSpot", kSpotsFromNorthWest, kSouthNorth, {-1}, 0},
                      NextSpotCase{"SouthEastUpForEastWest", kSpotsFromSouthEast, kEastWest, {3}, 4},
                      NextSpotCase{"SouthEastDownForNorthSouth", kSpotsFromSouthEast, kNorthSouth, {3}, 2},
                      NextSpotCase{"NoEndAlwaysDown", kSpotsNoEnd, kNorthSouth, {9}, 8},
                      NextSpotCase{"DamagedSpotValue", kSpotsFromNorthWest, kNorthSouth, {2147483647}, 9}),
    [](const ::testing::TestParamInfo<NextSpotCase>& info) { return std::string(info.param.label); });

// Zero here is not the answer for an empty track: counting down on an empty track of ten spots
// would give 9.
TEST_F(SpotsTest, NextSpotIndexOfAnUnknownTrackIsZero) {
    SetSpots(10, kSpotsFromNorthWest);
    AddWithSpots({0, 1});
    EXPECT_EQ(f->vehicles->NextSpotIndex("s", kNorthSouth), 0) << "track names are compared exactly";
    EXPECT_EQ(f->vehicles->NextSpotIndex("Nowhere", kSouthNorth), 0);
}

TEST_F(SpotsTest, NextSpotIndexEndsOnALoopedList) {
    SetSpots(10, kSpotsFromNorthWest);
    AddWithSpots({0, 1, 2});
    const std::vector<int> order = f->TrackOrder(kTrack);
    ASSERT_EQ(order.size(), 3u);
    f->vehicles->MutableRailCarTable()[order[2]].nextOnTrack = order[0];  // damaged: the last points to the first
    // The walk passes spots 0, 1 and 2 before it comes back to the first vehicle, so the answer is
    // the same 3 that an undamaged list gives.
    EXPECT_EQ(f->vehicles->NextSpotIndex("S", kNorthSouth), 3);
    const auto traps = f->Traps();
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(traps[0].text, "Track list loops back to an earlier car - NextSpotIndex");
    EXPECT_EQ(f->vehicles->RailCarTable()[order[2]].nextOnTrack, -1) << "the loop is cut";
}

}  // namespace
}  // namespace core
