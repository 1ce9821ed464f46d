#include "inventory/spot_tags.h"

#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "tests/inventory/inventory_fixture.h"

namespace inventorytest {
namespace {

constexpr char kNotActive[] =
    "The track named in the Spot tag is not one of the currently active tracks.  Please read the appropriate Track "
    "tag before reading the Spot tag.";
constexpr char kNotAssigned[] =
    "The spot named in the Spot tag is not assignd to this track.  Please assign the spot name to this track by "
    "goint to the Setup/Track Setup menu item.";

TEST(SpotTagTest, NamedSpotBecomesPendingAndTheSlotsNextSpot) {
    Fixture f;
    f.Read(TrackTagBytes('N', 1, "A1"));
    f.Read(TrackTagBytes('N', 1, "B1"));
    inventory::ActiveTracks active = f.Active();
    // Gives slot 1 a next spot, so that the reset to -1 can be seen when the tag names the track
    // in slot 2.
    active.nextSpot[0] = 7;
    f.Inventory().SetActiveTracks(active);
    // Without this the check for switched-on spot use would prove nothing.
    ASSERT_EQ(f.Track("B1").useSpots, 0);

    f.Read(SpotTagBytes("B1", "010"));
    const inventory::PendingSpot pending = f.Inventory().GetPendingSpot();
    EXPECT_EQ(pending.pending, 1);
    EXPECT_STREQ(pending.trackName, "B1");
    EXPECT_STREQ(pending.spotText, "010  ");
    // A spot found by its name gets its position counted from 0, so "010" gives 9.
    EXPECT_EQ(pending.spotIndex, 9);
    EXPECT_EQ(f.Track("B1").useSpots, 1) << "the track is switched to spot use";
    EXPECT_EQ(f.Active().useSpots[1], 1);
    EXPECT_EQ(f.Active().nextSpot[1], 9);
    EXPECT_EQ(f.Active().nextSpot[0], -1) << "the other slot's next spot goes";
    const auto lines = f.LinesWith("tag data.txt", "SPOT,");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SPOT,\"B1\",\"010  \""), std::string::npos) << lines[0];
    EXPECT_EQ(f.shell.CurrentScreen(), inventory::kSpotScreen);
    EXPECT_EQ(f.sound.Played().back(), std::string(platform::kOtherTagSound));
    EXPECT_TRUE(f.shell.Boxes().empty());
}

TEST(SpotTagTest, NumberFollowedByBlanksIsTheSpotIndex) {
    Fixture f;
    f.Read(TrackTagBytes('N', 1, "A1"));
    f.Read(SpotTagBytes("A1", "12   "));
    const inventory::PendingSpot pending = f.Inventory().GetPendingSpot();
    EXPECT_EQ(pending.pending, 1);
    // Here the number itself is the index, 12 and not 11, and the pending text loses its blanks.
    // Compare "010", which matches a spot name and keeps its two blanks.
    EXPECT_EQ(pending.spotIndex, 12);
    EXPECT_STREQ(pending.spotText, "12");
    EXPECT_EQ(f.LinesWith("tag data.txt", "SPOT,\"A1\",\"12\"").size(), 1u);
}

TEST(SpotTagTest, SecondSpotTagWins) {
    Fixture f;
    f.Read(TrackTagBytes('N', 1, "A1"));
    f.Read(SpotTagBytes("A1", "003"));
    f.Read(SpotTagBytes("A1", "020"));
    EXPECT_EQ(f.Inventory().GetPendingSpot().spotIndex, 19);
    EXPECT_EQ(f.Active().nextSpot[0], 19);
}

struct RefusedCase {
    const char* name;
    const char* spotTrack;
    const char* spotText;
    const char* message;
};

class RefusedSpotTagTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSpotTagTest, LeavesEverythingAsItWas) {
    const RefusedCase& c = GetParam();
    Fixture f;
    f.Read(TrackTagBytes('N', 1, "A1"));
    f.Read(SpotTagBytes("A1", "004"));
    const inventory::PendingSpot before = f.Inventory().GetPendingSpot();
    const inventory::ActiveTracks activeBefore = f.Active();
    core::TrackRecord track = f.Track("A1");
    track.useSpots = 0;
    f.Tracks().UpdateTrackData(f.TrackIndex("A1"), track, core::Saving::Now);

    f.Read(SpotTagBytes(c.spotTrack, c.spotText));
    const auto box = f.shell.LastBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, c.message);
    EXPECT_EQ(box->caption, "Spot Tag Read");
    EXPECT_EQ(box->icon, platform::BoxIcon::Error);
    const inventory::PendingSpot after = f.Inventory().GetPendingSpot();
    EXPECT_EQ(after.spotIndex, before.spotIndex);
    EXPECT_STREQ(after.trackName, before.trackName);
    EXPECT_EQ(f.Active().nextSpot[0], activeBefore.nextSpot[0]);
    EXPECT_EQ(f.Track("A1").useSpots, 0);
    EXPECT_EQ(f.LinesWith("tag data.txt", "SPOT,").size(), 1u) << "no line for a refused spot tag";
}

// The names become part of the test names, where GoogleTest allows no blanks. "12345" fills all
// five characters, while "200" is followed by blanks and fails on its range instead.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedSpotTagTest,
                         ::testing::Values(RefusedCase{"TrackNotActive", "Z9", "004", kNotActive},
                                           RefusedCase{"FiveDigitsUnknown", "A1", "12345", kNotAssigned},
                                           RefusedCase{"NumberOutOfRange", "A1", "200  ", kNotAssigned},
                                           RefusedCase{"NotANumber", "A1", "XY   ", kNotAssigned}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpotTagTest, ActiveTrackMissingFromTheTableStopsQuietly) {
    Fixture f;
    inventory::ActiveTracks active = f.Active();
    // The slot names a track that has no record, so the tag passes the check for active tracks and
    // stops at the table lookup.
    core::SetText(active.trackName[0], "GONE");
    f.Inventory().SetActiveTracks(active);
    f.Read(SpotTagBytes("GONE", "001"));
    EXPECT_TRUE(f.shell.Boxes().empty());
    EXPECT_EQ(f.Inventory().GetPendingSpot().pending, 0);
    EXPECT_TRUE(f.LinesWith("tag data.txt", "SPOT,").empty());
}

TEST(SpotTagParseTest, ReadsTheTwentyCharacters) {
    core::DecodedTagRecord tag{};
    // The track name runs across both fields: "TRACK " from the first and "9" with three blanks
    // from the second make its ten characters. Its trailing blanks are cut, while the five
    // characters of the spot text stay as they are.
    core::SetText(tag.fieldText[0], "SPOTTRACK ");
    core::SetText(tag.fieldText[1], "9   A 12 ");
    const inventory::SpotTag t = inventory::ParseSpotTag(tag);
    ASSERT_TRUE(t.isSpotTag);
    EXPECT_EQ(t.trackName, "TRACK 9");
    EXPECT_EQ(t.spotText, "A 12 ");
}

}  // namespace
}  // namespace inventorytest
