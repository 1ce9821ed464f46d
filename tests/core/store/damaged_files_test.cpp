#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "core/store/data_files.h"
#include "tests/support/store_fixture.h"

// Data files damaged in the ways a reset, a bad card or a hand-edited file leaves them: every one loads
// without a crash, keeps to its tables and says in the maintenance log what it found.
namespace {

using core::RailVehicleRecord;
using core::SetText;
using core::TextOf;
using testsupport::Int32At;
using testsupport::PutInt32;
using testsupport::StoreFixture;

// The vehicle count N lies behind the 4-byte version and the 10400 bytes of track statuses, at
// 10404, and the first vehicle record follows at 10408.
constexpr std::size_t kNAt = 4 + 10400;
constexpr std::size_t kFirstVehicleAt = kNAt + 4;
// Records are 932 bytes long, so vehicle 2 starts at 10408 + 1864 = 12272. With three vehicles
// saved, VehicleAt(3) = 13204 is no record but the place of the comments length.
std::size_t VehicleAt(int i) { return kFirstVehicleAt + 932u * static_cast<std::size_t>(i); }

// A device whose files hold three vehicles on track "201" (indexes 0, 1, 2 in list order), a comment on
// vehicle 1, and an up-to-date settings file.
std::unique_ptr<StoreFixture> DeviceWithThreeVehicles(
    const core::OptionsRecord& options = core::DefaultOptionsRecord()) {
    auto f = std::make_unique<StoreFixture>(options);
    f->DefineTrack(0, "201");
    for (int i = 0; i < 3; ++i) f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S", 1000 + i), true);
    EXPECT_EQ(f->Vehicles().SetCarComments(1, "bad wheel"), 1);
    // The tests patch the files this save writes. The log is cleared after it, so that a line
    // found later comes from what the test did and not from the setup.
    f->store->SaveAllFilesNow();
    f->ClearLog();
    return f;
}

// The vehicle list of a track, following the links, at most 2001 steps.
std::vector<int> TrackOrder(StoreFixture& f, int track) {
    std::vector<int> order;
    int i = f.Tracks().GetTrackStatus(track).firstVehicle;
    // The bounds keep the test itself from hanging or reading outside the table. A list that loops
    // comes back with 2001 entries, more than there are vehicles, and so fails the comparison with
    // the expected order.
    while (i >= 0 && i < 2000 && order.size() <= 2000) {
        order.push_back(i);
        i = f.Vehicles().RailCarTable()[i].nextOnTrack;
    }
    return order;
}

// The field is an offset inside the record, as offsetof gives it. Four bytes are overwritten
// whatever the field's size, so a value put at the in-use byte also replaces the three bytes
// behind it.
void SetVehicleInt(std::string& bytes, int vehicle, std::size_t field, std::int32_t value) {
    PutInt32(bytes, VehicleAt(vehicle) + field, value);
}

// Every vehicle operation that walks or indexes with what the file gave, on every vehicle and track.
void ExerciseInventory(StoreFixture& f) {
    for (int t = 0; t < 100; ++t) {
        if (f.Tracks().GetTrackData(t).inUse == 1) (void)f.Vehicles().GetTrackCarCount(t);
    }
    for (int i = 0; i < 2000; ++i) {
        if (f.Vehicles().RailCarTable()[i].inUse != 1) continue;
        (void)f.Vehicles().CalculatePositionOnTrack(i);
        (void)f.Vehicles().GetCarComments(i);
    }
    // Adding and deleting rewrite the links of neighbouring vehicles, so a bad link that the walks
    // above did not meet is used here. Index 0 is among those tried for deletion, which in a small
    // inventory takes away the head of a list.
    for (int k = 0; k < 5; ++k) f.Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "new", 5000 + k), true);
    for (int i = 0; i < 2000; i += 97) {
        if (f.Vehicles().RailCarTable()[i].inUse == 1) (void)f.Vehicles().DeleteRailCarData(i, true);
    }
    f.store->SaveAllFilesNow();
}

TEST(DamagedFilesTest, CountsAboveTheirTablesAreClampedAndLogged) {
    // Each case overwrites one 4-byte count. In the yard and serial files it lies at 4, right
    // behind the version; in the vehicle file VehicleAt(3) is the comments length. The negative
    // count shows that the lower bound is kept too.
    const struct {
        const char* file;
        std::size_t at;
        std::int32_t value;
        const char* line;
    } cases[] = {
        {"railcar.ads", kNAt, 5000, "railcar.ads: vehicle count 5000 clamped to 2000"},
        {"railcar.ads", kNAt, -3, "railcar.ads: vehicle count -3 clamped to 0"},
        {"railcar.ads", VehicleAt(3), 60000, "railcar.ads: comments length 60000 clamped to 50000"},
        {"yardtrk.ads", 4, 50, "yardtrk.ads: yard count 50 clamped to 40"},
        {"serialdata.ads", 4, 3000, "serialdata.ads: record count 3000 clamped to 2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto f = DeviceWithThreeVehicles(StoreFixture::Options(1, true));
        // The serial file needs its own save, since SaveAllFilesNow in the setup does not write
        // it.
        f->Files().SaveSerialFile();
        std::string bytes = f->Read(c.file);
        PutInt32(bytes, c.at, c.value);
        f->Write(c.file, bytes);
        f->Restart();
        EXPECT_TRUE(f->LogHas(c.line));
        ExerciseInventory(*f);
    }
}

// A pool that really is longer than the table holds, with the All Tracks status behind it: the excess is
// passed over, so the status comes from its own bytes and not from the pool's.
TEST(DamagedFilesTest, ACommentsPoolLongerThanTheTableIsPassedOverToTheRecordBehindIt) {
    auto f = DeviceWithThreeVehicles();
    core::TrackStatusRecord all = f->Tracks().GetAllTracksStatus();
    all.fileSequence = 4321;
    all.textCounter = 17;
    f->Tracks().UpdateAllTracksStatus(all);  // saves
    const std::string bytes = f->Read("railcar.ads");
    const std::size_t lengthAt = VehicleAt(3);
    const std::int32_t length = Int32At(bytes, lengthAt);
    ASSERT_GT(length, 0);
    const std::size_t statusAt = lengthAt + 4 + static_cast<std::size_t>(length);
    ASSERT_EQ(bytes.size(), statusAt + sizeof(core::TrackStatusRecord));

    // The stored comment "bad wheel" takes 10 bytes with its end, so 59990 filler bytes go between
    // it and the status, and the length field is set to match. A load that stopped reading at
    // 50000 without skipping the other 10000 would take filler as the All Tracks status.
    std::string damaged = bytes.substr(0, statusAt) + std::string(60000 - static_cast<std::size_t>(length), '\x07') +
                          bytes.substr(statusAt);
    PutInt32(damaged, lengthAt, 60000);
    f->Write("railcar.ads", damaged);
    f->Restart();
    EXPECT_TRUE(f->LogHas("railcar.ads: comments length 60000 clamped to 50000"));
    EXPECT_FALSE(f->LogHasPart("the file ends"));
    EXPECT_EQ(f->Tracks().GetAllTracksStatus().fileSequence, 4321);
    EXPECT_EQ(f->Tracks().GetAllTracksStatus().textCounter, 17);
    EXPECT_EQ(f->Tracks().GetAllTracksStatus().firstVehicle, -1);
    EXPECT_EQ(f->Vehicles().GetCarComments(1), "bad wheel");
    EXPECT_EQ(TrackOrder(*f, 0), (std::vector<int>{0, 1, 2}));
}

// The twin for the vehicle records: a file that really holds more records than the table, the comments pool
// and the All Tracks status behind them. The records beyond the table are passed over, so the pool's length and
// the status come from their own bytes and not from the extra records'.
TEST(DamagedFilesTest, VehicleRecordsBeyondTheTableArePassedOverToThePoolBehindThem) {
    auto f = DeviceWithThreeVehicles();
    core::TrackStatusRecord all = f->Tracks().GetAllTracksStatus();
    all.fileSequence = 4321;
    f->Tracks().UpdateAllTracksStatus(all);  // saves
    const std::string bytes = f->Read("railcar.ads");
    ASSERT_EQ(Int32At(bytes, kNAt), 3);
    RailVehicleRecord empty;
    core::RailVehicles::InitRailCarRecord(empty);
    std::string emptyRecords;
    for (int i = 3; i < 2000; ++i) emptyRecords.append(reinterpret_cast<const char*>(&empty), sizeof empty);
    const std::string beyondTheTable(3 * sizeof(RailVehicleRecord), '\x07');

    std::string damaged = bytes.substr(0, VehicleAt(3)) + emptyRecords + beyondTheTable + bytes.substr(VehicleAt(3));
    PutInt32(damaged, kNAt, 2003);
    f->Write("railcar.ads", damaged);
    f->Restart();
    EXPECT_TRUE(f->LogHas("railcar.ads: vehicle count 2003 clamped to 2000"));
    EXPECT_FALSE(f->LogHasPart("the file ends"));
    EXPECT_FALSE(f->LogHasPart("comments length"));
    EXPECT_EQ(f->Tracks().GetAllTracksStatus().fileSequence, 4321);
    EXPECT_EQ(f->Vehicles().GetCarComments(1), "bad wheel");
    EXPECT_EQ(TrackOrder(*f, 0), (std::vector<int>{0, 1, 2}));
}

TEST(DamagedFilesTest, AVehicleCountAboveTheRecordsLoadsTheRecordsThatAreThere) {
    auto f = DeviceWithThreeVehicles();
    std::string bytes = f->Read("railcar.ads");
    // The count is clamped to 2000, still far more than the file holds. Behind the three real
    // records lie only 4 + 10 + 104 = 118 bytes, too few for a fourth record of 932, so reading
    // ends there.
    PutInt32(bytes, kNAt, 5000);
    f->Write("railcar.ads", bytes);
    f->Restart();
    EXPECT_TRUE(f->LogHasPart("railcar.ads: the file ends inside the vehicle records"));
    EXPECT_EQ(TrackOrder(*f, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(f->Vehicles().GetRailCarSlotsUsed(), 3);
    // The pool lay behind the claimed records, so the comment is gone, and so is the link to it.
    EXPECT_EQ(f->Vehicles().GetCarComments(1), "");
    EXPECT_EQ(f->Vehicles().RailCarTable()[1].comments, -1);
}

TEST(DamagedFilesTest, ATruncatedFileLoadsWhatIsCompleteAndKeepsTheRest) {
    auto f = DeviceWithThreeVehicles();
    std::string bytes = f->Read("railcar.ads");
    // Only 500 of the third record's 932 bytes remain. A record that is not complete must be
    // dropped as a whole, so vehicle 2 is free after the load.
    f->Write("railcar.ads", bytes.substr(0, VehicleAt(2) + 500));  // inside the third vehicle
    f->Restart();
    EXPECT_TRUE(f->LogHasPart("railcar.ads: the file ends inside the vehicle records"));
    EXPECT_EQ(f->Vehicles().RailCarTable()[2].inUse, 0);
    EXPECT_EQ(TrackOrder(*f, 0), (std::vector<int>{0, 1}));
    // The saved status and the saved settings still name vehicle 2 as the last one. Both must move
    // back to vehicle 1, or the next vehicle added would be linked to a free record.
    EXPECT_EQ(f->Tracks().GetTrackStatus(0).lastVehicle, 1);
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 2);
    EXPECT_EQ(f->Settings().GetSetupRecord().LastVehicleIndex, 1);
    EXPECT_TRUE(f->LogHasPart("railcar.ads: track 0 last vehicle"));
    ExerciseInventory(*f);
}

TEST(DamagedFilesTest, ATruncatedSettingsFileKeepsTheDefaultsBehindTheCut) {
    auto f = DeviceWithThreeVehicles();
    core::SpotCodeRecord spots = f->Tracks().GetSpotCodeData(0);
    spots.count = 9;
    f->Tracks().UpdateSpotCodeData(0, spots);  // saves
    f->DefineTrack(5, "T5");
    f->Files().SaveOptionFile();
    const std::string bytes = f->Read("option.ads");
    // Track records start at 24345 and take 288 bytes each, so the cut is at 25309, 100 bytes into
    // track 3. Track 0 lies before it; track 5 and the spot codes lie behind it, so "T5" is
    // missing and the spot count is the default 100 instead of the saved 9.
    f->Write("option.ads", bytes.substr(0, 24345 + 288 * 3 + 100));  // inside track 3
    f->Restart();
    EXPECT_TRUE(f->LogHasPart("option.ads: the file ends inside the track records"));
    EXPECT_EQ(f->Tracks().FindTrackIndex("201"), 0);
    EXPECT_EQ(f->Tracks().FindTrackIndex("T5"), -1);
    EXPECT_EQ(f->Tracks().GetSpotCodeData(0).count, 100);
    EXPECT_EQ(TextOf(f->Tracks().GetTrackData(99).name), "Phantom");
}

TEST(DamagedFilesTest, ADamagedVersionFieldReadsNothing) {
    // The bytes F9 FF FF FF are -7 as a little-endian 32-bit number. The second file has only 2
    // bytes, fewer than the version needs. In both cases the defaults stay in place.
    const struct {
        std::string bytes;
        const char* line;
    } cases[] = {
        {std::string("\xF9\xFF\xFF\xFF", 4) + std::string(1000, 'x'),
         "option.ads: the version -7 is not valid; nothing read"},
        {"ab", "option.ads: the file is too short to hold its version (2 bytes); nothing read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto f = DeviceWithThreeVehicles();
        f->Write("option.ads", c.bytes);
        f->Restart();
        EXPECT_TRUE(f->LogHas(c.line));
        EXPECT_EQ(f->Tracks().FindTrackIndex("201"), -1);
        EXPECT_EQ(TextOf(f->Settings().GetSetupRecord().DefaultInitials), "KMR ");
    }
}

TEST(DamagedFilesTest, LinksThatLeaveTheTableAreCutAndLogged) {
    // Each case damages one field of one vehicle. Offset 40 is inside the pool but behind the only
    // comment, which fills bytes 0 to 9, so a range check alone would accept it. An index inside
    // the table is not enough for a link either: it must lead to another vehicle that is in use.
    const struct {
        const char* name;
        int vehicle;
        std::size_t field;
        std::int32_t value;
        const char* line;
    } cases[] = {
        {"nextOnTrack", 0, offsetof(RailVehicleRecord, nextOnTrack), 9999,
         "railcar.ads: vehicle 0 nextOnTrack 9999 is not another vehicle in use; set to -1"},
        {"prevOnTrack", 2, offsetof(RailVehicleRecord, prevOnTrack), -5,
         "railcar.ads: vehicle 2 prevOnTrack -5 is not another vehicle in use; set to -1"},
        {"prevAdded", 1, offsetof(RailVehicleRecord, prevAdded), 1500,
         "railcar.ads: vehicle 1 prevAdded 1500 is not another vehicle in use; set to -1"},
        {"nextAdded to itself", 1, offsetof(RailVehicleRecord, nextAdded), 1,
         "railcar.ads: vehicle 1 nextAdded 1 is not another vehicle in use; set to -1"},
        {"comments", 1, offsetof(RailVehicleRecord, comments), 70000,
         "railcar.ads: vehicle 1 comments offset 70000 does not lead to a stored comment; set to -1"},
        {"comments in free bytes", 2, offsetof(RailVehicleRecord, comments), 40,
         "railcar.ads: vehicle 2 comments offset 40 does not lead to a stored comment; set to -1"},
        {"spot", 0, offsetof(RailVehicleRecord, spot), 500,
         "railcar.ads: vehicle 0 spot 500 is outside 0-99; set to -1"},
        {"own index", 2, offsetof(RailVehicleRecord, ownIndex), 42,
         "railcar.ads: vehicle 2 has the own index 42; set to 2"},
        {"in use", 2, offsetof(RailVehicleRecord, inUse), 7,
         "railcar.ads: vehicle 2 has the in-use byte 7; the record is taken as free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = DeviceWithThreeVehicles();
        std::string bytes = f->Read("railcar.ads");
        SetVehicleInt(bytes, c.vehicle, c.field, c.value);
        f->Write("railcar.ads", bytes);
        f->Restart();
        EXPECT_TRUE(f->LogHas(c.line));
        for (int i = 0; i < 3; ++i) {
            const RailVehicleRecord& r = f->Vehicles().RailCarTable()[i];
            if (r.inUse != 1) continue;
            EXPECT_EQ(r.ownIndex, i);
            for (std::int32_t link : {r.prevAdded, r.nextAdded, r.prevOnTrack, r.nextOnTrack}) {
                EXPECT_TRUE(link == -1 || (link >= 0 && link < 3 && link != i)) << link;
            }
            EXPECT_TRUE(r.spot >= -1 && r.spot < 100);
        }
        ExerciseInventory(*f);
    }
}

TEST(DamagedFilesTest, AListLoopIsCutSoEveryWalkEnds) {
    auto f = DeviceWithThreeVehicles();
    std::string bytes = f->Read("railcar.ads");
    // Every index here is valid by itself, so only following the links shows the fault. The read
    // order runs 2, 1, 0 through prevAdded and then back to 2. Each loop is cut at the link that
    // closes it, so no vehicle is lost from its list.
    SetVehicleInt(bytes, 2, offsetof(RailVehicleRecord, nextOnTrack), 0);  // 0 -> 1 -> 2 -> 0
    SetVehicleInt(bytes, 0, offsetof(RailVehicleRecord, prevAdded), 2);    // the read order too
    f->Write("railcar.ads", bytes);
    f->Restart();
    EXPECT_TRUE(f->LogHas("railcar.ads: track 0 vehicle 2 nextOnTrack 0 leads back into the list; the loop is cut"));
    EXPECT_TRUE(f->LogHas("railcar.ads: vehicle 0 prevAdded 2 leads back into the read order; the loop is cut"));
    EXPECT_EQ(TrackOrder(*f, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 3);
    EXPECT_EQ(f->Vehicles().CalculatePositionOnTrack(2), 3);
    ExerciseInventory(*f);
}

TEST(DamagedFilesTest, TheNewestVehicleIndexIsTakenFromTheReadOrder) {
    // The saved index is only a hint: the load works the newest vehicle out from the links and
    // gets 2 in each case. A value that points at no vehicle is logged, while an older vehicle or
    // -1 is corrected without a line.
    const struct {
        const char* name;
        std::int32_t saved;
        bool logged;
    } cases[] = {{"a free record", 7, true},
                 {"outside the table", 4000, true},
                 {"an older vehicle", 0, false},
                 {"none", -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = DeviceWithThreeVehicles();
        std::string option = f->Read("option.ads");
        // The setup block starts at 4, behind the version, and LastVehicleIndex lies 60 bytes into
        // it.
        PutInt32(option, 4 + 60, c.saved);
        f->Write("option.ads", option);
        f->Restart();
        EXPECT_EQ(f->Settings().GetSetupRecord().LastVehicleIndex, 2);
        EXPECT_EQ(f->LogHasPart("railcar.ads: the last vehicle index"), c.logged);
        const int added = f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "new", 2000), true);
        EXPECT_EQ(f->Vehicles().RailCarTable()[added].prevAdded, 2);
    }
}

TEST(DamagedFilesTest, AYardPairSavedApartGivesStatusesOnlyToTheYardsBothHold) {
    const struct {
        const char* name;
        int statusYards;  // yard blocks kept in "yardstatus.ads" of the three saved
        int extra;        // blocks added
    } cases[] = {{"statuses of fewer yards", 2, 0}, {"statuses of more yards", 3, 1}, {"a cut block", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<StoreFixture>(StoreFixture::Options(1, true));
        for (int y = 0; y < 3; ++y) {
            core::YardRecord yard{};
            yard.inUse = 1;
            SetText(yard.name, ("Y" + std::to_string(y)).c_str());
            f->Tracks().UpdateYardData(y, yard, core::Saving::Later);
            core::TrackStatusRecord status = f->Tracks().GetYardTrackStatus(y, 4);
            status.t94Counter = 10 + y;
            f->Tracks().UpdateYardTrackStatus(y, 4, status, core::Saving::Later);
        }
        f->Files().SaveYardFiles();
        std::string statuses = f->Read("yardstatus.ads").substr(0, 4 + 10400u * c.statusYards);
        statuses += std::string(10400u * c.extra, '\0');
        if (std::string(c.name) == "a cut block") statuses += std::string(5000, '\0');
        f->Write("yardstatus.ads", statuses);
        f->Restart();
        EXPECT_TRUE(f->LogHasPart("yardstatus.ads: the file holds"));
        EXPECT_EQ(f->Tracks().FindYardIndex("Y2"), 2);
        for (int y = 0; y < 3; ++y) {
            const int expected = y < c.statusYards ? 10 + y : 0;
            EXPECT_EQ(f->Tracks().GetYardTrackStatus(y, 4).t94Counter, expected) << y;
        }
    }
}

TEST(DamagedFilesTest, GarbageLoadsWithoutACrash) {
    std::mt19937 rng(2025);
    const char* const files[] = {"option.ads", "railcar.ads", "yardtrk.ads", "yardstatus.ads", "serialdata.ads"};
    const std::int32_t versions[] = {44, 7, 0, 0, 1};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        auto f = DeviceWithThreeVehicles(StoreFixture::Options(1, true));
        for (int k = 0; k < 5; ++k) {
            // The fixed seed makes a failing round repeatable. A vehicle file stays below 400000
            // bytes and so holds at most 418 records, while the count goes up to 499, so some
            // counts run past the end of the file.
            const std::size_t size = rng() % (k == 1 ? 400000 : 160000);
            std::string bytes(size, '\0');
            for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
            // Three times in four the file gets the version its loader accepts. With a random
            // version it would nearly always be refused at once, and the garbage behind it would
            // never be read.
            if (bytes.size() >= 4 && rng() % 4 != 0) PutInt32(bytes, 0, versions[k]);
            // A count that mostly lies inside the table, so that the records themselves are garbage.
            if (k == 1 && bytes.size() >= kFirstVehicleAt)
                PutInt32(bytes, kNAt, static_cast<std::int32_t>(rng() % 500));
            if (k == 1) {
                for (std::size_t at = kFirstVehicleAt; at + 932 <= bytes.size(); at += 932) {
                    if (rng() % 2 == 0) bytes[at] = 1;  // in use
                }
            }
            f->Write(files[k], bytes);
        }
        f->Restart();
        ExerciseInventory(*f);
        // The second start loads what ExerciseInventory saved, so a repair that leaves tables
        // which cannot be saved and loaded again shows up here.
        f->Restart();
        ExerciseInventory(*f);
    }
}

}  // namespace
