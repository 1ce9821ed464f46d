#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/records/serial_file_records.h"
#include "core/store/data_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/store_fixture.h"

namespace {

using core::RailVehicleRecord;
using core::SetText;
using core::SettingsImage;
using core::SpotCodeRecord;
using core::TrackRecord;
using core::TrackStatusRecord;
using testsupport::Int32At;
using testsupport::PutInt32;
using testsupport::SameBytes;
using testsupport::Scramble;
using testsupport::StoreFixture;

// This is 10408 bytes, the offset of the first vehicle record.
constexpr std::size_t kRailCarHead = 4 + 10400 + 4;  // version, statuses, N
// Together with the head this gives the smallest vehicle file: 10408 + 108 = 10516 bytes, with no
// vehicle and no comment.
constexpr std::size_t kRailCarTail = 4 + 104;        // L (with an empty pool) and the All Tracks status

// Scrambles every settings block, then puts back what a load rebuilds instead of reading: the Status and
// Consist names, the network identity (skipped when read), LastVehicleIndex (-1 without a vehicle file) and
// the run-time bytes (cleared at every start).
void ScrambleSettings(SettingsImage& image, std::mt19937& rng) {
    Scramble(image, rng);
    SetText(image.users.fieldNames[7], "Status");
    SetText(image.users.fieldNames[8], "Consist");
    std::memset(&image.networkIdentity, 0, sizeof image.networkIdentity);
    image.setup.LastVehicleIndex = -1;
    image.setup.RunTimeBytes[0] = 0;
    image.setup.RunTimeBytes[1] = 0;
}

TEST(OptionFileTest, EveryBlockLiesAtItsOffsetAndComesBackByteForByte) {
    auto f = std::make_unique<StoreFixture>();
    std::mt19937 rng(44);
    auto image = std::make_unique<SettingsImage>(f->Settings().GetSettingsImage());
    ScrambleSettings(*image, rng);
    f->Settings().SetSettingsImage(*image);
    for (TrackRecord& t : f->Tracks().TrackTable()) Scramble(t, rng);
    // The Phantom record gets its use byte, name and orientation back after scrambling; the rest
    // of it stays random and must survive the load like any other track.
    TrackRecord& phantom = f->Tracks().TrackTable()[core::kPhantomTrack];
    phantom.inUse = 1;
    SetText(phantom.name, "Phantom");
    phantom.orientation = 0;
    for (SpotCodeRecord& s : f->Tracks().SpotTable()) Scramble(s, rng);
    Scramble(f->Tracks().AllTracksRecord(), rng);

    // The copies are the expected values: they are taken before the save, because the restart
    // loads the tables anew and the originals are then gone.
    auto tracks = std::make_unique<std::array<TrackRecord, 100>>();
    std::copy(f->Tracks().TrackTable().begin(), f->Tracks().TrackTable().end(), tracks->begin());
    auto spots = std::make_unique<std::array<SpotCodeRecord, 100>>();
    std::copy(f->Tracks().SpotTable().begin(), f->Tracks().SpotTable().end(), spots->begin());
    const TrackRecord allTracks = f->Tracks().AllTracksRecord();

    f->Files().SaveOptionFile();
    const std::string saved = f->Read("option.ads");
    ASSERT_EQ(saved.size(), 154290u);
    EXPECT_EQ(Int32At(saved, 0), 44);
    struct Block {
        std::size_t offset;
        const void* record;
        std::size_t size;
    };
    // The blocks lie end to end behind the 4-byte version: setup ends at 4 + 552 = 556, where
    // users begins, and the last one ends at 154162 + 128 = 154290, the size of the file. A record
    // that changes its size moves each block behind it, and files already saved would be misread.
    const Block blocks[] = {
        {4, &image->setup, 552},
        {556, &image->users, 23789},
        {24345, tracks->data(), 28800},
        {53145, image->ftp, 1004},
        {54149, &image->email, 780},
        {54929, &image->contact, 329},
        {55258, &image->host, 20},
        {55278, spots->data(), 62800},
        {118078, &image->barcodeSetup, 108},
        {118186, image->barcodeTexts, 32000},
        {150186, &image->networkIdentity, 3040},
        {153226, image->reportColumns.entries, 440},
        {153666, image->reportColumns.orders, 80},
        {153746, &allTracks, 288},
        {154034, &image->bluetooth, 128},
        {154162, &image->network, 128},
    };
    for (const Block& b : blocks) {
        EXPECT_EQ(std::memcmp(saved.data() + b.offset, b.record, b.size), 0) << "block at " << b.offset;
    }

    f->Restart();
    const auto loaded = std::make_unique<SettingsImage>(f->Settings().GetSettingsImage());
    EXPECT_TRUE(testsupport::SameSettings(*loaded, *image));
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(SameBytes(f->Tracks().TrackTable()[i], (*tracks)[i])) << "track " << i;
        EXPECT_TRUE(SameBytes(f->Tracks().SpotTable()[i], (*spots)[i])) << "spots " << i;
    }
    EXPECT_TRUE(SameBytes(f->Tracks().AllTracksRecord(), allTracks));

    // Saving the loaded tables must give the same file, so nothing is changed or lost by a load
    // and a save.
    f->Files().SaveOptionFile();
    EXPECT_EQ(f->Read("option.ads"), saved);
}

TEST(OptionFileTest, CustomerCode15KeepsItsSettingsInDorvikOptionFile) {
    // The customer code in the options picks the file name for saving and for loading alike. The
    // track found after the restart shows that both used the same name.
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(15));
    f->DefineTrack(4, "D4");
    f->Files().SaveOptionFile();
    EXPECT_TRUE(f->Exists("dorvikoption.ads"));
    EXPECT_FALSE(f->Exists("option.ads"));
    f->Restart();
    EXPECT_EQ(f->Tracks().FindTrackIndex("D4"), 4);
}

// A save the system refuses (here: beyond the largest file the process may write) is logged, keeps the
// records and the old export, and is written with the next save that can be.
TEST(OptionFileTest, AFailedSaveIsLoggedAndKeepsTheRecordsAndTheOldExport) {
    auto f = std::make_unique<StoreFixture>();
    f->Files().SaveOptionFile();
    const std::string oldExport = f->Read("importsetup.ads");
    EXPECT_FALSE(f->store->SaveFailed());
    testsupport::FileSizeLimit limit(f->store->GetJournaledFiles().JournalSize() + 10);
    ASSERT_TRUE(limit.IsSet());

    f->DefineTrack(3, "T3");
    f->Files().SaveOptionFile();
    ASSERT_TRUE(limit.Lift());
    EXPECT_TRUE(f->store->SaveFailed()) << "the program tells the user that nothing is being saved";
    EXPECT_TRUE(
        f->LogHas("Could not write journal.ads (File too large); the changes are kept and written with the "
                  "next save"));
    EXPECT_EQ(f->Read("importsetup.ads"), oldExport);
    EXPECT_EQ(f->Tracks().FindTrackIndex("T3"), 3);

    f->Files().SaveSerialFile();
    f->Restart();
    EXPECT_EQ(f->Tracks().FindTrackIndex("T3"), 3);
    EXPECT_NE(f->Read("importsetup.ads"), oldExport);
}

// The quit's checkpoint says when it could not write the files, and the changes wait for the next one.
TEST(OptionFileTest, ACheckpointThatCannotWriteTheFilesSaysSoAndLosesNothing) {
    auto f = std::make_unique<StoreFixture>();
    f->Files().SaveOptionFile();
    testsupport::FileSizeLimit limit(f->store->GetJournaledFiles().JournalSize() + 10);
    ASSERT_TRUE(limit.IsSet());
    f->DefineTrack(3, "T3");
    f->Files().SaveOptionFile();
    const platform::Status failed = f->store->CheckpointFiles();
    ASSERT_TRUE(limit.Lift());
    EXPECT_TRUE(failed.IsIoError()) << failed.ToString();

    EXPECT_TRUE(f->store->CheckpointFiles().ok());
    f->Restart();
    EXPECT_EQ(f->Tracks().FindTrackIndex("T3"), 3);
}

// A small inventory made through the vehicle operations, with every byte the store does not manage scrambled.
void AddScrambledInventory(StoreFixture& f, std::mt19937& rng) {
    f.DefineTrack(0, "201");
    f.DefineTrack(1, "301");
    for (int i = 0; i < 30; ++i) {
        RailVehicleRecord r = StoreFixture::Vehicle(i % 3 == 2 ? "" : (i % 3 == 0 ? "201" : "301"), "S", 1000 + i);
        Scramble(r.tag, rng);
        for (auto& field : r.fields) Scramble(field, rng);
        Scramble(r.history, rng);
        Scramble(r.barcode, rng);
        Scramble(r.flags, rng);
        Scramble(r.reserved4, rng);
        Scramble(r.unset1, rng);
        r.heading = static_cast<std::int32_t>(rng() % 360);
        r.orientation = static_cast<std::uint8_t>(rng() % 5);
        const int index = f.Vehicles().AddRailCarData(r, !core::TextOf(r.track).empty());
        if (i % 4 == 0) {
            ASSERT_EQ(f.Vehicles().SetCarComments(index, "comment " + std::to_string(i)), 1);
        }
    }
    for (int doomed : {5, 12, 13, 29}) ASSERT_EQ(f.Vehicles().DeleteRailCarData(doomed, true), 0);
    for (int t = 0; t < 100; ++t) {
        TrackStatusRecord s = f.Tracks().GetTrackStatus(t);
        const std::int32_t first = s.firstVehicle;
        const std::int32_t last = s.lastVehicle;
        Scramble(s, rng);
        s.firstVehicle = first;
        s.lastVehicle = last;
        f.Tracks().UpdateTrackStatus(t, s, core::Saving::Later);
    }
    Scramble(f.Tracks().AllTracksStatusRecord(), rng);
}

TEST(RailCarFileTest, EveryVehicleStatusAndCommentComesBackByteForByte) {
    auto f = std::make_unique<StoreFixture>();
    std::mt19937 rng(7);
    AddScrambledInventory(*f, rng);
    f->Files().SaveRailCarFile();
    const std::string saved = f->Read("railcar.ads");
    const int n = Int32At(saved, 4 + 10400);
    ASSERT_EQ(n, 29);  // vehicle 29, the highest, was deleted

    auto vehicles = std::make_unique<std::array<RailVehicleRecord, 2000>>();
    std::copy(f->Vehicles().RailCarTable().begin(), f->Vehicles().RailCarTable().end(), vehicles->begin());
    auto pool = std::make_unique<std::array<std::uint8_t, 50000>>();
    std::copy(f->Vehicles().CommentsPool().begin(), f->Vehicles().CommentsPool().end(), pool->begin());
    std::array<TrackStatusRecord, 100> statuses;
    std::copy(f->Tracks().TrackStatusTable().begin(), f->Tracks().TrackStatusTable().end(), statuses.begin());
    const TrackStatusRecord allTracks = f->Tracks().AllTracksStatusRecord();
    const int lastVehicle = f->Settings().GetSetupRecord().LastVehicleIndex;

    // With the log cleared here, the check for "railcar.ads" below sees only the lines of this
    // restart.
    f->ClearLog();
    f->Restart();
    // Only the first n records are in the file, so only they can be compared byte for byte; those
    // behind them just have to be free.
    for (int i = 0; i < n; ++i) EXPECT_TRUE(SameBytes(f->Vehicles().RailCarTable()[i], (*vehicles)[i])) << i;
    for (int i = n; i < 2000; ++i) EXPECT_EQ(f->Vehicles().RailCarTable()[i].inUse, 0) << i;
    // The whole pool is compared, though the file holds it only up to the last byte in use, so the
    // load also has to restore the free bytes behind that.
    EXPECT_EQ(std::memcmp(f->Vehicles().CommentsPool().data(), pool->data(), pool->size()), 0);
    for (int t = 0; t < 100; ++t) EXPECT_TRUE(SameBytes(f->Tracks().TrackStatusTable()[t], statuses[t])) << t;
    EXPECT_TRUE(SameBytes(f->Tracks().AllTracksStatusRecord(), allTracks));
    EXPECT_EQ(f->Vehicles().GetRailCarSlotsUsed(), n);
    EXPECT_EQ(f->Settings().GetSetupRecord().LastVehicleIndex, lastVehicle);
    EXPECT_EQ(f->Vehicles().GetCarComments(4), "comment 4");
    EXPECT_FALSE(f->LogHasPart("railcar.ads")) << "a sound file needs no repair";

    f->Files().SaveRailCarFile();
    EXPECT_EQ(f->Read("railcar.ads"), saved);
}

// N is the highest index in use plus one, so vehicles 0 and 7 give 8 with six free records written
// between them. L counts the zero that ends a text, so "abc" gives 4.
TEST(RailCarFileTest, CountsCoverTheHighestVehicleAndTheLastCommentByte) {
    struct Case {
        const char* name;
        // A case with a comment must keep at least one vehicle, because the comment goes on
        // keep[0].
        std::vector<int> keep;  // vehicles kept of eight added
        const char* comment;    // on the first kept vehicle, or null
        int n;
        int l;
    };
    const Case cases[] = {
        {"vehicles at 0 and 7", {0, 7}, nullptr, 8, 0},
        {"empty table", {}, nullptr, 0, 0},
        {"three characters at offset 0", {0}, "abc", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<StoreFixture>();
        for (int i = 0; i < 8; ++i) f->Vehicles().AddRailCarData(StoreFixture::Vehicle("", "S"), false);
        for (int i = 0; i < 8; ++i) {
            if (std::find(c.keep.begin(), c.keep.end(), i) == c.keep.end()) {
                ASSERT_EQ(f->Vehicles().DeleteRailCarData(i, true), 0);
            }
        }
        if (c.comment) {
            ASSERT_EQ(f->Vehicles().SetCarComments(c.keep[0], c.comment), 1);
        }
        f->Files().SaveRailCarFile();
        const std::string bytes = f->Read("railcar.ads");
        EXPECT_EQ(Int32At(bytes, 4 + 10400), c.n);
        // L follows the N records directly. In the last case it lies at 10408 + 932 = 11340, and
        // the whole file is 10408 + 932 + 108 + 4 = 11452 bytes.
        const std::size_t lAt = kRailCarHead + 932u * static_cast<std::size_t>(c.n);
        EXPECT_EQ(Int32At(bytes, lAt), c.l);
        EXPECT_EQ(bytes.size(), kRailCarHead + 932u * static_cast<std::size_t>(c.n) + kRailCarTail + c.l);
        if (c.comment) {
            // The length 4 is given so that the string takes in the final zero, which a plain
            // literal would drop.
            EXPECT_EQ(bytes.substr(lAt + 4, 4), std::string("abc\0", 4));
        }
    }
}

TEST(RailCarFileTest, OtherVersionsAreNotReadAndTheInventoryStartsEmpty) {
    // The version read is 7, so the cases are its neighbours on both sides. The track statuses are
    // in the same file, so the head of the track's list goes back to -1 together with the
    // vehicles.
    const struct {
        std::int32_t version;
        const char* line;
    } cases[] = {{6, "Trying to read older version of railcar.ads"},
                 {8, "Trying to read newer version of railcar.ads"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto f = std::make_unique<StoreFixture>();
        f->DefineTrack(0, "201");
        f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S"), true);
        f->Files().SaveRailCarFile();
        std::string bytes = f->Read("railcar.ads");
        PutInt32(bytes, 0, c.version);
        f->Write("railcar.ads", bytes);
        f->Restart();
        EXPECT_TRUE(f->LogHas(c.line));
        EXPECT_EQ(f->Vehicles().RailCarTable()[0].inUse, 0);
        EXPECT_EQ(f->Tracks().GetTrackStatus(0).firstVehicle, -1);
        EXPECT_EQ(f->Settings().GetSetupRecord().LastVehicleIndex, -1);
    }
}

// The file is saved with a vehicle in it and has a valid version, so it is the customer code alone
// that makes the inventory empty after the restart.
TEST(RailCarFileTest, CustomerCode12AlwaysStartsEmpty) {
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(12));
    f->Vehicles().AddRailCarData(StoreFixture::Vehicle("", "S"), false);
    f->Files().SaveRailCarFile();
    f->Restart();
    EXPECT_EQ(f->Vehicles().RailCarTable()[0].inUse, 0);
    EXPECT_EQ(f->Settings().GetSetupRecord().LastVehicleIndex, -1);
}

// The second argument turns the yards on; without it the yard files are neither written nor read.
core::OptionsRecord YardOptions() { return StoreFixture::Options(1, true); }

TEST(YardFilesTest, YardsTheirTracksAndStatusesComeBackByteForByte) {
    auto f = std::make_unique<StoreFixture>(YardOptions());
    std::mt19937 rng(40);
    for (int y : {0, 1, 3}) {
        core::YardRecord yard{};
        Scramble(yard, rng);
        yard.inUse = 1;
        SetText(yard.name, ("Yard" + std::to_string(y)).c_str());
        f->Tracks().UpdateYardData(y, yard, core::Saving::Later);
        for (int t = 0; t < 100; ++t) {
            TrackRecord track{};
            Scramble(track, rng);
            f->Tracks().UpdateYardTrackData(y, t, track, core::Saving::Later);
            TrackStatusRecord status{};
            Scramble(status, rng);
            status.firstVehicle = -1;
            status.lastVehicle = -1;
            f->Tracks().UpdateYardTrackStatus(y, t, status, core::Saving::Later);
        }
    }
    f->Files().SaveYardFiles();
    const std::string yards = f->Read("yardtrk.ads");
    const std::string statuses = f->Read("yardstatus.ads");
    ASSERT_EQ(Int32At(yards, 4), 4);
    EXPECT_EQ(yards.size(), 8u + 4 * 28922);
    EXPECT_EQ(statuses.size(), 4u + 4 * 10400);

    std::vector<core::YardRecord> yardRecords(f->Tracks().YardTable().begin(), f->Tracks().YardTable().end());
    std::vector<TrackRecord> tracks;
    std::vector<TrackStatusRecord> stats;
    for (int y = 0; y < 4; ++y) {
        for (const TrackRecord& t : f->Tracks().YardTrackTable(y)) tracks.push_back(t);
        for (const TrackStatusRecord& s : f->Tracks().YardTrackStatusTable(y)) stats.push_back(s);
    }
    f->Restart();
    EXPECT_EQ(f->Tracks().YardCount(), 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_TRUE(SameBytes(f->Tracks().YardTable()[y], yardRecords[y])) << y;
        for (int t = 0; t < 100; ++t) {
            EXPECT_TRUE(SameBytes(f->Tracks().YardTrackTable(y)[t], tracks[y * 100 + t])) << y << "/" << t;
            EXPECT_TRUE(SameBytes(f->Tracks().YardTrackStatusTable(y)[t], stats[y * 100 + t])) << y << "/" << t;
        }
    }
    f->Files().SaveYardFiles();
    EXPECT_EQ(f->Read("yardtrk.ads"), yards);
    EXPECT_EQ(f->Read("yardstatus.ads"), statuses);
}

// The count never goes below 1 when yards are on, so even an empty table gives a block of 28922
// bytes and a status block of 10400.
TEST(YardFilesTest, WithoutAYardTheFilesHoldOneYardBlock) {
    auto f = std::make_unique<StoreFixture>(YardOptions());
    f->Files().SaveYardFiles();
    const std::string yards = f->Read("yardtrk.ads");
    EXPECT_EQ(Int32At(yards, 0), 0);
    EXPECT_EQ(Int32At(yards, 4), 1);
    EXPECT_EQ(yards.size(), 8u + 28922);
    EXPECT_EQ(f->Read("yardstatus.ads").size(), 4u + 10400);
}

TEST(YardFilesTest, WithoutYardsNothingIsWrittenOrRead) {
    auto f = std::make_unique<StoreFixture>();
    f->Files().SaveYardFiles();
    // This save also shows that SaveAllFilesNow leaves the serial file out; it is written only by
    // SaveSerialFile.
    f->store->SaveAllFilesNow();
    EXPECT_FALSE(f->Exists("yardtrk.ads"));
    EXPECT_FALSE(f->Exists("yardstatus.ads"));
    EXPECT_TRUE(f->Exists("option.ads"));
    EXPECT_TRUE(f->Exists("railcar.ads"));
    EXPECT_FALSE(f->Exists("serialdata.ads"));
}

// The number of records follows the vehicles in use and not the serial table. Five vehicles give 8
// + 5 * 1040 = 5208 bytes, and record 7, which belongs to no vehicle, is zero again after the
// restart.
TEST(SerialFileTest, RecordsOfTheVehiclesInUseComeBackByteForByte) {
    auto f = std::make_unique<StoreFixture>();
    std::mt19937 rng(1040);
    std::vector<core::SerialFileRecord> records(5);
    for (int i = 0; i < 5; ++i) {
        f->Vehicles().AddRailCarData(StoreFixture::Vehicle("", "S"), false);
        Scramble(records[i], rng);
        f->store->GetSerialRecords().UpdateSerialFileRecord(i, records[i]);
    }
    core::SerialFileRecord beyond;
    Scramble(beyond, rng);
    f->store->GetSerialRecords().UpdateSerialFileRecord(7, beyond);  // no vehicle: not written
    f->Files().SaveSerialFile();
    const std::string saved = f->Read("serialdata.ads");
    EXPECT_EQ(Int32At(saved, 0), 1);
    EXPECT_EQ(Int32At(saved, 4), 5);
    EXPECT_EQ(saved.size(), 8u + 5 * 1040);

    f->Restart();
    EXPECT_EQ(f->store->GetSerialRecords().SerialFileCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(SameBytes(f->store->GetSerialRecords().GetSerialFileRecord(i), records[i]));
    EXPECT_TRUE(SameBytes(f->store->GetSerialRecords().GetSerialFileRecord(7), core::SerialFileRecord{}));
}

TEST(DataFilesTest, NewerVersionsAreNotRead) {
    const struct {
        const char* file;
        std::int32_t version;
        const char* line;
    } cases[] = {
        {"option.ads", 45, "Trying to read newer version of option.ads"},
        {"yardtrk.ads", 1, "Trying to read newer version of yardtrk.ads"},
        {"yardstatus.ads", 1, "Trying to read newer version of yardstatus.ads"},
        {"serialdata.ads", 2, "Trying to read newer version of serialdata.ads"},
        {"serialdata.ads", 0, "Trying to read older version of serialdata.ads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.version));
        auto f = std::make_unique<StoreFixture>(YardOptions());
        f->DefineTrack(5, "T5");
        core::YardRecord yard{};
        yard.inUse = 1;
        SetText(yard.name, "North");
        f->Tracks().UpdateYardData(0, yard, core::Saving::Later);
        TrackStatusRecord status = f->Tracks().GetYardTrackStatus(0, 2);
        status.t94Counter = 77;
        f->Tracks().UpdateYardTrackStatus(0, 2, status, core::Saving::Later);
        f->Vehicles().AddRailCarData(StoreFixture::Vehicle("", "S"), false);
        core::SerialFileRecord serial{};
        serial.bytes[0] = 9;
        f->store->GetSerialRecords().UpdateSerialFileRecord(0, serial);
        f->store->SaveAllFilesNow();
        f->Files().SaveSerialFile();
        std::string bytes = f->Read(c.file);
        PutInt32(bytes, 0, c.version);
        f->Write(c.file, bytes);

        f->Restart();
        EXPECT_TRUE(f->LogHas(c.line));
        const std::string file = c.file;
        EXPECT_EQ(f->Tracks().FindTrackIndex("T5"), file == "option.ads" ? -1 : 5);
        EXPECT_EQ(f->Tracks().FindYardIndex("North"), file == "yardtrk.ads" ? -1 : 0);
        EXPECT_EQ(f->Tracks().GetYardTrackStatus(0, 2).t94Counter,
                  file == "yardtrk.ads" || file == "yardstatus.ads" ? 0 : 77);
        EXPECT_EQ(f->store->GetSerialRecords().GetSerialFileRecord(0).bytes[0], file == "serialdata.ads" ? 0 : 9);
    }
}

TEST(DataFilesTest, EveryFileIsCreatedForItsOwnerOnly) {
    auto f = std::make_unique<StoreFixture>(YardOptions());
    // An older file with wider permissions is replaced by one for the owner only.
    ASSERT_TRUE(platform::WriteFileAtomically(f->dir.File("railcar.ads"), "old", 0644));
    f->store->SaveAllFilesNow();
    f->Files().SaveSerialFile();
    EXPECT_EQ(f->ModeOf("journal.ads"), 0600u);
    ASSERT_TRUE(f->store->CheckpointFiles().ok());
    for (const char* name : {"option.ads", "importsetup.ads", "railcar.ads", "yardtrk.ads", "yardstatus.ads",
                             "serialdata.ads", "journal.ads"}) {
        EXPECT_EQ(f->ModeOf(name), 0600u) << name;
    }
}

TEST(DataFilesTest, FailedSavesAreLoggedWithTheirFilesLines) {
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"railcar.ads", "Could not open railcar.ads file"}, {"yardtrk.ads", "Could not open yardtrk file"},
        {"yardstatus.ads", "Could not open yardtrk file"},  {"serialdata.ads", "Could not open serialdata.ads file"},
        {"importsetup.ads", "Could not open export file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto f = std::make_unique<StoreFixture>(YardOptions());
        // A directory under the file's name makes it impossible to write the file there. The two
        // yard files share one log line.
        std::filesystem::create_directory(f->dir.File(c.file));
        f->store->SaveAllFilesNow();
        f->Files().SaveSerialFile();
        EXPECT_TRUE(f->LogHas(c.line));
    }
}

TEST(DataFilesTest, AReloadOfTheSettingsKeepsTheVehicleListsInMemory) {
    auto f = std::make_unique<StoreFixture>();
    f->DefineTrack(0, "201");
    // The settings are saved before the vehicles are added, so the file knows nothing of them. The
    // reload must not reset the lists of track 0 to match it.
    f->Files().SaveOptionFile();
    for (int i = 0; i < 3; ++i) f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S"), true);
    // The reload a bad setup import makes (inside the store's start-up load), on the store's own tables.
    core::DataFiles files(f->diag, f->store->GetJournaledFiles(), f->Settings(), f->Tracks(), f->Vehicles(),
                          f->store->GetSerialRecords(), f->store->GetSetupExchange(), f->store->GetOutputQueue(),
                          f->folder);
    files.LoadOptionFile();
    EXPECT_EQ(f->Tracks().GetTrackStatus(0).firstVehicle, 0);
    EXPECT_EQ(f->Tracks().GetTrackStatus(0).lastVehicle, 2);
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 3);
}

}  // namespace
