#include "inventory/track_tags.h"

#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "tests/inventory/inventory_fixture.h"

namespace inventorytest {
namespace {

using platform::BoxResult;

// One start tag and one end tag for the same track, with the codes expected from them. In the
// cases below a number of 50 or more reverses the letter's direction at the start: N with 5 runs
// as 1, N with 55 as 2. The ended code takes the end tag's letter but does not follow its number
// alone: N05 ends as 2 after a start at N55, while W20 after W20 ends as 3, unreversed.
struct OrientationCase {
    const char* name;
    char startLetter;
    int startNumber;
    char endLetter;
    int endNumber;
    std::uint8_t running;  // the slot's orientation while the inventory runs
    std::uint8_t ended;    // the track's orientation after the end tag
};

class TrackOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(TrackOrientationTest, StartAndEndTagsGiveTheOrientation) {
    const OrientationCase& c = GetParam();
    Fixture f;
    ASSERT_EQ(f.TrackIndex("A1"), -1);

    f.Read(TrackTagBytes(c.startLetter, c.startNumber, "A1"));
    ASSERT_NE(f.TrackIndex("A1"), -1) << "a track tag for an unknown track creates it";
    EXPECT_EQ(f.SlotName(0), "A1");
    EXPECT_EQ(f.Active().orientation[0], c.running);
    EXPECT_EQ(f.Active().startNumber[0], c.startNumber);
    EXPECT_EQ(f.Active().lastTrackUsed, 0);
    EXPECT_EQ(f.shell.CurrentScreen(), inventory::kActiveTracksScreen);

    f.shell.QueueAnswer(BoxResult::No);  // no transmission
    f.Read(TrackTagBytes(c.endLetter, c.endNumber, "A1"));
    EXPECT_EQ(f.SlotName(0), "") << "the second read of the track ends its inventory";
    EXPECT_EQ(f.Active().lastTrackUsed, -1);
    EXPECT_EQ(f.Track("A1").orientation, c.ended);
    ASSERT_EQ(f.shell.Boxes().size(), 1u);
    EXPECT_EQ(f.shell.Boxes()[0].text, "Do you want to transmit A1 track's inventory?");
    EXPECT_EQ(f.shell.Boxes()[0].caption, "End Track Inventory");
    EXPECT_EQ(f.T94Written("A1"), 0) << "nothing transmitted";
    EXPECT_EQ(f.LinesWith("tag data.txt", "TRK,").size(), 2u);
}

// GoogleTest builds the test names from the last argument, so a case name must be unique and hold
// only letters, digits and underscores. E10toS60 shows the two codes parting: the start runs as 4
// from the letter E, and the end stores 2 from the letter S.
INSTANTIATE_TEST_SUITE_P(Cases, TrackOrientationTest,
                         ::testing::Values(OrientationCase{"N05toN55", 'N', 5, 'N', 55, 1, 1},
                                           OrientationCase{"N55toN05", 'N', 55, 'N', 5, 2, 2},
                                           OrientationCase{"W20toW20", 'W', 20, 'W', 20, 3, 3},
                                           OrientationCase{"W70toW70", 'W', 70, 'W', 70, 4, 4},
                                           OrientationCase{"E10toS60", 'E', 10, 'S', 60, 4, 2},
                                           OrientationCase{"N50toN50", 'N', 50, 'N', 50, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackTagTest, TrkLineNamesTheTagsFields) {
    Fixture f;
    f.Read(TrackTagBytes('S', 7, "YARD 3", 'Y', 'E'));
    const auto lines = f.LinesWith("tag data.txt", "TRK,");
    ASSERT_EQ(lines.size(), 1u);
    // Only a run of fields is searched for, so the rest of the line is not pinned. The number is
    // written with two digits, 7 as "07".
    EXPECT_NE(lines[0].find("TRK,\"YARD 3\",\"South-North\",\"07\",\"spots\",\"East-West\""), std::string::npos)
        << lines[0];
    EXPECT_EQ(f.Track("YARD 3").useSpots, 1);
    EXPECT_EQ(f.Active().useSpots[0], 1);
    EXPECT_EQ(f.sound.Played(), std::vector<std::string>{std::string(platform::kOtherTagSound)});
}

TEST(TrackTagTest, SpotNumberingGoesToTheTracksOwnSpotTable) {
    Fixture f;
    // Track indexes 0-2 are taken first; the tag's number 5 must not pick the spot table of track 5.
    const core::SpotCodeRecord before5 = f.Tracks().GetSpotCodeData(5);
    f.Read(TrackTagBytes('N', 5, "B7", 'Y', 'S'));
    const int track = f.TrackIndex("B7");
    // Had the new track landed at index 5, the two checks below would read the same record and
    // could not tell the track's index from the tag's number.
    ASSERT_NE(track, 5);
    EXPECT_EQ(f.Tracks().GetSpotCodeData(track).numbering, core::kSpotsFromSouthEast);
    EXPECT_EQ(f.Tracks().GetSpotCodeData(5).numbering, before5.numbering);
}

TEST(TrackTagTest, ThirdTrackIsRefusedButLogged) {
    Fixture f;
    f.Read(TrackTagBytes('N', 1, "A"));
    f.Read(TrackTagBytes('N', 1, "B"));
    EXPECT_EQ(f.Active().lastTrackUsed, 1);
    // Accepted track tags bring up kActiveTracksScreen, so the screen is moved away by hand first;
    // otherwise a switch made by the refused tag would go unnoticed.
    f.shell.SetCurrentScreen(1);
    const inventory::ActiveTracks before = f.Active();

    f.Read(TrackTagBytes('N', 1, "C"));
    const auto box = f.shell.LastBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(
        box->text,
        "You must end taking inventory on one of the two active tracks before you can start taking inventory on a "
        "new track.");
    EXPECT_EQ(box->caption, "Track Tag Read");
    EXPECT_EQ(box->icon, platform::BoxIcon::Error);
    EXPECT_EQ(f.SlotName(0), "A");
    EXPECT_EQ(f.SlotName(1), "B");
    EXPECT_EQ(f.Active().lastTrackUsed, before.lastTrackUsed);
    EXPECT_EQ(f.shell.CurrentScreen(), 1) << "a refused tag leaves the screen";
    const auto lines = f.LinesWith("tag data.txt", "TRK,");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find("TRK,\"C\""), std::string::npos);
}

TEST(TrackTagTest, CompassFollowsTwoTrackOperation) {
    Fixture f;
    f.Read(TrackTagBytes('N', 1, "A"));
    EXPECT_TRUE(f.LinesWith("comm log.txt", "(Compass)").empty());
    f.Read(TrackTagBytes('N', 1, "B"));
    EXPECT_EQ(f.LinesWith("comm log.txt", "R (Compass) Compass opened").size(), 1u);
    EXPECT_TRUE(f.compassDevice.IsOpen());

    // Ending a track by tag raises the transmit question, so one answer is queued for each end.
    // Ending A leaves one running track, which closes the compass; B stays in slot index 1 and
    // does not move down to 0.
    f.shell.QueueAnswer(BoxResult::No);
    f.Read(TrackTagBytes('N', 9, "A"));  // ends A
    EXPECT_EQ(f.LinesWith("comm log.txt", "R (Compass) Compass closed").size(), 1u);
    EXPECT_FALSE(f.compassDevice.IsOpen());
    EXPECT_EQ(f.Active().lastTrackUsed, 1) << "the remaining slot";

    f.shell.QueueAnswer(BoxResult::No);
    f.Read(TrackTagBytes('N', 9, "B"));
    EXPECT_EQ(f.LinesWith("comm log.txt", "(Compass)").size(), 2u) << "ending the remaining track writes nothing more";
    EXPECT_EQ(f.compassDevice.CloseCount(), 1);
}

TEST(TrackTagTest, AutoSendTransmitsAtOnceWithoutOwner) {
    Fixture f;
    f.Read(TrackTagBytes('W', 1, "A1"));
    core::TrackRecord track = f.Track("A1");
    track.autoSend = 1;
    track.sendEmail = 1;  // refused, as no e-mail is set up: with a window that would show a box
    f.Tracks().UpdateTrackData(f.TrackIndex("A1"), track, core::Saving::Now);

    f.Read(TrackTagBytes('W', 2, "A1"));
    EXPECT_EQ(f.T94Written("A1"), 1) << "transmitted once";
    EXPECT_TRUE(f.shell.Boxes().empty()) << "without a window: no question and no refusal of the e-mail send";
}

TEST(TrackTagTest, EndAnsweredYesOpensTheSendDialog) {
    Fixture f;
    f.Read(TrackTagBytes('W', 1, "A1"));
    // The three entries serve one read in this order: Yes to the transmit question, the e-mail
    // field filled in the dialog that this opens, then Send to leave it. The e-mail setting is
    // what raises the kNoEmailSetup box checked below.
    f.shell.QueueAnswer(BoxResult::Yes);
    f.shell.QueueFill("Send via an Email", "1");
    f.shell.QueueAnswer("Send");
    f.Read(TrackTagBytes('W', 2, "A1"));

    const auto dialogs = f.shell.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.name, "Send Track Inventory");
    EXPECT_EQ(dialogs[0].request.controls[0].value, "A1");
    EXPECT_EQ(f.T94Written("A1"), 1) << "transmitted once";
    EXPECT_EQ(f.BoxTexts().back(), kNoEmailSetup) << "with the dialog's window";
    EXPECT_EQ(f.Track("A1").sendEmail, 1) << "the dialog stores the settings it sends with";
}

TEST(TrackTagTest, EndByTagClearsThePendingSpotAndKeepsStoredSpotUse) {
    Fixture f;
    f.Read(TrackTagBytes('W', 1, "A1"));
    f.Read(SpotTagBytes("A1", "005"));
    ASSERT_EQ(f.Inventory().GetPendingSpot().pending, 1);
    EXPECT_EQ(f.Track("A1").useSpots, 1);

    f.shell.QueueAnswer(BoxResult::No);
    f.Read(TrackTagBytes('W', 2, "A1"));  // the end tag says no spots
    EXPECT_EQ(f.Inventory().GetPendingSpot().pending, 0);
    EXPECT_EQ(f.Track("A1").useSpots, 1) << "the end tag's spot switch is not applied";
}

// A track already stored West - East started again by a tag of another letter: the start stores the letter's
// own code (not reversed by the number), so a menu end, which leaves the orientation, reports the new one.
TEST(TrackTagTest, StartOfAStoredTrackTakesTheTagsLetter) {
    Fixture f;
    f.Read(TrackTagBytes('W', 5, "A1"));
    f.shell.QueueAnswer(BoxResult::No);
    f.Read(TrackTagBytes('W', 6, "A1"));
    ASSERT_EQ(f.Track("A1").orientation, core::kWestEast);

    f.Read(TrackTagBytes('N', 55, "A1"));
    EXPECT_EQ(f.Track("A1").orientation, core::kNorthSouth);
    EXPECT_EQ(f.Active().orientation[0], core::kSouthNorth) << "the running inventory takes the reversed code";
    // No vehicle was read, so this end raises no question and needs no queued answer.
    f.Inventory().EndTrackInventory(0);
    EXPECT_EQ(f.SlotName(0), "");
    EXPECT_EQ(f.Track("A1").orientation, core::kNorthSouth);
}

TEST(EndTrackInventoryTest, MenuEndOffersOnlyTracksWithVehiclesOrSendEmpty) {
    Fixture f;
    f.Read(TrackTagBytes('N', 5, "A1"));
    f.Inventory().EndTrackInventory(0);
    EXPECT_TRUE(f.shell.Boxes().empty()) << "an empty track is not offered";
    EXPECT_EQ(f.SlotName(0), "");
    EXPECT_EQ(f.Track("A1").orientation, core::kNorthSouth);

    // The railcar gives the track something to offer, so this end does ask. The spot tag must come
    // after the railcar, because the next vehicle read would use up the pending spot.
    f.Read(TrackTagBytes('N', 55, "A1"));  // starts again, reversed
    f.Read(f.Railcar("ABC ", 1));
    f.Read(SpotTagBytes("A1", "003"));
    f.shell.QueueAnswer(BoxResult::No);
    f.Inventory().EndTrackInventory(0);
    ASSERT_EQ(f.shell.Boxes().size(), 1u);
    EXPECT_EQ(f.shell.Boxes()[0].text, "Do you want to transmit A1 track's inventory?");
    EXPECT_EQ(f.Track("A1").orientation, core::kNorthSouth) << "the menu end leaves the orientation";
    EXPECT_EQ(f.Inventory().GetPendingSpot().pending, 1) << "and the pending spot";
}

TEST(EndTrackInventoryTest, MenuEndWithAutoSendUsesTheMainWindow) {
    Fixture f;
    f.Read(TrackTagBytes('N', 5, "A1"));
    f.Read(TrackTagBytes('N', 5, "B1"));
    core::TrackRecord track = f.Track("B1");
    track.autoSend = 1;
    track.sendEmptyTrack = 1;
    track.sendEmail = 1;  // refused, as no e-mail is set up: the window's box shows it
    f.Tracks().UpdateTrackData(f.TrackIndex("B1"), track, core::Saving::Now);

    f.Inventory().EndTrackInventory(1);
    EXPECT_EQ(f.SlotName(1), "");
    EXPECT_EQ(f.Active().lastTrackUsed, 0);
    EXPECT_FALSE(f.compassDevice.IsOpen());
    EXPECT_EQ(f.T94Written("B1"), 1) << "transmitted once";
    EXPECT_EQ(f.T94Written("A1"), 0);
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{kNoEmailSetup}) << "with the main window";
}

TEST(TrackTagParseTest, ReadsTheTwentyCharacters) {
    // The two texts are read as one run of 20 characters: TRK, the letter, two digits, ten for the
    // name, the spot switch and the numbering letter. Here the name is LONG, NAME and two blanks,
    // cut to LONGNAME; Y and N follow at positions 16 and 17, counted from 0.
    core::DecodedTagRecord tag{};
    core::SetText(tag.fieldText[0], "TRKE73LONG");
    core::SetText(tag.fieldText[1], "NAME  YN");  // shorter than 10: blank-filled
    const inventory::TrackTag t = inventory::ParseTrackTag(tag);
    ASSERT_TRUE(t.isTrackTag);
    EXPECT_EQ(t.orientation, core::kEastWest);
    EXPECT_EQ(t.number, 73);
    EXPECT_EQ(t.name, "LONGNAME");
    EXPECT_EQ(t.useSpots, 1);
    EXPECT_EQ(t.numbering, core::kSpotsFromNorthWest);
    // The parser keeps the letter's own code; the reversal by the number 73 is left to
    // EffectiveOrientation.
    EXPECT_EQ(inventory::EffectiveOrientation(t), core::kWestEast);

    core::SetText(tag.fieldText[0], "TRKX4x    ");
    core::SetText(tag.fieldText[1], "      N   ");
    const inventory::TrackTag odd = inventory::ParseTrackTag(tag);
    EXPECT_EQ(odd.orientation, 0);
    EXPECT_EQ(odd.number, 0) << "not two digits";
    EXPECT_EQ(odd.name, " ") << "the first character is never removed";
    EXPECT_EQ(odd.numbering, core::kSpotsNoEnd) << "the numbering letter counts only with Y";

    core::SetText(tag.fieldText[0], "SPOTA1    ");
    EXPECT_FALSE(inventory::ParseTrackTag(tag).isTrackTag);
}

TEST(TrackTagTest, TagWithoutOrientationLetterKeepsTheTracksOrientation) {
    Fixture f;
    f.Read(TrackTagBytes('E', 5, "A1"));
    f.shell.QueueAnswer(BoxResult::No);
    f.Read(TrackTagBytes('E', 6, "A1"));
    ASSERT_EQ(f.Track("A1").orientation, core::kEastWest);

    // X sets no direction, so the stored one stands in for it at the start. It also survives the
    // end tag, whose number 60 changes nothing here.
    f.Read(TrackTagBytes('X', 5, "A1"));
    EXPECT_EQ(f.Active().orientation[0], core::kEastWest) << "the inventory takes the track's orientation";
    EXPECT_EQ(f.Track("A1").orientation, core::kEastWest);
    f.shell.QueueAnswer(BoxResult::No);
    f.Read(TrackTagBytes('X', 60, "A1"));
    EXPECT_EQ(f.SlotName(0), "") << "the tag still ends the inventory";
    EXPECT_EQ(f.Track("A1").orientation, core::kEastWest);
}

}  // namespace
}  // namespace inventorytest
