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

// One working track "A" (index 4) and the Phantom track.
class TrackListsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f = std::make_unique<TrackStoreFixture>();
        f->DefineTrack(kTrack, "A");
    }

    RailVehicleRecord& Raw(int index) { return f->vehicles->MutableRailCarTable()[index]; }
    TrackStatusRecord Status(int track = kTrack) const { return f->tracks->GetTrackStatus(track); }
    void SetStatus(int first, int last, int track = kTrack) {
        TrackStatusRecord s = f->tracks->GetTrackStatus(track);
        s.firstVehicle = first;
        s.lastVehicle = last;
        f->tracks->UpdateTrackStatus(track, s, core::Saving::Later);
    }

    static constexpr int kTrack = 4;
    std::unique_ptr<TrackStoreFixture> f;
};

TEST_F(TrackListsTest, VehiclesAreAppendedInReadOrder) {
    const std::vector<int> added = f->AddOnTrack("A", 3);
    EXPECT_EQ(f->TrackOrder(kTrack), added);
    EXPECT_EQ(Status().firstVehicle, added[0]);
    EXPECT_EQ(Status().lastVehicle, added[2]);
    EXPECT_EQ(Raw(added[0]).prevOnTrack, -1);
    EXPECT_EQ(Raw(added[2]).nextOnTrack, -1);
    EXPECT_EQ(Raw(added[1]).prevOnTrack, added[0]);
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), 3);
    // Positions count from 1, unlike the table indexes.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(f->vehicles->CalculatePositionOnTrack(added[p]), p + 1);

    const int loose = f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle(""), true);
    EXPECT_EQ(f->vehicles->CalculatePositionOnTrack(loose), 1) << "a vehicle on no track is position 1";
    // The vehicle is stored even though its track name matches no track; it just joins no list,
    // and the count of A stays at 3.
    const int unknown = f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle("Nowhere"), true);
    EXPECT_EQ(Raw(unknown).prevOnTrack, -1) << "a track that does not exist links nothing";
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), 3);
    EXPECT_TRUE(f->TrapTexts().empty());
}

struct UnlinkCase {
    const char* label;
    int count;     // vehicles on the track
    int position;  // 0-based position deleted
};

class UnlinkTest : public TrackListsTest, public ::testing::WithParamInterface<UnlinkCase> {};

// The expected order comes from removing the victim from the test's own vector, so the list, its
// two ends and its count are all compared with something the store did not compute.
TEST_P(UnlinkTest, DeleteRailCarDataClosesTheGap) {
    const UnlinkCase& c = GetParam();
    std::vector<int> added = f->AddOnTrack("A", c.count);
    const int victim = added[c.position];
    ASSERT_EQ(f->vehicles->DeleteRailCarData(victim, true), 0);
    added.erase(added.begin() + c.position);
    EXPECT_EQ(f->TrackOrder(kTrack), added);
    EXPECT_EQ(Status().firstVehicle, added.empty() ? -1 : added.front());
    EXPECT_EQ(Status().lastVehicle, added.empty() ? -1 : added.back());
    // Calling front or back on an empty vector is undefined, and the Only case leaves nothing on
    // the track.
    if (!added.empty()) {
        EXPECT_EQ(Raw(added.front()).prevOnTrack, -1);
        EXPECT_EQ(Raw(added.back()).nextOnTrack, -1);
    }
    EXPECT_EQ(f->vehicles->GetRailCarData(victim).inUse, 0);
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), c.count - 1);
    EXPECT_TRUE(f->TrapTexts().empty());
}

// The same unlinking as in a delete, but the vehicle stays in the table. Its track name and both
// links are reset, so it can be put on another track without leading back into the old list.
TEST_P(UnlinkTest, DeleteRailCarFromTrackKeepsTheRecord) {
    const UnlinkCase& c = GetParam();
    std::vector<int> added = f->AddOnTrack("A", c.count);
    const int victim = added[c.position];
    f->vehicles->DeleteRailCarFromTrack(victim);
    added.erase(added.begin() + c.position);
    EXPECT_EQ(f->TrackOrder(kTrack), added);
    EXPECT_EQ(Status().firstVehicle, added.empty() ? -1 : added.front());
    EXPECT_EQ(Status().lastVehicle, added.empty() ? -1 : added.back());
    const RailVehicleRecord r = f->vehicles->GetRailCarData(victim);
    EXPECT_EQ(r.inUse, 1);
    EXPECT_EQ(r.track[0], '\0');
    EXPECT_EQ(r.prevOnTrack, -1);
    EXPECT_EQ(r.nextOnTrack, -1);
    EXPECT_TRUE(f->TrapTexts().empty());
}

// Each position changes something different: First moves the recorded first, Last the recorded
// last, Middle only the links of the two neighbours, and Only sets both ends to -1.
INSTANTIATE_TEST_SUITE_P(Positions, UnlinkTest,
                         ::testing::Values(UnlinkCase{"First", 3, 0}, UnlinkCase{"Middle", 3, 1},
                                           UnlinkCase{"Last", 3, 2}, UnlinkCase{"Only", 1, 0}),
                         [](const ::testing::TestParamInfo<UnlinkCase>& info) {
                             return std::string(info.param.label);
                         });

// The delete unlinks the read order before it compares the vehicle with the recorded first of its
// track. A result of 1 therefore does not mean that nothing happened: the vehicle stays in use,
// but the next one already has prevAdded -1 and the table has been saved.
TEST_F(TrackListsTest, AWrongRecordedFirstStopsTheDeleteAfterTheReadOrderChanged) {
    const std::vector<int> added = f->AddOnTrack("A", 3);
    SetStatus(added[1], added[2]);  // damaged: the first vehicle is not the recorded first
    const int saves = f->files.railCarSaves;
    EXPECT_EQ(f->vehicles->DeleteRailCarData(added[0], true), 1);
    const auto traps = f->Traps();
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(traps[0].text, "First car in track not correct - DeleteRailCarData");
    EXPECT_EQ(traps[0].index1, added[0]);
    // The trap carries the vehicle first and the recorded end second, which shows how the two
    // disagree.
    EXPECT_EQ(traps[0].index2, added[1]);
    EXPECT_EQ(f->vehicles->GetRailCarData(added[0]).inUse, 1) << "the record stays in use";
    EXPECT_EQ(f->vehicles->GetRailCarData(added[1]).prevAdded, -1) << "the read order was already changed";
    EXPECT_EQ(Status().firstVehicle, added[1]);
    EXPECT_EQ(f->files.railCarSaves, saves + 1) << "the read-order change is written";
}

TEST_F(TrackListsTest, AWrongRecordedLastStopsTheDelete) {
    const std::vector<int> added = f->AddOnTrack("A", 3);
    // The mirror case: the vehicle without a successor is the third, but the status names the
    // second as last.
    SetStatus(added[0], added[1]);
    EXPECT_EQ(f->vehicles->DeleteRailCarData(added[2], true), 1);
    const auto traps = f->Traps();
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(traps[0].text, "Last car in track not correct - DeleteRailCarData");
    EXPECT_EQ(traps[0].index2, added[1]);
    EXPECT_EQ(f->vehicles->GetRailCarData(added[2]).inUse, 1);
}

// Where DeleteRailCarData stops at a wrong end, this method only reports it and finishes taking
// the vehicle off. The recorded first already named the other vehicle, so it stays as it is.
TEST_F(TrackListsTest, DeleteRailCarFromTrackReportsAWrongFirstAndGoesOn) {
    const std::vector<int> added = f->AddOnTrack("A", 2);
    SetStatus(added[1], added[1]);
    f->vehicles->DeleteRailCarFromTrack(added[0]);
    const auto traps = f->Traps();
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(traps[0].text, "First car in track not correct - DeleteRailCarFromTrack");
    EXPECT_EQ(traps[0].index2, added[1]);
    EXPECT_EQ(f->vehicles->GetRailCarData(added[0]).track[0], '\0');
    EXPECT_EQ(Status().firstVehicle, added[1]);
    EXPECT_EQ(Raw(added[1]).prevOnTrack, -1);

    // A wrong last is reported with the delete's own text.
    f->ClearLog();
    const int third = f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle("A"), true);
    // The third vehicle is linked behind the second, and then the recorded last is set back to the
    // second so that it is out of date.
    SetStatus(added[1], added[1]);
    f->vehicles->DeleteRailCarFromTrack(third);
    EXPECT_EQ(f->TrapTexts(), std::vector<std::string>{"Last car in track not correct - DeleteRailCarData"});
}

TEST_F(TrackListsTest, MoveToPhantomTrack) {
    const std::vector<int> added = f->AddOnTrack("A", 2);
    f->vehicles->Displayed().SetDisplayedVehicle(f->vehicles->GetRailCarData(added[0]), false);

    f->vehicles->DeleteRailCarFromTrack(added[0]);
    f->vehicles->MoveToPhantomTrack(added[0]);
    EXPECT_EQ(Status(kPhantomTrack).firstVehicle, added[0]) << "an empty Phantom track gets it as first and last";
    EXPECT_EQ(Status(kPhantomTrack).lastVehicle, added[0]);
    RailVehicleRecord r = f->vehicles->GetRailCarData(added[0]);
    EXPECT_EQ(std::string(TextOf(r.track)), "Phantom");
    EXPECT_EQ(r.orientation, 0);
    EXPECT_EQ(r.prevOnTrack, -1);
    EXPECT_EQ(std::string(TextOf(r.history[0].track)), "Phantom");
    EXPECT_EQ(std::string(TextOf(r.history[1].track)), "A");
    EXPECT_EQ(r.history[2].used, 0) << "the move writes only the entry of the new track name";
    EXPECT_EQ(std::string(TextOf(f->vehicles->Displayed().GetDisplayedVehicle().track)), "Phantom");

    f->vehicles->DeleteRailCarFromTrack(added[1]);
    f->vehicles->MoveToPhantomTrack(added[1]);
    EXPECT_EQ(f->TrackOrder(kPhantomTrack), added);
    EXPECT_EQ(Status(kPhantomTrack).lastVehicle, added[1]);
    EXPECT_EQ(Status().firstVehicle, -1);
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kPhantomTrack), 2);
    EXPECT_TRUE(f->TrapTexts().empty());
}

// Only the list of the given track goes: vehicles, comments and both recorded ends. Track B shares
// the same table and must keep its order.
TEST_F(TrackListsTest, DeleteAllCarsOnTrack) {
    f->DefineTrack(5, "B");
    const std::vector<int> onA = f->AddOnTrack("A", 4);
    const std::vector<int> onB = f->AddOnTrack("B", 2);
    ASSERT_EQ(f->vehicles->SetCarComments(onA[1], "dent"), 1);
    f->vehicles->DeleteAllCarsOnTrack(kTrack);
    for (int i : onA) EXPECT_EQ(f->vehicles->GetRailCarData(i).inUse, 0);
    EXPECT_EQ(f->vehicles->AreCarComments(onA[1]), 0) << "comments go with the vehicles";
    EXPECT_EQ(Status().firstVehicle, -1);
    EXPECT_EQ(Status().lastVehicle, -1);
    EXPECT_EQ(f->TrackOrder(5), onB);
    EXPECT_TRUE(f->TrapTexts().empty());
}

TEST_F(TrackListsTest, DeleteAllCarsOnTrackEndsOnABrokenList) {
    const std::vector<int> added = f->AddOnTrack("A", 3);
    // Damaged: the first vehicle claims a predecessor, so its delete never moves the recorded first.
    Raw(added[0]).prevOnTrack = added[2];
    f->vehicles->DeleteAllCarsOnTrack(kTrack);
    EXPECT_EQ(Status().firstVehicle, -1);
    EXPECT_EQ(Status().lastVehicle, -1);
    const auto traps = f->Traps();
    // The deletes before the loop gives up may report traps of their own, so only the last one is
    // compared. After it the ends are forced to -1, because a recorded first that never moves
    // would keep the loop running.
    ASSERT_FALSE(traps.empty());
    EXPECT_EQ(traps.back().text, "Database error - DeleteRailCarFromTrack");
    EXPECT_EQ(traps.back().index1, kTrack);

    // A recorded first that leaves the table ends the loop at once.
    f->ClearLog();
    // Here no vehicle can be looked up at all, so there is one trap and no attempt to delete.
    SetStatus(123456, 5);
    f->vehicles->DeleteAllCarsOnTrack(kTrack);
    EXPECT_EQ(Status().firstVehicle, -1);
    EXPECT_EQ(Status().lastVehicle, -1);
    EXPECT_EQ(f->TrapTexts(), std::vector<std::string>{"Car link out of range - DeleteAllCarsOnTrack"});
}

// The walk counts the first vehicle, finds that the second points to itself, and stops without
// counting it, which gives 1. It also sets that link to -1, so the next walk counts the second
// vehicle normally and gives 2. The third is no longer reached going forward.
TEST_F(TrackListsTest, ACarThatPointsToItselfIsCountedOutAndRepaired) {
    const std::vector<int> added = f->AddOnTrack("A", 3);
    Raw(added[1]).nextOnTrack = added[1];
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), 1);
    const auto traps = f->Traps();
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(traps[0].text, "The next car is the same as this car - GetTrackCarCount");
    EXPECT_EQ(traps[0].index1, kTrack);
    EXPECT_EQ(Raw(added[1]).nextOnTrack, -1);
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), 2) << "the repaired list ends at the second vehicle";
}

TEST_F(TrackListsTest, LoopsAreCutWherePassedAgain) {
    const std::vector<int> added = f->AddOnTrack("A", 4);
    // Unlike a vehicle that points to itself, this loop is noticed only on the return to the
    // second vehicle. By then all four have been counted, so the count is right and only the
    // closing link is cut.
    Raw(added[3]).nextOnTrack = added[1];  // the last leads back to the second
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), 4);
    EXPECT_EQ(f->TrapTexts(), std::vector<std::string>{"Track list loops back to an earlier car - GetTrackCarCount"});
    EXPECT_EQ(Raw(added[3]).nextOnTrack, -1);
    EXPECT_EQ(f->TrackOrder(kTrack), added);

    // A loop of previous links: the walk to the head ends, and the position still comes out.
    f->ClearLog();
    // Going back from the third vehicle the walk passes the second and the first and then meets
    // the third again. The link of the first is cut, it becomes the head, and counting forward
    // from it gives 3.
    Raw(added[0]).prevOnTrack = added[2];
    EXPECT_EQ(f->vehicles->CalculatePositionOnTrack(added[2]), 3);
    EXPECT_EQ(f->TrapTexts(),
              std::vector<std::string>{"Track list loops back to an earlier car - CalculatePositionOnTrack"});
    EXPECT_EQ(Raw(added[0]).prevOnTrack, -1);

    // A loop on the way to the head cuts there: positions count from the cut.
    f->ClearLog();
    // The way back from the fourth vehicle now ends at the second, which becomes the head. Counted
    // from there the fourth is at position 3, although three vehicles still stand before it going
    // forward from the recorded first.
    Raw(added[1]).prevOnTrack = added[1];
    EXPECT_EQ(f->vehicles->CalculatePositionOnTrack(added[3]), 3);
    const auto traps = f->TrapTexts();
    ASSERT_GE(traps.size(), 1u);
    EXPECT_EQ(traps[0], "The previous car is the same as this car - CalculatePositionOnTrack");
}

TEST_F(TrackListsTest, APositionComesFromThePreviousLinksWhenTheNextLinksDoNotLeadToTheVehicle) {
    const std::vector<int> added = f->AddOnTrack("A", 3);
    Raw(added[1]).nextOnTrack = -1;  // damaged: the list ends early going forward
    // Going back from the third vehicle takes in three records, but going forward from the head
    // ends at the second. The count of the way back is used, and the trap names the vehicle and
    // the head it was not reached from.
    EXPECT_EQ(f->vehicles->CalculatePositionOnTrack(added[2]), 3);
    const auto traps = f->Traps();
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(traps[0].text, "Car not reached from the head of its track - CalculatePositionOnTrack");
    EXPECT_EQ(traps[0].index1, added[2]);
    EXPECT_EQ(traps[0].index2, added[0]);
}

// The vehicle is already the recorded last, so a plain append would make it its own predecessor
// and successor. The walks treat such a link as damage, so appending again must leave the list
// unchanged.
TEST_F(TrackListsTest, AppendingTheLastVehicleAgainNeverLinksItToItself) {
    const std::vector<int> added = f->AddOnTrack("A", 2);
    f->vehicles->UpdateLastTrackData(added[1]);
    EXPECT_EQ(Raw(added[1]).prevOnTrack, added[0]);
    EXPECT_EQ(Raw(added[1]).nextOnTrack, -1);
    EXPECT_EQ(f->TrackOrder(kTrack), added);
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), 2);
    EXPECT_TRUE(f->TrapTexts().empty());
}

TEST_F(TrackListsTest, LinksOutsideTheTableEndTheListAndAreRepaired) {
    const std::vector<int> added = f->AddOnTrack("A", 3);
    // Only -1 marks a proper end. Any other value outside the table, such as 2000 here or -7
    // below, also ends the walk, but it is reported and replaced by -1.
    Raw(added[1]).nextOnTrack = 2000;
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), 2);
    auto traps = f->Traps();
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(traps[0].text, "Car link out of range - GetTrackCarCount");
    EXPECT_EQ(traps[0].index2, 2000);
    EXPECT_EQ(Raw(added[1]).nextOnTrack, -1);

    f->ClearLog();
    Raw(added[2]).prevOnTrack = -7;
    // With its previous link cut, the third vehicle counts as the head of its own list, so its
    // position is 1 and no longer 3.
    EXPECT_EQ(f->vehicles->CalculatePositionOnTrack(added[2]), 1);
    EXPECT_EQ(Raw(added[2]).prevOnTrack, -1);
    EXPECT_EQ(f->TrapTexts().at(0), "Car link out of range - CalculatePositionOnTrack");

    // A status end out of the table.
    f->ClearLog();
    // Both ends are bad, but the count looks only at the first and repairs it. The bad last is
    // found later by the append, which then treats the track as empty and makes the vehicle both
    // first and last.
    SetStatus(-2, 99999);
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), 0);
    EXPECT_EQ(Status().firstVehicle, -1);
    f->vehicles->UpdateLastTrackData(added[0]);
    EXPECT_EQ(Status().firstVehicle, added[0]);
    EXPECT_EQ(Status().lastVehicle, added[0]);
    EXPECT_EQ(Raw(added[0]).prevOnTrack, -1);
    traps = f->Traps();
    ASSERT_EQ(traps.size(), 2u);
    EXPECT_EQ(traps[0].text, "Car link out of range - GetTrackCarCount");
    EXPECT_EQ(traps[1].text, "Car link out of range - UpdateLastTrackData");
    EXPECT_EQ(traps[1].index2, 99999);

    // Links out of the table in a deleted record are not followed.
    f->ClearLog();
    // One bad link in each list gives one trap for each. Both are treated as having no successor,
    // so the delete still succeeds and leaves the track empty.
    Raw(added[0]).nextAdded = 70000;
    Raw(added[0]).nextOnTrack = -300;
    EXPECT_EQ(f->vehicles->DeleteRailCarData(added[0], true), 0);
    EXPECT_EQ(Status().firstVehicle, -1);
    EXPECT_EQ(f->TrapTexts(), (std::vector<std::string>{"Car link out of range - DeleteRailCarData",
                                                        "Car link out of range - DeleteRailCarData"}));
}

// Guards the limit of the loop check: a good list may be as long as the table, so a walk that gave
// up one step earlier would report a loop where there is none.
TEST_F(TrackListsTest, PositionsAndCountsOnAFullTableLongList) {
    // The longest list there can be: every vehicle on one track.
    const std::vector<int> added = f->AddOnTrack("A", kRailVehicleCount);
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), kRailVehicleCount);
    EXPECT_EQ(f->vehicles->CalculatePositionOnTrack(added.back()), kRailVehicleCount);
    // The loop now spans the whole table. Each vehicle is passed once before the first comes round
    // again, so the count stays the same and only the closing link is removed.
    Raw(added.back()).nextOnTrack = added.front();
    EXPECT_EQ(f->vehicles->GetTrackCarCount(kTrack), kRailVehicleCount);
    EXPECT_EQ(Raw(added.back()).nextOnTrack, -1);
}

}  // namespace
}  // namespace core
