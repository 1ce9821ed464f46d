#include "core/tables/rail_vehicles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/counting_store_files.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

using testsupport::TrackStoreFixture;

// Copies the text, so the result stays valid after the record passed in is gone.
std::string TrackOf(const RailVehicleRecord& r) { return std::string(TextOf(r.track)); }

TEST(RailVehicles, InitRailCarRecordGivesTheInitialValues) {
    RailVehicleRecord r;
    // The record starts as garbage, so that a field the initialiser skips shows up as 0xAB instead
    // of passing as an accidental zero.
    std::memset(&r, 0xAB, sizeof r);
    RailVehicles::InitRailCarRecord(r);
    EXPECT_EQ(r.inUse, 0) << "the bytes the store does not set are written as zeros";
    for (char byte : r.barcode) EXPECT_EQ(byte, 0);
    for (std::uint8_t byte : r.unset1) EXPECT_EQ(byte, 0);
    EXPECT_EQ(r.tag.rawData[0], 0);
    EXPECT_EQ(r.tag.valid, 0);
    for (const auto& text : r.tag.fieldText) EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(r.tag.fieldCount, 0);
    EXPECT_EQ(r.tag.formatCode, -1);
    EXPECT_EQ(r.tag.equipmentGroup, -1);
    EXPECT_EQ(TrackOf(r), "");
    EXPECT_EQ(r.reserved1, -1);
    EXPECT_EQ(r.orientation, 0);
    for (const auto& field : r.fields) EXPECT_EQ(field[0], '\0');
    EXPECT_EQ(r.manual, 0);
    EXPECT_EQ(r.recordTime, 0u);
    // Links start at -1 because 0 is the index of a real vehicle: a zeroed link would point at the
    // first record.
    for (std::int32_t link :
         {r.ownIndex, r.prevAdded, r.nextAdded, r.prevOnTrack, r.nextOnTrack, r.comments, r.spot, r.heading}) {
        EXPECT_EQ(link, -1);
    }
    for (const auto& entry : r.history) EXPECT_EQ(entry.used, 0);
    for (std::uint8_t flag : r.flags) EXPECT_EQ(flag, 0);
    EXPECT_EQ(std::string(TextOf(r.reserved4)), "N");
    EXPECT_EQ(std::string(TextOf(r.reserved5)), "E");
    EXPECT_EQ(std::string(TextOf(r.yard)), "");
}

// Each refused call must report one trap with the exact text and leave the table and its files as
// they were. Index 2000 lies past the table, -1 before it, and record 5 is inside it but unused,
// so the range check and the in-use check are met separately.
TEST(RailVehicles, IndexAndUnusedRecordFaultsReportTheirTexts) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    RailVehicleRecord first = TrackStoreFixture::Vehicle("");
    // Marks record 0, because GetRailCarData with an index outside the table answers with that
    // record and the first case has to recognise it.
    SetText(first.fields[kFieldStatus], "first");
    ASSERT_EQ(v.AddRailCarData(first, false), 0);
    // The add above is part of the set-up; resetting the counters here lets the save check after
    // the loop count only what the refused calls write.
    f->files = testsupport::CountingStoreFiles{};

    struct Case {
        const char* text;
        std::function<void()> call;
    };
    const RailVehicleRecord other = TrackStoreFixture::Vehicle("X");
    // The name inside a text is not always that of the method called: DeleteAllCarsOnTrack reports
    // as DeleteRailCarFromTrack, and GetCarComments and SetCarComments report as
    // DeleteCarComments. Changing a text in the store therefore has to be matched here by case,
    // not by method name.
    const Case cases[] = {
        {"Rail car index error - GetRailCarData",
         [&] { EXPECT_EQ(std::string(TextOf(v.GetRailCarData(2000).fields[kFieldStatus])), "first"); }},
        {"Rail car index error - UpdateRailCarData", [&] { v.UpdateRailCarData(-1, other); }},
        {"Rail car index error - DeleteRailCarData", [&] { EXPECT_EQ(v.DeleteRailCarData(2000, true), 1); }},
        {"Deleting an unused record - DeleteRailCarData", [&] { EXPECT_EQ(v.DeleteRailCarData(5, true), 1); }},
        {"Rail car index error - DeleteRailCarFromTrack", [&] { v.DeleteRailCarFromTrack(-1); }},
        {"Deleting an unused record - DeleteRailCarFromTrack", [&] { v.DeleteRailCarFromTrack(5); }},
        {"Rail car index error - MoveToPhantomTrack", [&] { v.MoveToPhantomTrack(2000); }},
        {"Rail car index error - DeleteRailCarFromTrack", [&] { v.DeleteAllCarsOnTrack(100); }},
        {"Car index error - UpdateLastTrackData", [&] { v.UpdateLastTrackData(2000); }},
        {"Track index error - GetTrackCarCount", [&] { EXPECT_EQ(v.GetTrackCarCount(100), 0); }},
        {"Trying to get rail car count on unused track - GetTrackCarCount",
         [&] { EXPECT_EQ(v.GetTrackCarCount(5), 0); }},
        {"Vehicle index error - CalculatePositionOnTrack", [&] { EXPECT_EQ(v.CalculatePositionOnTrack(2000), 0); }},
        {"Requesting data on an unused record - CalculatePositionOnTrack",
         [&] { EXPECT_EQ(v.CalculatePositionOnTrack(5), 0); }},
        {"Rail car index error - AreCarComments", [&] { EXPECT_EQ(v.AreCarComments(2000), 0); }},
        {"Rail car index error - DeleteCarComments", [&] { EXPECT_EQ(v.GetCarComments(-1), ""); }},
        {"Rail car index error - DeleteCarComments", [&] { EXPECT_EQ(v.SetCarComments(2000, "x"), 0); }},
        {"Rail car index error - DeleteCarComments", [&] { EXPECT_EQ(v.DeleteCarComments(2000), 0); }},
    };
    // Clearing the log first ties each trap to its own case. The count is asserted, not just
    // expected, because the next line reads traps[0].
    for (const Case& c : cases) {
        f->ClearLog();
        c.call();
        const auto traps = f->TrapTexts();
        ASSERT_EQ(traps.size(), 1u) << c.text;
        EXPECT_EQ(traps[0], c.text);
    }
    EXPECT_EQ(f->files.railCarSaves, 0) << "a refused operation writes nothing";
    // The calls above included deletes on both sides of the in-use check, so vehicle 0 must still
    // be there and record 5 must still be free.
    EXPECT_EQ(v.GetRailCarData(0).inUse, 1);
    EXPECT_EQ(v.GetRailCarData(5).inUse, 0);
}

// Each add takes a free slot and hangs the new vehicle behind the last one read: it gets prevAdded
// from the old tail, the old tail gets nextAdded, and LastVehicleIndex moves to the new index.
TEST(RailVehicles, AddRailCarDataLinksTheReadOrder) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    // An empty table answers -1, not 0, while three vehicles answer 3, so the result cannot be
    // used as a plain count without a check.
    EXPECT_EQ(v.GetRailCarSlotsUsed(), -1);
    EXPECT_EQ(v.AddRailCarData(TrackStoreFixture::Vehicle(""), false), 0);
    EXPECT_EQ(v.AddRailCarData(TrackStoreFixture::Vehicle(""), false), 1);
    EXPECT_EQ(v.AddRailCarData(TrackStoreFixture::Vehicle(""), false), 2);
    EXPECT_EQ(v.GetRailCarSlotsUsed(), 3);
    EXPECT_EQ(f->LastVehicleIndex(), 2);
    for (int i = 0; i < 3; ++i) {
        const RailVehicleRecord r = v.GetRailCarData(i);
        EXPECT_EQ(r.inUse, 1);
        EXPECT_EQ(r.ownIndex, i);
        EXPECT_EQ(r.prevAdded, i - 1);
        EXPECT_EQ(r.nextAdded, i == 2 ? -1 : i + 1);
    }
    // A freed slot is reused first; the read order still ends with the newest.
    ASSERT_EQ(v.DeleteRailCarData(1, true), 0);
    EXPECT_EQ(v.AddRailCarData(TrackStoreFixture::Vehicle(""), false), 1);
    // With vehicle 1 deleted the read order is 0, 2. The new vehicle in slot 1 makes it 0, 2, 1,
    // so from here on the order of the slots and the order of reading differ.
    EXPECT_EQ(v.GetRailCarData(1).prevAdded, 2);
    EXPECT_EQ(v.GetRailCarData(2).nextAdded, 1);
    EXPECT_EQ(v.GetRailCarData(0).nextAdded, 2);
    EXPECT_EQ(f->LastVehicleIndex(), 1);
    EXPECT_EQ(v.GetRailCarSlotsUsed(), 3);
}

// The stored tail is read from a file and can be wrong in two ways: outside the table, which is
// reported, or inside the table but naming an unused record, which is not. In both cases the new
// vehicle is stored and starts a list of its own with prevAdded -1.
TEST(RailVehicles, AddRailCarDataStartsANewReadOrderFromABadLastVehicleIndex) {
    auto f = std::make_unique<TrackStoreFixture>();
    SetupRecord setup = f->settings->GetSetupRecord();
    setup.LastVehicleIndex = 5000;  // from a damaged option file
    f->settings->UpdateSetupRecord(setup);
    EXPECT_EQ(f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle(""), false), 0);
    EXPECT_EQ(f->vehicles->GetRailCarData(0).prevAdded, -1);
    EXPECT_EQ(f->TrapTexts(), std::vector<std::string>{"Last vehicle index error - AddRailCarData"});

    // A last vehicle that is no longer in the table (the table starts empty in some editions) is quietly
    // dropped.
    f->vehicles->ClearRailCarTable();
    f->ClearLog();
    setup = f->settings->GetSetupRecord();
    // Index 7 passes a range check, but after the clear its record is unused, so the in-use state
    // has to decide.
    setup.LastVehicleIndex = 7;
    f->settings->UpdateSetupRecord(setup);
    EXPECT_EQ(f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle(""), false), 0);
    EXPECT_EQ(f->vehicles->GetRailCarData(0).prevAdded, -1);
    EXPECT_EQ(f->vehicles->GetRailCarData(7).nextAdded, 0) << "record 7 was not written";
    EXPECT_TRUE(f->TrapTexts().empty());
}

// When no slot is free, the vehicle with the smallest recordTime makes room, and among equal times
// the lowest index goes first. The removal is a full delete: comments are freed and the read order
// is closed before the new vehicle is appended.
TEST(RailVehicles, AFullTableReplacesTheOldestVehicleLowestIndexFirst) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    for (int i = 0; i < kRailVehicleCount; ++i) {
        // Vehicles 3 and 7 tie at 500, so 3 must go first and 7 next. Vehicle 1 holds 0xFFFFFFF0,
        // the newest time when compared as unsigned; a signed comparison would see a negative
        // number and remove it as the oldest.
        const std::uint32_t time = (i == 3 || i == 7) ? 500u : (i == 1 ? 0xFFFFFFF0u : 1000u);
        ASSERT_EQ(v.AddRailCarData(TrackStoreFixture::Vehicle("", time), false), i);
    }
    ASSERT_EQ(v.SetCarComments(3, "old"), 1);
    ASSERT_EQ(v.SetCarComments(7, "keep"), 1);
    // The pool position is kept now, because the record that replaces vehicle 3 has -1 in this
    // field.
    const std::int32_t oldComments = v.GetRailCarData(3).comments;

    EXPECT_EQ(v.AddRailCarData(TrackStoreFixture::Vehicle("", 2000), false), 3);
    const RailVehicleRecord added = v.GetRailCarData(3);
    EXPECT_EQ(added.recordTime, 2000u);
    EXPECT_EQ(added.comments, -1);
    EXPECT_EQ(v.CommentsPool()[oldComments], kFreeCommentByte) << "the oldest vehicle's comments went with it";
    EXPECT_EQ(v.GetCarComments(7), "keep");
    // Slot 3 leaves the middle of the read order, so 2 leads to 4, and comes back at the end,
    // behind the vehicle in the last slot.
    EXPECT_EQ(added.prevAdded, kRailVehicleCount - 1);
    EXPECT_EQ(f->LastVehicleIndex(), 3);
    EXPECT_EQ(v.GetRailCarData(2).nextAdded, 4) << "the removed vehicle left the read order";

    // Slot 3 now carries time 2000, which leaves vehicle 7 with 500 as the only oldest one.
    EXPECT_EQ(v.AddRailCarData(TrackStoreFixture::Vehicle("", 2000), false), 7);
    EXPECT_EQ(v.GetRailCarSlotsUsed(), kRailVehicleCount);
    EXPECT_TRUE(f->TrapTexts().empty());
}

// A refused delete must not cost the new vehicle its place. The slot is taken anyway, and the
// links of other records that still name the old vehicle have to be mended without the help of the
// delete.
TEST(RailVehicles, AFullTableTakesTheNewVehicleEvenWhenTheOldestCannotBeDeleted) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    const int track = f->DefineTrack(0, "A");
    for (int i = 0; i < kRailVehicleCount; ++i) {
        // Vehicles 0, 1 and 2 stand on track A in that order, the rest on no track. Time 10 makes
        // vehicle 1 the one to be replaced.
        v.AddRailCarData(TrackStoreFixture::Vehicle(i < 3 ? "A" : "", i == 1 ? 10u : 1000u), i < 3);
    }
    // Damage: vehicle 1 (the oldest, second on the track) claims to be the first, so its delete is refused.
    v.MutableRailCarTable()[1].prevOnTrack = -1;

    const int slot = v.AddRailCarData(TrackStoreFixture::Vehicle("", 3000), false);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(v.GetRailCarData(1).recordTime, 3000u);
    const auto traps = f->TrapTexts();
    ASSERT_EQ(traps.size(), 2u);
    // The order of the traps shows the path: first the delete refuses, because vehicle 1 claims to
    // be first while the track status names 0, then the add reports that it went on with a full
    // table.
    EXPECT_EQ(traps[0], "First car in track not correct - DeleteRailCarData");
    EXPECT_EQ(traps[1], "Rail car table full - AddRailCarData");
    // No list still names the old vehicle 1.
    EXPECT_EQ(f->TrackOrder(track), (std::vector<int>{0, 2}));
    EXPECT_EQ(v.GetRailCarData(2).prevOnTrack, 0);
    EXPECT_EQ(v.GetRailCarData(1).prevAdded, kRailVehicleCount - 1);
    // The new vehicle in slot 1 is on no track, so a link left at 1 would pull it into the track
    // list or into the wrong place of the read order. The whole table is searched, with the old
    // tail exempt from the nextAdded check because it rightly leads to 1.
    for (int i = 0; i < kRailVehicleCount; ++i) {
        if (i == 1) continue;
        const RailVehicleRecord r = v.GetRailCarData(i);
        ASSERT_NE(r.prevAdded, 1) << i;
        ASSERT_NE(r.prevOnTrack, 1) << i;
        ASSERT_NE(r.nextOnTrack, 1) << i;
        if (i != kRailVehicleCount - 1) {
            ASSERT_NE(r.nextAdded, 1) << i << ": only the old tail leads to the new one";
        }
    }
}

// An update is judged against the stored record. A different track name that is not empty puts a
// history entry in front, and a different Status field switches to screen 2 and repaints. The
// steps below change one thing at a time, so that neither effect can hide behind the other.
TEST(RailVehicles, UpdateRailCarDataWritesHistoryOnlyForANewTrack) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    f->DefineTrack(0, "A");
    const int i = v.AddRailCarData(TrackStoreFixture::Vehicle("A"), true);
    RailVehicleRecord r = v.GetRailCarData(i);
    ASSERT_EQ(r.history[0].used, 1);
    EXPECT_EQ(std::string(TextOf(r.history[0].track)), "A");
    EXPECT_EQ(r.history[0].time, platform::LocalStamp32(f->clock));
    EXPECT_EQ(r.history[1].used, 0);
    f->shell.SetCurrentScreen(4);
    // The later checks are relative to these two counts, so whatever the add above repainted or
    // saved does not matter.
    const int repaints = f->shell.RepaintCount();
    const int saves = f->files.railCarSaves;

    // Only the track changes: one entry, no repaint.
    f->clock.AdvanceMs(60000);
    SetText(r.track, "B");
    v.UpdateRailCarData(i, r);
    // The update does not alter the caller's copy, so the record has to be read back before its
    // history can be checked.
    r = v.GetRailCarData(i);
    EXPECT_EQ(std::string(TextOf(r.history[0].track)), "B");
    EXPECT_EQ(r.history[0].time, platform::LocalStamp32(f->clock));
    EXPECT_EQ(std::string(TextOf(r.history[1].track)), "A");
    EXPECT_EQ(r.history[2].used, 0);
    EXPECT_EQ(f->shell.RepaintCount(), repaints);
    EXPECT_EQ(f->shell.CurrentScreen(), 4);
    EXPECT_EQ(f->files.railCarSaves, saves + 1);

    // Stored again unchanged: no entry.
    v.UpdateRailCarData(i, r);
    r = v.GetRailCarData(i);
    EXPECT_EQ(r.history[2].used, 0);
    EXPECT_EQ(std::string(TextOf(r.history[0].track)), "B");

    // Only the Status field: the vehicle screen with all fields is shown and repainted, no entry.
    SetText(r.fields[kFieldStatus], "Bad order");
    v.UpdateRailCarData(i, r);
    EXPECT_EQ(f->shell.RepaintCount(), repaints + 1);
    EXPECT_EQ(f->shell.CurrentScreen(), 2);
    EXPECT_EQ(v.GetRailCarData(i).history[2].used, 0);

    // Off the track: no entry for an empty name.
    r = v.GetRailCarData(i);
    // Emptying the name is also a change of track, so this step shows that the empty name is
    // tested separately from the comparison.
    std::memset(r.track, 0, sizeof r.track);
    v.UpdateRailCarData(i, r);
    EXPECT_EQ(v.GetRailCarData(i).history[2].used, 0);
}

// New entries go in at index 0 and push the others back, and what passes index 9 is lost. The
// vehicle starts with no track name, so the twelve names T0 to T11 are the only entries: T11 ends
// at index 0, T2 at index 9, and T0 and T1 have dropped out.
TEST(RailVehicles, HistoryKeepsTheTenNewestEntriesAndStampsZeroBefore1900) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    const int i = v.AddRailCarData(TrackStoreFixture::Vehicle(""), false);
    for (int n = 0; n < 12; ++n) {
        RailVehicleRecord r = v.GetRailCarData(i);
        SetText(r.track, ("T" + std::to_string(n)).c_str());
        v.UpdateRailCarData(i, r);
    }
    RailVehicleRecord r = v.GetRailCarData(i);
    EXPECT_EQ(std::string(TextOf(r.history[0].track)), "T11");
    EXPECT_EQ(std::string(TextOf(r.history[9].track)), "T2");
    for (const auto& entry : r.history) EXPECT_EQ(entry.used, 1);

    // The stamp is unsigned, so a date before 1900 must give 0; a wrapped negative value would
    // look like a very late time.
    f->clock.Set(platform::LocalTime{1899, 6, 1, 0, 0, 0});
    SetText(r.track, "Late");
    v.UpdateRailCarData(i, r);
    EXPECT_EQ(v.GetRailCarData(i).history[0].time, 0u);
}

// Deletes from a read order of 0, 1, 2: first the middle, then the tail, then the only one left.
// LastVehicleIndex goes 2, 0, -1, and the last id is cleared only when the vehicle at the tail
// goes.
TEST(RailVehicles, DeletingTheNewestVehicleMovesTheReadOrderTailAndForgetsTheLastId) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    for (int n = 0; n < 3; ++n) v.AddRailCarData(TrackStoreFixture::Vehicle(""), false);
    // The id is set by hand, because adding vehicles directly to the table does not involve a tag
    // read here.
    const std::uint8_t raw[] = {0, 0, 17, 0, 63};
    v.LastVehicleId().Set(raw);

    // A middle vehicle keeps the id; the previous one, on no track, is marked to discard.
    ASSERT_EQ(v.DeleteRailCarData(1, true), 0);
    EXPECT_TRUE(v.LastVehicleId().Equals(raw));
    EXPECT_EQ(v.GetRailCarData(1).inUse, 0);
    EXPECT_EQ(v.GetRailCarData(0).nextAdded, 2);
    EXPECT_EQ(v.GetRailCarData(2).prevAdded, 0);
    EXPECT_EQ(v.GetRailCarData(0).flags[kFlagDiscard], 1);
    EXPECT_EQ(f->LastVehicleIndex(), 2);

    ASSERT_EQ(v.DeleteRailCarData(2, true), 0);
    EXPECT_EQ(f->LastVehicleIndex(), 0);
    EXPECT_TRUE(v.LastVehicleId().Empty());
    EXPECT_EQ(v.GetRailCarData(0).nextAdded, -1);

    ASSERT_EQ(v.DeleteRailCarData(0, true), 0);
    EXPECT_EQ(f->LastVehicleIndex(), -1);
}

TEST(RailVehicles, DeletingTheDisplayedVehicleShowsTheOneReadBefore) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    f->DefineTrack(0, "A");
    v.AddRailCarData(TrackStoreFixture::Vehicle("A"), true);
    v.AddRailCarData(TrackStoreFixture::Vehicle("A"), true);
    v.Displayed().SetDisplayedVehicle(v.GetRailCarData(1), false);
    f->shell.SetCurrentScreen(5);
    const int repaints = f->shell.RepaintCount();

    ASSERT_EQ(v.DeleteRailCarData(1, true), 0);
    RailVehicleRecord shown = v.Displayed().GetDisplayedVehicle();
    EXPECT_EQ(shown.inUse, 1);
    EXPECT_EQ(shown.ownIndex, 0);
    EXPECT_EQ(f->shell.CurrentScreen(), 1);
    EXPECT_EQ(f->shell.RepaintCount(), repaints + 1);
    EXPECT_EQ(v.GetRailCarData(0).flags[kFlagDiscard], 0) << "a vehicle on a track is not marked to discard";

    ASSERT_EQ(v.DeleteRailCarData(0, true), 0);
    shown = v.Displayed().GetDisplayedVehicle();
    EXPECT_EQ(shown.inUse, 0) << "nothing was read before: an empty record is shown";
    EXPECT_EQ(shown.ownIndex, 0);
    EXPECT_EQ(f->shell.RepaintCount(), repaints + 2);
}

TEST(RailVehicles, SetDisplayedVehicleKeepsOnlyTheVehicleScreens) {
    auto f = std::make_unique<TrackStoreFixture>();
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 1}, {5, 1}, {7, 1}, {8, 8}};
    RailVehicleRecord r = TrackStoreFixture::Vehicle("X");
    for (const auto& [before, after] : cases) {
        f->shell.SetCurrentScreen(before);
        const int repaints = f->shell.RepaintCount();
        f->vehicles->Displayed().SetDisplayedVehicle(r, false);
        EXPECT_EQ(f->shell.CurrentScreen(), after) << before;
        EXPECT_EQ(f->shell.RepaintCount(), repaints);
    }
    f->vehicles->Displayed().SetDisplayedVehicle(r, true);
    EXPECT_EQ(f->shell.RepaintCount(), 1);
    EXPECT_EQ(TrackOf(f->vehicles->Displayed().GetDisplayedVehicle()), "X");
}

TEST(RailVehicles, RenamesReachTheDisplayedVehicleOnlyWhileItShowsThatVehicle) {
    struct Case {
        const char* label;
        std::uint8_t shownInUse;
        bool shownIsOnTrack;  // the shown record is vehicle 0, on the renamed track; else vehicle 1 (no track)
        bool trackRenamed;
        bool yardRenamed;
    };
    const Case cases[] = {
        {"shows the vehicle", 1, true, true, true},
        {"shows another vehicle of the yard", 1, false, false, true},
        {"shows nothing", 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto f = std::make_unique<TrackStoreFixture>();
        RailVehicles& v = *f->vehicles;
        const int track = f->DefineTrack(0, "A");
        for (const char* on : {"A", ""}) {
            RailVehicleRecord r = TrackStoreFixture::Vehicle(on);
            SetText(r.yard, "North");
            v.AddRailCarData(r, on[0] != '\0');
        }
        RailVehicleRecord shown = v.GetRailCarData(c.shownIsOnTrack ? 0 : 1);
        shown.inUse = c.shownInUse;
        v.Displayed().SetDisplayedVehicle(shown, false);

        v.RenameTrackOfVehicles(track, "B");
        v.RenameYardOfVehicles("NORTH", "South");

        EXPECT_EQ(TrackOf(v.GetRailCarData(0)), "B");
        EXPECT_EQ(TextOf(v.GetRailCarData(1).yard), "South");
        const RailVehicleRecord after = v.Displayed().GetDisplayedVehicle();
        EXPECT_EQ(TrackOf(after), c.trackRenamed ? "B" : TrackOf(shown));
        EXPECT_EQ(TextOf(after.yard), c.yardRenamed ? "South" : "North");
    }
}

TEST(RailVehicles, DeletingAVehicleOfAnotherYardUpdatesThatYardsTrackStatus) {
    auto f = std::make_unique<TrackStoreFixture>(TrackStoreFixture::YardOptions());
    TrackTables& t = *f->tracks;
    RailVehicles& v = *f->vehicles;
    YardRecord north{};
    SetText(north.name, "North");
    YardRecord south{};
    SetText(south.name, "South");
    ASSERT_EQ(t.AddYardData(north), 0);
    ASSERT_EQ(t.AddYardData(south), 1);
    TrackRecord track{};
    track.inUse = 1;
    SetText(track.name, "T1");  // both yards have a track of this name
    t.UpdateYardTrackData(0, 3, track, core::Saving::Later);
    t.UpdateYardTrackData(1, 3, track, core::Saving::Later);

    ASSERT_EQ(t.SelectYard(1), 0);
    RailVehicleRecord r = TrackStoreFixture::Vehicle("T1");
    SetText(r.yard, "South");
    const int a = v.AddRailCarData(r, true);
    const int b = v.AddRailCarData(r, true);
    ASSERT_EQ(t.SelectYard(0), 0);
    RailVehicleRecord n = TrackStoreFixture::Vehicle("T1");
    SetText(n.yard, "North");
    const int c = v.AddRailCarData(n, true);
    ASSERT_EQ(t.GetYardTrackStatus(1, 3).firstVehicle, a);
    ASSERT_EQ(t.GetYardTrackStatus(1, 3).lastVehicle, b);
    const int yardSaves = f->files.yardSaves;

    ASSERT_EQ(v.DeleteRailCarData(a, true), 0);
    EXPECT_EQ(t.GetYardTrackStatus(1, 3).firstVehicle, b);
    EXPECT_EQ(t.GetYardTrackStatus(1, 3).lastVehicle, b);
    EXPECT_EQ(v.GetRailCarData(b).prevOnTrack, -1);
    EXPECT_EQ(t.GetTrackStatus(3).firstVehicle, c) << "the current yard's track is untouched";
    EXPECT_EQ(t.GetTrackStatus(3).lastVehicle, c);
    EXPECT_EQ(f->files.yardSaves, yardSaves + 1);

    // The current yard's vehicle goes from the working status, even with its yard written in another case.
    SetText(n.yard, "NORTH");
    RailVehicleRecord stored = v.GetRailCarData(c);
    SetText(stored.yard, "NORTH");
    v.UpdateRailCarData(c, stored);
    ASSERT_EQ(v.DeleteRailCarData(c, true), 0);
    EXPECT_EQ(t.GetTrackStatus(3).firstVehicle, -1);
    EXPECT_EQ(t.GetYardTrackStatus(0, 3).firstVehicle, -1);
    EXPECT_TRUE(f->TrapTexts().empty());

    // A vehicle of a yard that no longer exists leaves every status alone.
    RailVehicleRecord lost = v.GetRailCarData(b);
    SetText(lost.yard, "Gone");
    v.UpdateRailCarData(b, lost);
    ASSERT_EQ(v.DeleteRailCarData(b, true), 0);
    EXPECT_EQ(t.GetYardTrackStatus(1, 3).firstVehicle, b);
}

// Two vehicles and one comment give both the table and the pool something to lose. The clear must
// empty them together, since a record's comments field is a position in the pool.
TEST(RailVehicles, ClearRailCarTableEmptiesTableAndPool) {
    auto f = std::make_unique<TrackStoreFixture>();
    RailVehicles& v = *f->vehicles;
    v.AddRailCarData(TrackStoreFixture::Vehicle(""), false);
    v.AddRailCarData(TrackStoreFixture::Vehicle(""), false);
    ASSERT_EQ(v.SetCarComments(1, "note"), 1);
    v.ClearRailCarTable();
    EXPECT_EQ(v.GetRailCarSlotsUsed(), -1);
    EXPECT_EQ(v.GetRailCarData(0).inUse, 0);
    EXPECT_EQ(v.GetRailCarData(1).inUse, 0);
    EXPECT_EQ(v.CommentsPoolUsedLength(), 0);
    for (std::uint8_t byte : v.CommentsPool()) ASSERT_EQ(byte, kFreeCommentByte);
}

// The length is part of the id. Without it, the read 0, 0, 5 would equal 0, 0, 5, 0, and a single
// zero byte would pass for no read at all.
TEST(RailVehicles, LastVehicleIdComparesBytesWithTheirLength) {
    VehicleIdBytes id;
    EXPECT_TRUE(id.Empty());
    // An array cannot have zero elements, so the empty read is a span of length 0 over a one-byte
    // array.
    const std::uint8_t empty[1] = {0};
    EXPECT_TRUE(id.Equals(std::span<const std::uint8_t>(empty, 0)));
    EXPECT_FALSE(id.Equals(empty)) << "one zero byte is not an empty read";
    const std::uint8_t a[] = {0, 0, 5};
    const std::uint8_t b[] = {0, 0, 5, 0};
    id.Set(a);
    EXPECT_TRUE(id.Equals(a));
    EXPECT_FALSE(id.Equals(b)) << "a trailing zero makes another read";
    std::vector<std::uint8_t> longRead(200, 9);
    // A read of 200 bytes is cut to 151, and comparing it with the full 200 bytes still succeeds,
    // so Equals has to cut its argument in the same way. Otherwise a long read would never match
    // itself.
    id.Set(longRead);
    EXPECT_EQ(id.length, 151);
    EXPECT_TRUE(id.Equals(longRead));
    id.Clear();
    EXPECT_TRUE(id.Empty());
    EXPECT_FALSE(id.Equals(a));
}

}  // namespace
}  // namespace core
