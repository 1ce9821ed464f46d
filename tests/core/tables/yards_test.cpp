#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/tables/track_tables.h"
#include "tests/support/counting_store_files.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

using testsupport::TrackStoreFixture;

std::string NameOf(const TrackRecord& t) { return std::string(TextOf(t.name)); }

// Leaves inUse at 0, because AddYardData sets it. A yard stored through UpdateYardData needs the
// flag set by the caller, or FindYardIndex does not see it.
YardRecord Yard(const char* name) {
    YardRecord y{};
    SetText(y.name, name);
    return y;
}

// Sets inUse here because UpdateYardTrackData stores the record as given, and FindYardTrackData
// passes over tracks not in use.
TrackRecord Track(const char* name) {
    TrackRecord t{};
    t.inUse = 1;
    SetText(t.name, name);
    t.orientation = kWestEast;
    return t;
}

// Yards 1 "North" and 2 "South" (slot 0 holds "Spare"), each with one track; the home table has "HOME".
class YardsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f = std::make_unique<TrackStoreFixture>(TrackStoreFixture::YardOptions());
        TrackTables& t = *f->tracks;
        ASSERT_EQ(t.AddYardData(Yard("Spare")), 0);
        ASSERT_EQ(t.AddYardData(Yard("North")), kNorth);
        ASSERT_EQ(t.AddYardData(Yard("South")), kSouth);
        t.UpdateYardTrackData(kNorth, 0, Track("N1"), core::Saving::Later);
        t.UpdateYardTrackData(kSouth, 0, Track("S1"), core::Saving::Later);
        f->DefineTrack(0, "HOME");
        f->files = testsupport::CountingStoreFiles{};
    }

    std::string CurrentYard() const { return std::string(TextOf(f->settings->GetSetupRecord().CurrentYard)); }
    // Changes only the name in the setup record and swaps no tracks. The counters are cleared
    // afterwards, so this update does not count as a save of the test.
    void SetCurrentYard(const char* name) {
        SetupRecord setup = f->settings->GetSetupRecord();
        SetText(setup.CurrentYard, name);
        f->settings->UpdateSetupRecord(setup);
        f->files = testsupport::CountingStoreFiles{};
    }

    static constexpr int kNorth = 1;
    static constexpr int kSouth = 2;
    std::unique_ptr<TrackStoreFixture> f;
};

TEST_F(YardsTest, SelectYardSwapsTheYardTracksThroughTheWorkingTables) {
    TrackTables& t = *f->tracks;
    EXPECT_EQ(t.SelectYard(-1), -1);
    EXPECT_EQ(f->files.optionSaves + f->files.yardSaves + f->files.railCarSaves, 0);

    // No yard current yet: the home tracks are set aside and North's come in.
    EXPECT_EQ(t.SelectYard(kNorth), 0);
    EXPECT_EQ(NameOf(t.GetTrackData(0)), "N1");
    EXPECT_EQ(t.FindTrackIndex("HOME"), -1);
    EXPECT_EQ(CurrentYard(), "North");
    EXPECT_EQ(f->files.optionSaves, 1);
    EXPECT_EQ(f->files.railCarSaves, 1);
    EXPECT_EQ(f->files.yardSaves, 0) << "nothing was current, so nothing is stored";

    TrackStatusRecord s = t.GetTrackStatus(0);
    s.firstVehicle = 5;
    s.lastVehicle = 6;
    t.UpdateTrackStatus(0, s, core::Saving::Later);

    // The current yard again: nothing happens and nothing is written.
    f->files = testsupport::CountingStoreFiles{};
    EXPECT_EQ(t.SelectYard(kNorth), kNorth);
    EXPECT_EQ(f->files.optionSaves + f->files.yardSaves + f->files.railCarSaves, 0);

    // Switching stores North (with its live status) and loads South.
    EXPECT_EQ(t.SelectYard(kSouth), 0);
    EXPECT_EQ(f->files.yardSaves, 1);
    EXPECT_EQ(f->files.optionSaves, 1);
    EXPECT_EQ(NameOf(t.GetTrackData(0)), "S1");
    EXPECT_EQ(t.GetTrackStatus(0).firstVehicle, -1);
    EXPECT_EQ(CurrentYard(), "South");
    EXPECT_EQ(NameOf(t.GetYardTrackData(kNorth, 0)), "N1");
    EXPECT_EQ(t.GetYardTrackStatus(kNorth, 0).firstVehicle, 5);
    EXPECT_EQ(t.GetYardTrackStatus(kNorth, 0).lastVehicle, 6);

    EXPECT_EQ(t.SelectYard(kNorth), 0);
    EXPECT_EQ(NameOf(t.GetTrackData(0)), "N1");
    EXPECT_EQ(t.GetTrackStatus(0).firstVehicle, 5);

    // Storing the current yard brings the home tracks back.
    t.StoreYardTracks(kNorth);
    EXPECT_EQ(NameOf(t.GetTrackData(0)), "HOME");
    EXPECT_TRUE(f->TrapTexts().empty());
}

// If the current name were compared exactly, "SOUTH" would match no yard and SelectYard would load
// South again and return 0. The result kSouth and the zero counters show that it took the path for
// a yard already current.
TEST_F(YardsTest, ACurrentYardNamedInAnotherCaseIsTheSameYard) {
    f->tracks->LoadYardTracks(kSouth);
    SetCurrentYard("SOUTH");
    EXPECT_EQ(f->tracks->CurrentYardIndex(), kSouth);
    EXPECT_EQ(f->tracks->SelectYard(kSouth), kSouth);
    EXPECT_EQ(f->files.optionSaves + f->files.yardSaves, 0);
}

TEST_F(YardsTest, LoadCurrentYardTracksKeepsTheLatestWorkingTables) {
    TrackTables& t = *f->tracks;
    EXPECT_EQ(t.LoadCurrentYardTracks(), -1) << "no current yard";
    // As after a restart while South was current: the option and vehicle files hold South's latest tracks and
    // statuses in the working tables, and the yard files an older copy.
    SetCurrentYard("South");
    t.UpdateTrackData(0, Track("S1"), core::Saving::Later);
    t.UpdateTrackData(1, Track("S2"), core::Saving::Later);
    TrackStatusRecord s = t.GetTrackStatus(1);
    s.firstVehicle = 3;
    s.lastVehicle = 4;
    t.UpdateTrackStatus(1, s, core::Saving::Later);

    EXPECT_EQ(t.LoadCurrentYardTracks(), kSouth);
    EXPECT_EQ(t.FindTrackIndex("S2"), 1);
    EXPECT_EQ(t.GetTrackStatus(1).firstVehicle, 3);
    EXPECT_EQ(t.FindYardTrackData(kSouth, "S2"), 1);
    EXPECT_EQ(t.GetYardTrackStatus(kSouth, 1).lastVehicle, 4);

    // Leaving the yard stores what was loaded.
    EXPECT_EQ(t.SelectYard(kNorth), 0);
    EXPECT_EQ(t.GetYardTrackStatus(kSouth, 1).firstVehicle, 3);
    EXPECT_EQ(NameOf(t.GetTrackData(0)), "N1");
}

// The fixture is built without YardOptions. A yard can still be added and named as current, yet
// CurrentYardIndex gives -1 and nothing is loaded. Such tests use the suite name Yards because
// GoogleTest does not allow TEST and TEST_F in one suite.
TEST(Yards, LoadCurrentYardTracksDoesNothingWithoutYards) {
    auto f = std::make_unique<TrackStoreFixture>();
    ASSERT_EQ(f->tracks->AddYardData(Yard("North")), 0);
    SetupRecord setup = f->settings->GetSetupRecord();
    SetText(setup.CurrentYard, "North");
    f->settings->UpdateSetupRecord(setup);
    EXPECT_EQ(f->tracks->CurrentYardIndex(), -1);
    EXPECT_EQ(f->tracks->LoadCurrentYardTracks(), -1);
}

TEST_F(YardsTest, YardIndexFaultsReportTheirText) {
    TrackTables& t = *f->tracks;
    f->ClearLog();
    t.UpdateYardTrackData(kNorth, 100, Track("BAD"), core::Saving::Now);
    t.UpdateYardTrackData(40, 0, Track("BAD"), core::Saving::Now);
    EXPECT_EQ(t.FindYardTrackData(40, "N1"), -1);
    EXPECT_EQ(std::string(TextOf(t.GetYardData(40).name)), "Spare");
    t.UpdateYardData(-1, Yard("BAD"), core::Saving::Now);
    const auto traps = f->Traps();
    ASSERT_EQ(traps.size(), 5u);
    EXPECT_EQ(traps[0].text, "Message track index error - UpdateYardTrackData");
    EXPECT_EQ(traps[0].index1, kNorth);
    EXPECT_EQ(traps[0].index2, 100);
    EXPECT_EQ(traps[1].text, "Message yard index error - UpdateYardTrackData");
    EXPECT_EQ(traps[1].index1, 40);
    EXPECT_EQ(traps[2].text, "Message index error - FindYardTrackData");
    EXPECT_EQ(traps[3].text, "Message index error - GetYardData");
    EXPECT_EQ(traps[4].text, "Message index error - UpdateYardData");
    EXPECT_NE(f->dir.Read("maint log.txt")
                  .find("Data Trap: \"Message track index error - UpdateYardTrackData\" index 1 = \"1\" index 2 = "
                        "\"100\" -"),
              std::string::npos);
    EXPECT_EQ(f->files.yardSaves, 0);
    for (int y = 0; y < kYardCount; ++y) EXPECT_EQ(t.FindYardTrackData(y, "BAD"), -1);
    EXPECT_EQ(t.FindYardIndex("BAD"), -1);
}

TEST_F(YardsTest, FindYardIndexIgnoresCaseButAddYardDataComparesExactly) {
    TrackTables& t = *f->tracks;
    EXPECT_EQ(t.FindYardIndex("north"), kNorth);
    EXPECT_EQ(t.FindYardIndex("SOUTH"), kSouth);
    EXPECT_EQ(t.FindYardIndex("Sout"), -1);
    EXPECT_EQ(t.AddYardData(Yard("North")), kNorth);
    EXPECT_EQ(t.AddYardData(Yard("NORTH")), 3) << "another yard for the exact comparison";

    YardRecord unused = t.GetYardData(10);
    SetText(unused.name, "Ghost");
    t.UpdateYardData(10, unused, core::Saving::Now);
    EXPECT_EQ(f->files.yardSaves, 1);
    EXPECT_EQ(t.FindYardIndex("Ghost"), -1) << "a yard not in use is not found";

    for (int i = 4; i < kYardCount; ++i) ASSERT_EQ(t.AddYardData(Yard(("Y" + std::to_string(i)).c_str())), i);
    EXPECT_EQ(t.AddYardData(Yard("Overflow")), -1);
    EXPECT_EQ(t.FindYardIndex("Overflow"), -1);
    EXPECT_EQ(t.YardFileCount(), kYardCount);
}

TEST_F(YardsTest, FindYardTrackDataIsExact) {
    TrackStatusRecord s{};
    s.firstVehicle = 7;
    f->tracks->UpdateYardTrackStatus(kNorth, 4, s, core::Saving::Now);
    EXPECT_EQ(f->files.yardSaves, 1);
    TrackRecord unused = Track("N9");
    unused.inUse = 0;
    f->tracks->UpdateYardTrackData(kNorth, 9, unused, core::Saving::Later);
    EXPECT_EQ(f->tracks->FindYardTrackData(kNorth, "N1"), 0);
    EXPECT_EQ(f->tracks->FindYardTrackData(kNorth, "n1"), -1);
    EXPECT_EQ(f->tracks->FindYardTrackData(kNorth, "N9"), -1);
    EXPECT_EQ(f->tracks->FindYardTrackData(kSouth, "N1"), -1);
    EXPECT_EQ(f->tracks->GetYardTrackStatus(kNorth, 4).firstVehicle, 7);
}

TEST_F(YardsTest, ResetAndClearLinks) {
    TrackTables& t = *f->tracks;
    t.SetYardCount(3);
    TrackStatusRecord s{};
    s.firstVehicle = 1;
    s.lastVehicle = 2;
    s.t94Counter = 8;
    t.UpdateYardTrackStatus(kSouth, 5, s, core::Saving::Later);
    t.ClearYardTrackLinks();
    EXPECT_EQ(t.GetYardTrackStatus(kSouth, 5).firstVehicle, -1);
    EXPECT_EQ(t.GetYardTrackStatus(kSouth, 5).lastVehicle, -1);
    EXPECT_EQ(t.GetYardTrackStatus(kSouth, 5).t94Counter, 8) << "only the links are cleared";

    t.ResetYardTracks();
    EXPECT_EQ(t.YardCount(), -1);
    EXPECT_EQ(t.FindYardTrackData(kNorth, "N1"), -1);
    const TrackRecord reset = t.GetYardTrackData(kSouth, 0);
    EXPECT_EQ(reset.inUse, 0);
    EXPECT_EQ(reset.orientation, kWestEast);
    EXPECT_EQ(reset.sendT94, 1);
    EXPECT_EQ(reset.sendEmail, 1);
    EXPECT_EQ(t.GetYardTrackStatus(kSouth, 5).t94Counter, 0);
    EXPECT_EQ(t.GetYardTrackStatus(kSouth, 5).firstVehicle, -1);
    EXPECT_EQ(t.FindYardIndex("North"), kNorth) << "the yards themselves stay";
}

TEST(Yards, ClearYardTrackLinksNeedsYards) {
    auto f = std::make_unique<TrackStoreFixture>();
    TrackStatusRecord s{};
    s.firstVehicle = 1;
    f->tracks->UpdateYardTrackStatus(0, 0, s, core::Saving::Later);
    f->tracks->ClearYardTrackLinks();
    EXPECT_EQ(f->tracks->GetYardTrackStatus(0, 0).firstVehicle, 1);
}

TEST(Yards, YardCountsForTheFiles) {
    auto f = std::make_unique<TrackStoreFixture>(TrackStoreFixture::YardOptions());
    EXPECT_EQ(f->tracks->YardFileCount(), 1) << "no yard in use still writes one block";
    YardRecord y = Yard("Five");
    y.inUse = 1;
    f->tracks->UpdateYardData(5, y, core::Saving::Later);
    EXPECT_EQ(f->tracks->YardFileCount(), 6);
    f->tracks->SetYardCount(500);
    EXPECT_EQ(f->tracks->YardCount(), kYardCount);
    f->tracks->SetYardCount(-9);
    EXPECT_EQ(f->tracks->YardCount(), -1);
}

}  // namespace
}  // namespace core
