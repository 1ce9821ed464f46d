#include "inventory/inventory.h"

#include <gtest/gtest.h>

#include "tests/inventory/inventory_fixture.h"
#include "ui/dialogs/start_track_dialog.h"

namespace inventorytest {
namespace {

TEST(ActiveTracksTest, StartValuesTakeTheSetupsDefaultOrientation) {
    Fixture f;
    core::SetupRecord setup = f.Settings().GetSetupRecord();
    core::SetText(setup.DefaultOrientation, "South - North");
    f.Settings().UpdateSetupRecord(setup);
    // The changed setup must be stored first, because the start values take the orientation from
    // there.
    f.Inventory().ApplyStartValues();
    inventory::ActiveTracks active = f.Active();
    for (int slot = 0; slot < inventory::kSlotCount; ++slot) {
        EXPECT_EQ(active.orientation[slot], core::kSouthNorth);
        EXPECT_STREQ(active.trackName[slot], "");
        EXPECT_EQ(active.nextSpot[slot], -1);
        EXPECT_EQ(active.useSpots[slot], 0);
    }
    EXPECT_EQ(active.lastTrackUsed, -1);

    core::SetText(setup.DefaultOrientation, "");
    f.Settings().UpdateSetupRecord(setup);
    f.Inventory().ApplyStartValues();
    EXPECT_EQ(f.Active().orientation[0], core::kWestEast) << "3 when the setup names none";
}

TEST(ActiveTracksTest, NoneInSlot2CountsAsFree) {
    inventory::ActiveTracks active{};
    core::SetText(active.trackName[0], "none");
    core::SetText(active.trackName[1], "none");
    EXPECT_TRUE(inventory::SlotActive(active, 0)) << "only slot 2 has the free marker";
    EXPECT_FALSE(inventory::SlotActive(active, 1));
    EXPECT_FALSE(inventory::TwoTrackMode(active));
    // Searching by name still finds slot 1, where "none" is an ordinary name.
    EXPECT_EQ(inventory::SlotOfTrack(active, "none"), 0);
}

TEST(ActiveTracksTest, TrackTagWithSlot2NoneStartsInSlot1WithoutCompass) {
    Fixture f;
    inventory::ActiveTracks active = f.Active();
    // With the marker counted as free, one track runs after the read and the compass stays closed.
    core::SetText(active.trackName[1], "none");
    f.Inventory().SetActiveTracks(active);
    f.Read(TrackTagBytes('N', 1, "A"));
    EXPECT_EQ(f.SlotName(0), "A");
    EXPECT_EQ(f.Active().lastTrackUsed, 0);
    EXPECT_FALSE(f.compassDevice.IsOpen());
}

// Under a site entry edition the intake hands the reads to the edition's entry, so a track tag opens no
// track inventory and a vehicle read stands on no track.
TEST(InventoryTest, SiteEditionReadsGoToTheSiteEntryNotToTheTrackInventories) {
    Fixture f(Fixture::EditionOptions(12));
    f.Read(TrackTagBytes('N', 1, "A1"));
    EXPECT_EQ(f.SlotName(0), "");
    f.Read(f.Railcar("ABC ", 1));
    EXPECT_TRUE(f.NumbersOn("A1").empty());
    EXPECT_EQ(f.InUseCount(), 1);
    EXPECT_TRUE(f.LinesWith("maint log.txt", "handled by the generic handlers").empty());
}

TEST(InventoryTest, TransponderReadLeavesTheInventoryAlone) {
    Fixture f(Fixture::EditionOptions(7));
    f.shell.QueueFill(ui::start_dialog::kTrack1, "A1");
    f.shell.QueueAnswer("OK");
    f.Inventory().StartTrack();
    f.Read(f.Railcar("ABC ", 1));
    const inventory::ActiveTracks before = f.Active();
    const std::vector<int> onTrack = f.OnTrack("A1");
    f.Read(Bytes(20, 0));  // a transponder of all-zero bits
    EXPECT_EQ(f.OnTrack("A1"), onTrack);
    EXPECT_EQ(f.InUseCount(), 1);
    EXPECT_EQ(f.Active().lastTrackUsed, before.lastTrackUsed);
    EXPECT_STREQ(f.Vehicles().Displayed().GetDisplayedVehicle().tag.fieldText[5], "Ok");
    EXPECT_EQ(f.LinesWith("tag data.txt", "TTC,").size(), 1u);
}

}  // namespace
}  // namespace inventorytest
