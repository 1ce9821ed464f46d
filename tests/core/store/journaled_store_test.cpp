#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/store/data_file_images.h"
#include "core/store/journal_reader.h"
#include "tests/support/store_fixture.h"

// The store's saves on the journal: what one batch makes durable, and the whole-file saves kept beside it.
namespace {

using core::SetText;
using core::TextOf;
using testsupport::StoreFixture;

// Scans the file as it is on disk at the moment of the call, so a change still waiting in an open
// batch is not counted.
int JournalGroups(const StoreFixture& f) { return core::JournalContent::Scan(f.dir.Read("journal.ads")).GroupCount(); }

// Reads the record, changes one field and hands the whole record back, so the other contact fields
// keep their values.
void SetCompany(StoreFixture& f, const char* company) {
    core::ContactInformation contact = f.Settings().GetContactInformation();
    SetText(contact.company, company);
    f.Settings().UpdateContactInformation(contact);
}

// Everything a tick changes, in every file, becomes durable in one commit: a reset never leaves half of it.
TEST(JournaledStoreTest, TheSavesOfOneBatchAreOneCommit) {
    auto f = std::make_unique<StoreFixture>();
    f->store->LoadAtStart();
    f->DefineTrack(0, "201");
    f->Files().SaveOptionFile();
    // The track and the option file are saved ahead of this count, so their groups do not add to
    // the one group expected below.
    const int before = JournalGroups(*f);
    {
        // The batch lasts as long as this object. The count is checked inside the braces and again
        // behind them, when the destructor has ended the batch.
        const core::SaveBatch tick(f->store->GetStoreFiles());
        ASSERT_EQ(f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "one"), true), 0);
        SetCompany(*f, "Yard Co");
        core::SerialFileRecord serial{};
        serial.bytes[0] = 0x5A;
        f->store->GetSerialRecords().UpdateSerialFileRecord(0, serial);
        f->Files().SaveSerialFile();
        EXPECT_EQ(JournalGroups(*f), before) << "nothing is written before the batch ends";
    }
    EXPECT_EQ(JournalGroups(*f), before + 1);

    f->Restart();
    EXPECT_EQ(TextOf(f->Vehicles().GetRailCarData(0).fields[core::kFieldStatus]), "one");
    EXPECT_EQ(TextOf(f->Settings().GetContactInformation().company), "Yard Co");
    EXPECT_EQ(f->store->GetSerialRecords().GetSerialFileRecord(0).bytes[0], 0x5A);
}

// A vehicle read at a nearly full table writes a few hundred bytes, not the 1.8 MB file.
TEST(JournaledStoreTest, ASaveWritesWhatChangedNotTheFile) {
    auto f = std::make_unique<StoreFixture>();
    f->store->LoadAtStart();
    f->DefineTrack(0, "201");
    f->Files().SaveOptionFile();
    {
        const core::SaveBatch fill(f->store->GetStoreFiles());
        for (int i = 0; i < 1990; ++i) f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S", 5000), true);
    }
    ASSERT_TRUE(f->store->CheckpointFiles().ok());
    const core::DataFolderWrites before = f->store->GetJournaledFiles().Writes();
    f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "new", 6000), true);
    const core::DataFolderWrites after = f->store->GetJournaledFiles().Writes();
    EXPECT_LT(after.bytes - before.bytes, 4096u);
    EXPECT_EQ(after.flushes - before.flushes, 1u);
    EXPECT_EQ(after.wholeFiles, before.wholeFiles);
    f->Restart();
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 1991);
}

TEST(JournaledStoreTest, WholeFileSavesWriteEachFileAtOnceAndKeepNoJournal) {
    auto f = std::make_unique<StoreFixture>();
    f->policy.method = core::SaveMethod::WholeFile;
    f->Restart();
    f->DefineTrack(0, "201");
    f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "one"), true);
    SetCompany(*f, "Whole Co");
    EXPECT_FALSE(std::filesystem::exists(f->dir.File("journal.ads")));
    // Read straight after the saves, with no checkpoint asked for, so the file has to match the
    // tables in memory already.
    const std::string onDisk = f->dir.Read("railcar.ads");
    EXPECT_EQ(onDisk, core::BuildRailCarImage(f->Tracks().TrackStatusTable(), f->Vehicles().RailCarTable(),
                                              f->Vehicles().CommentsPool(), f->Tracks().AllTracksStatusRecord()));
    f->Restart();
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 1);
    EXPECT_EQ(TextOf(f->Settings().GetContactInformation().company), "Whole Co");
}

// Switching to whole-file saves takes over what a journal holds, and the other way round.
TEST(JournaledStoreTest, EitherWayOfSavingReadsWhatTheOtherWrote) {
    auto f = std::make_unique<StoreFixture>();
    f->store->LoadAtStart();
    // No checkpoint is asked for, so the next start must find this value even if it stands in the
    // journal alone.
    SetCompany(*f, "journaled");
    f->policy.method = core::SaveMethod::WholeFile;
    f->Restart();
    EXPECT_EQ(TextOf(f->Settings().GetContactInformation().company), "journaled");
    SetCompany(*f, "whole");
    // On the way back the newer value is in the files. Old journal content applied over it would
    // bring back "journaled", which the check below would show.
    f->policy.method = core::SaveMethod::Journal;
    f->Restart();
    EXPECT_EQ(TextOf(f->Settings().GetContactInformation().company), "whole");
    EXPECT_FALSE(f->LogHasPart("journal.ads")) << "nothing about the journal needed a word";
}

// The vehicle file's image as the table in memory gives it.
std::string TableImage(StoreFixture& f) {
    return core::BuildRailCarImage(f.Tracks().TrackStatusTable(), f.Vehicles().RailCarTable(),
                                   f.Vehicles().CommentsPool(), f.Tracks().AllTracksStatusRecord());
}

// A vehicle file save hands over only the records that changed while the file keeps its layout, the whole
// image when the layout moves (the vehicle count, the comments' length) and at the first save after a start
// (the load may have repaired the table it read); a start reads back exactly the table either way.
TEST(JournaledStoreTest, VehicleSavesPatchTheChangedRecordsAndAStartReadsTheTable) {
    auto f = std::make_unique<StoreFixture>();
    f->store->LoadAtStart();
    f->DefineTrack(0, "201");
    f->DefineTrack(1, "202");
    f->Files().SaveOptionFile();
    {
        const core::SaveBatch fill(f->store->GetStoreFiles());
        for (int i = 0; i < 30; ++i) f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S", 5000 + i), true);
    }
    struct Step {
        const char* what;
        std::function<void(core::RailVehicles&)> change;
        bool patched;
    };
    const std::vector<Step> steps = {
        {"a user field",
         [](core::RailVehicles& v) {
             core::RailVehicleRecord r = v.GetRailCarData(7);
             SetText(r.fields[core::kFieldStatus], "changed");
             v.UpdateRailCarData(7, r);
         },
         true},
        {"a vehicle moved to another track",
         [](core::RailVehicles& v) {
             v.DeleteRailCarFromTrack(12);
             core::RailVehicleRecord r = v.GetRailCarData(12);
             SetText(r.track, "202");
             v.UpdateRailCarData(12, r);
             v.UpdateLastTrackData(12);
         },
         true},
        {"a vehicle in the middle deleted", [](core::RailVehicles& v) { ASSERT_EQ(v.DeleteRailCarData(3, true), 0); },
         true},
        {"a vehicle added in the freed slot",
         [](core::RailVehicles& v) { ASSERT_EQ(v.AddRailCarData(StoreFixture::Vehicle("202", "new", 9000), true), 3); },
         true},
        // The layout changes: the counts, the moved tail and the new records are patched too.
        {"comments that lengthen the pool",
         [](core::RailVehicles& v) {
             ASSERT_EQ(v.SetCarComments(5, "bad door"), 1);
             v.UpdateRailCarData(5, v.GetRailCarData(5));
         },
         true},
        {"the last vehicle deleted", [](core::RailVehicles& v) { ASSERT_EQ(v.DeleteRailCarData(29, true), 0); }, true},
        {"a vehicle added at the end",
         [](core::RailVehicles& v) {
             ASSERT_EQ(v.AddRailCarData(StoreFixture::Vehicle("201", "end", 9100), true), 29);
         },
         true},
        {"the comments that ended the pool removed",
         [](core::RailVehicles& v) {
             ASSERT_EQ(v.DeleteCarComments(5), 1);
             v.UpdateRailCarData(5, v.GetRailCarData(5));
         },
         true},
        {"vehicles added with holes before them",
         [](core::RailVehicles& v) {
             ASSERT_EQ(v.AddRailCarData(StoreFixture::Vehicle("201", "a", 9200), true), 30);
             ASSERT_EQ(v.AddRailCarData(StoreFixture::Vehicle("201", "b", 9201), true), 31);
             ASSERT_EQ(v.DeleteRailCarData(30, true), 0);
         },
         true},
        {"every vehicle of a track deleted", [](core::RailVehicles& v) { v.DeleteAllCarsOnTrack(1); }, true},
    };
    for (const Step& step : steps) {
        const std::uint64_t patchedBefore = f->store->GetJournaledFiles().PatchedImages();
        step.change(f->Vehicles());
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << step.what;
        EXPECT_EQ(f->store->GetJournaledFiles().PatchedImages() > patchedBefore, step.patched) << step.what;
        const std::string image = TableImage(*f);
        EXPECT_TRUE(f->store->GetJournaledFiles().PendingImage("railcar.ads") == image) << step.what;
        f->Restart();
        EXPECT_TRUE(TableImage(*f) == image) << step.what << ": a start reads another table";
        EXPECT_EQ(f->MaintLines(), std::vector<std::string>{}) << step.what;
        const std::uint64_t patchedAfterStart = f->store->GetJournaledFiles().PatchedImages();
        f->Files().SaveRailCarFile();
        EXPECT_EQ(f->store->GetJournaledFiles().PatchedImages(), patchedAfterStart + 1)
            << step.what << ": the file is what the tables hold, so the first save after a start patches it";
    }

    // A file that is not byte for byte the tables' image (bytes behind it, which the load leaves out; a link
    // the load repairs) is written whole by the first save, which gives the tables' image.
    struct Damage {
        const char* what;
        std::function<void(std::fstream&)> write;
    };
    constexpr std::size_t kFirstOwnIndexAt = sizeof(std::int32_t) +
                                             sizeof(core::TrackStatusRecord) * core::kTrackCount +
                                             sizeof(std::int32_t) + offsetof(core::RailVehicleRecord, ownIndex);
    const Damage damages[] = {
        {"bytes behind the image",
         [](std::fstream& file) {
             file.seekp(0, std::ios::end);
             file << "trailing";
         }},
        {"the first vehicle's own index",
         [](std::fstream& file) {
             const std::int32_t wrong = 77;
             file.seekp(kFirstOwnIndexAt);
             file.write(reinterpret_cast<const char*>(&wrong), sizeof wrong);
         }},
    };
    for (const Damage& damage : damages) {
        ASSERT_TRUE(f->store->CheckpointFiles().ok());
        const std::string image = TableImage(*f);
        {
            std::fstream file(f->dir.File("railcar.ads"), std::ios::binary | std::ios::in | std::ios::out);
            damage.write(file);
        }
        f->Restart();
        ASSERT_TRUE(TableImage(*f) == image) << damage.what;
        const std::uint64_t patchedAfterStart = f->store->GetJournaledFiles().PatchedImages();
        f->Files().SaveRailCarFile();
        EXPECT_EQ(f->store->GetJournaledFiles().PatchedImages(), patchedAfterStart) << damage.what << ": written whole";
        EXPECT_TRUE(f->store->GetJournaledFiles().PendingImage("railcar.ads") == image) << damage.what;
    }
}

}  // namespace
