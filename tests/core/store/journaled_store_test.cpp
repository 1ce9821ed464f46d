#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/records/record_layout.h"
#include "core/store/journal_reader.h"
#include "core/store/store_files.h"
#include "tests/support/store_fixture.h"

// The store's saves on the journal: what one batch makes durable, and the whole-file saves kept beside it.
namespace {

using core::SetText;
using core::TextOf;
using testsupport::StoreFixture;

int JournalGroups(const StoreFixture& f) { return core::JournalContent::Scan(f.dir.Read("journal.ads")).GroupCount(); }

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
    const int before = JournalGroups(*f);
    {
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
    ASSERT_TRUE(f->store->CheckpointFiles());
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
    SetCompany(*f, "journaled");
    f->policy.method = core::SaveMethod::WholeFile;
    f->Restart();
    EXPECT_EQ(TextOf(f->Settings().GetContactInformation().company), "journaled");
    SetCompany(*f, "whole");
    f->policy.method = core::SaveMethod::Journal;
    f->Restart();
    EXPECT_EQ(TextOf(f->Settings().GetContactInformation().company), "whole");
    EXPECT_FALSE(f->LogHasPart("journal.ads")) << "nothing about the journal needed a word";
}

}  // namespace
