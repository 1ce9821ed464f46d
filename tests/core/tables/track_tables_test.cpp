#include "core/tables/track_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/counting_store_files.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

using testsupport::TrackStoreFixture;

// Makes a string of its own while the record argument is still alive, so a temporary can be passed
// in, as in NameOf(tables.GetTrackData(100)).
std::string NameOf(const TrackRecord& t) { return std::string(TextOf(t.name)); }

TEST(TrackTables, FirstStartDefaultsGiveEmptyTracksAllTracksAndThePhantomTrack) {
    auto f = std::make_unique<TrackStoreFixture>();
    TrackTables& tables = *f->tracks;
    // The loop stops before kPhantomTrack, index 99, because that entry is in use from the start
    // and is checked separately below.
    for (int i = 0; i < kPhantomTrack; ++i) {
        const TrackRecord t = tables.GetTrackData(i);
        EXPECT_EQ(t.inUse, 0) << i;
        EXPECT_EQ(t.orientation, kWestEast) << i;
        EXPECT_EQ(t.sendT94, 1);
        EXPECT_EQ(t.sendEmail, 1);
        // One sum stands for six checks: with flags that are 0 or 1 it is 0 only when all of them
        // are off.
        EXPECT_EQ(t.sendFtp + t.sendHost + t.sendEdiText + t.autoSend + t.deleteAfterSending + t.useSpots, 0);
        const TrackStatusRecord s = tables.GetTrackStatus(i);
        // An empty track has -1 in both vehicle links, not 0, whereas its counters do start at 0.
        EXPECT_EQ(s.firstVehicle, -1);
        EXPECT_EQ(s.lastVehicle, -1);
        EXPECT_EQ(s.t94Counter + s.textCounter + s.fileSequence + s.pendingCount, 0);
    }
    const TrackRecord phantom = tables.GetTrackData(kPhantomTrack);
    EXPECT_EQ(phantom.inUse, 1);
    EXPECT_EQ(NameOf(phantom), "Phantom");
    // 0 lies outside the four orientation codes 1 to 4; OrientationText shows it as "North -
    // South".
    EXPECT_EQ(phantom.orientation, 0);
    EXPECT_EQ(tables.FindTrackIndex("Phantom"), kPhantomTrack);

    const TrackRecord all = tables.GetAllTracksData();
    EXPECT_EQ(all.inUse, 1);
    EXPECT_EQ(NameOf(all), "All Tracks");
    EXPECT_EQ(all.orientation, kWestEast);
    EXPECT_EQ(all.sendT94, 1);
    EXPECT_EQ(tables.GetAllTracksStatus().firstVehicle, -1);
    EXPECT_EQ(tables.FindTrackIndex("All Tracks"), -1) << "All Tracks is not in the track table";

    // The first, a middle and the last track are sampled. Spot names count from 1 while the array
    // counts from 0, padded to three digits, so names[41] is "042" and names[99] is "100".
    for (int track : {0, 57, 99}) {
        const SpotCodeRecord spots = tables.GetSpotCodeData(track);
        EXPECT_EQ(spots.count, 100);
        EXPECT_EQ(spots.numbering, kSpotsFromNorthWest);
        EXPECT_EQ(std::string(TextOf(spots.names[0])), "001");
        EXPECT_EQ(std::string(TextOf(spots.names[41])), "042");
        EXPECT_EQ(std::string(TextOf(spots.names[99])), "100");
    }
    // Filling in the defaults must not write a file, so all three save counters are still 0 here.
    EXPECT_EQ(f->files.optionSaves + f->files.railCarSaves + f->files.yardSaves, 0);
}

// SampleSetup has to be set before the fixture is built, as the test makes no later call that adds
// tracks. The samples take slots 0 to 2 in the order 201, 301, 101 and slot 3 stays free. The All
// Tracks entry keeps its own name, which it would lose if it were copied from a sample track.
TEST(TrackTables, SampleSetupAddsThreeSampleTracksAfterAllTracksIsCopied) {
    OptionsRecord options = DefaultOptionsRecord();
    options.SampleSetup = 1;
    auto f = std::make_unique<TrackStoreFixture>(options);
    EXPECT_EQ(f->tracks->FindTrackIndex("201"), 0);
    EXPECT_EQ(f->tracks->FindTrackIndex("301"), 1);
    EXPECT_EQ(f->tracks->FindTrackIndex("101"), 2);
    EXPECT_EQ(f->tracks->GetTrackData(3).inUse, 0);
    EXPECT_EQ(NameOf(f->tracks->GetAllTracksData()), "All Tracks");
}

TEST(TrackTables, Code9TracksAndTheirSiteConversion) {
    auto f = std::make_unique<TrackStoreFixture>();
    TrackTables& tables = *f->tracks;
    tables.PrepareCode9Tracks();
    for (int i = 0; i < 7; ++i) {
        const TrackRecord t = tables.GetTrackData(i);
        EXPECT_EQ(t.inUse, 1);
        EXPECT_EQ(NameOf(t), std::to_string(i + 1));
        char site[16];
        std::snprintf(site, sizeof site, "DUNRO%02d", i + 1);
        EXPECT_EQ(std::string(TextOf(t.aemSite)), site);
        EXPECT_EQ(t.orientation, kWestEast);
        EXPECT_EQ(t.sendFtp, 1);
        EXPECT_EQ(t.sendT94, 1);
        EXPECT_EQ(t.sendEdiText + t.sendExcelText, 0);
        EXPECT_EQ(t.deleteAfterSending, 1);
        EXPECT_EQ(t.autoSend, 1);
    }
    EXPECT_EQ(tables.GetTrackData(7).inUse, 0);

    // The conversion of older option files touches only in-use tracks named 1 to 7.
    auto g = std::make_unique<TrackStoreFixture>();
    g->DefineTrack(0, "3");
    g->DefineTrack(1, "8");
    g->DefineTrack(2, "A1");
    g->DefineTrack(3, "07");
    TrackRecord unused = g->tracks->GetTrackData(4);
    SetText(unused.name, "5");
    g->tracks->UpdateTrackData(4, unused, core::Saving::Later);
    g->tracks->ConvertCode9TrackSites();
    EXPECT_EQ(std::string(TextOf(g->tracks->GetTrackData(0).aemSite)), "DUNRO03");
    EXPECT_EQ(std::string(TextOf(g->tracks->GetTrackData(1).aemSite)), "");
    EXPECT_EQ(std::string(TextOf(g->tracks->GetTrackData(2).aemSite)), "");
    EXPECT_EQ(std::string(TextOf(g->tracks->GetTrackData(3).aemSite)), "DUNRO07");
    EXPECT_EQ(std::string(TextOf(g->tracks->GetTrackData(4).aemSite)), "");
}

TEST(TrackTables, SiteEditionTracksArePreparedByThePluggedInPreparer) {
    auto f = std::make_unique<TrackStoreFixture>();
    f->tracks->PrepareSiteEditionTracks(13);  // nothing plugged in: nothing happens
    int seenCode = 0;
    f->tracks->SetSiteTrackPreparer([&](TrackTables& tables, int code) {
        seenCode = code;
        TrackRecord t = tables.GetTrackData(0);
        t.inUse = 1;
        SetText(t.name, "BAY1");
        tables.UpdateTrackData(0, t, core::Saving::Later);
    });
    f->tracks->PrepareSiteEditionTracks(14);
    EXPECT_EQ(seenCode, 14);
    EXPECT_EQ(f->tracks->FindTrackIndex("BAY1"), 0);
}

TEST(TrackTables, SettingsDefaultsCallTheTrackHooksOfCustomerCode9) {
    OptionsRecord options = DefaultOptionsRecord();
    options.CustomerCode = 9;
    auto f = std::make_unique<TrackStoreFixture>(options);
    // The hooks are registered before the settings defaults run, since those reach the track
    // tables through them. Customer code 9 then yields the seven numbered tracks, and "7" sits at
    // index 6.
    f->settings->SetTrackHooks(f->tracks.get());
    f->tracks->ApplyFirstStartDefaults();
    f->settings->ApplyFirstStartDefaults();
    EXPECT_EQ(f->tracks->FindTrackIndex("7"), 6);
    EXPECT_EQ(std::string(TextOf(f->tracks->GetTrackData(6).aemSite)), "DUNRO07");
}

// Each accessor with a bad index reports its own text, and then gives entry 0 or stores nothing.
TEST(TrackTables, IndexFaultsReportTheirTextAndUseEntryZero) {
    auto f = std::make_unique<TrackStoreFixture>();
    TrackTables& tables = *f->tracks;
    f->DefineTrack(0, "ZERO");
    SpotCodeRecord spot0 = tables.GetSpotCodeData(0);
    spot0.count = 7;
    tables.UpdateSpotCodeData(0, spot0);
    TrackStatusRecord status0 = tables.GetTrackStatus(0);
    status0.t94Counter = 42;
    tables.UpdateTrackStatus(0, status0, core::Saving::Later);
    f->ClearLog();
    f->files = testsupport::CountingStoreFiles{};

    TrackRecord other{};
    SetText(other.name, "OTHER");
    TrackStatusRecord otherStatus{};
    otherStatus.t94Counter = 9;
    SpotCodeRecord otherSpots{};
    otherSpots.count = 3;

    struct Case {
        const char* text;
        int index;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Message index error - GetTrackData", 100, [&] { EXPECT_EQ(NameOf(tables.GetTrackData(100)), "ZERO"); }},
        {"Message index error - GetTrackData", -1, [&] { EXPECT_EQ(NameOf(tables.GetTrackData(-1)), "ZERO"); }},
        {"Message index error - UpdateTrackData", 100, [&] { tables.UpdateTrackData(100, other, core::Saving::Now); }},
        {"Message index error - GetTrackStatus", 100, [&] { EXPECT_EQ(tables.GetTrackStatus(100).t94Counter, 42); }},
        {"Message index error - UpdateTrackStatus", -1,
         [&] { tables.UpdateTrackStatus(-1, otherStatus, core::Saving::Now); }},
        {"Track index error - GetSpotCodeData", 100, [&] { EXPECT_EQ(tables.GetSpotCodeData(100).count, 7); }},
        {"Track index error - UpdateSpotCodeData", 100, [&] { tables.UpdateSpotCodeData(100, otherSpots); }},
        {"Track index error - UpdateSpotCodeData", -1, [&] { EXPECT_EQ(tables.FindSpotCode(-1, "001"), -1); }},
    };
    for (const Case& c : cases) {
        f->ClearLog();
        c.call();
        const auto traps = f->Traps();
        ASSERT_EQ(traps.size(), 1u) << c.text;
        EXPECT_EQ(traps[0].text, c.text);
        EXPECT_EQ(traps[0].index1, c.index);
    }
    EXPECT_EQ(NameOf(tables.GetTrackData(0)), "ZERO");
    EXPECT_EQ(tables.GetTrackStatus(0).t94Counter, 42);
    EXPECT_EQ(tables.GetSpotCodeData(0).count, 7);
    EXPECT_EQ(tables.FindTrackIndex("OTHER"), -1);
    EXPECT_EQ(f->files.optionSaves + f->files.railCarSaves, 0) << "a refused update writes no file";
}

TEST(TrackTables, UpdatesWriteTheirFileOnlyWhenAsked) {
    auto f = std::make_unique<TrackStoreFixture>();
    TrackTables& tables = *f->tracks;
    TrackRecord t = tables.GetTrackData(5);
    t.inUse = 1;
    SetText(t.name, "T5");
    tables.UpdateTrackData(5, t, core::Saving::Later);
    EXPECT_EQ(f->files.optionSaves, 0);
    tables.UpdateTrackData(5, t, core::Saving::Now);
    EXPECT_EQ(f->files.optionSaves, 1);
    EXPECT_EQ(tables.FindTrackIndex("T5"), 5);

    TrackStatusRecord s = tables.GetTrackStatus(5);
    s.fileSequence = 17;
    tables.UpdateTrackStatus(5, s, core::Saving::Later);
    EXPECT_EQ(f->files.railCarSaves, 0);
    tables.UpdateTrackStatus(5, s, core::Saving::Now);
    EXPECT_EQ(f->files.railCarSaves, 1);
    EXPECT_EQ(tables.GetTrackStatus(5).fileSequence, 17);

    TrackRecord all = tables.GetAllTracksData();
    SetText(all.emailText, "every track");
    tables.UpdateAllTracksData(all);
    EXPECT_EQ(f->files.optionSaves, 2);
    TrackStatusRecord allStatus = tables.GetAllTracksStatus();
    allStatus.textCounter = 3;
    tables.UpdateAllTracksStatus(allStatus);
    EXPECT_EQ(f->files.railCarSaves, 2);
    EXPECT_EQ(std::string(TextOf(tables.GetAllTracksData().emailText)), "every track");
    EXPECT_EQ(tables.GetAllTracksStatus().textCounter, 3);

    SpotCodeRecord spots = tables.GetSpotCodeData(5);
    spots.count = 12;
    tables.UpdateSpotCodeData(5, spots);
    EXPECT_EQ(f->files.optionSaves, 3);
    EXPECT_EQ(tables.GetSpotCodeData(5).count, 12);
}

TEST(TrackTables, AddTrackDataKeepsAnExistingTrackAndRefusesAFullTable) {
    auto f = std::make_unique<TrackStoreFixture>();
    TrackTables& tables = *f->tracks;
    // The record is passed in with inUse 0; AddTrackData marks the stored entry as in use itself.
    TrackRecord t{};
    SetText(t.name, "North");
    t.orientation = kEastWest;
    TrackStatusRecord s{};
    s.firstVehicle = -1;
    s.lastVehicle = -1;
    s.t94Counter = 5;
    EXPECT_EQ(tables.AddTrackData(t, s), 0);
    EXPECT_EQ(tables.GetTrackData(0).inUse, 1);
    EXPECT_EQ(tables.GetTrackStatus(0).t94Counter, 5);

    // A second add under the same name returns the existing index, and both the new record and the
    // new status are dropped.
    TrackRecord again = t;
    again.orientation = kNorthSouth;
    TrackStatusRecord otherStatus = s;
    otherStatus.t94Counter = 99;
    EXPECT_EQ(tables.AddTrackData(again, otherStatus), 0);
    EXPECT_EQ(tables.GetTrackData(0).orientation, kEastWest) << "the existing track is left unchanged";
    EXPECT_EQ(tables.GetTrackStatus(0).t94Counter, 5);

    TrackRecord second{};
    SetText(second.name, "north");  // names are compared exactly
    EXPECT_EQ(tables.AddTrackData(second, s), 1);

    // Fill the table (track 99 is the Phantom track already in use).
    for (int i = 2; i < kPhantomTrack; ++i) {
        TrackRecord n{};
        SetText(n.name, ("T" + std::to_string(i)).c_str());
        ASSERT_EQ(tables.AddTrackData(n, s), i);
    }
    TrackRecord extra{};
    SetText(extra.name, "Extra");
    const auto before = tables.TrackTable()[0];
    EXPECT_EQ(tables.AddTrackData(extra, otherStatus), -1);
    EXPECT_EQ(tables.FindTrackIndex("Extra"), -1);
    EXPECT_EQ(NameOf(tables.GetTrackData(0)), NameOf(before));
    // Only otherStatus carries the counter 99, so finding it anywhere would mean that a refused
    // add had stored its status.
    for (int i = 0; i < kTrackCount; ++i) EXPECT_NE(tables.GetTrackStatus(i).t94Counter, 99) << i;
}

TEST(TrackTables, FindTrackIndexIsExactAndSeesOnlyTracksInUse) {
    auto f = std::make_unique<TrackStoreFixture>();
    f->DefineTrack(3, "yard1");
    TrackRecord unused = f->tracks->GetTrackData(4);
    SetText(unused.name, "Hidden");
    f->tracks->UpdateTrackData(4, unused, core::Saving::Later);
    EXPECT_EQ(f->tracks->FindTrackIndex("yard1"), 3);
    EXPECT_EQ(f->tracks->FindTrackIndex("YARD1"), -1);
    EXPECT_EQ(f->tracks->FindTrackIndex("yard"), -1);
    EXPECT_EQ(f->tracks->FindTrackIndex("Hidden"), -1);
    EXPECT_EQ(f->tracks->FindTrackIndex(""), -1);
}

TEST(TrackTables, OrientationTexts) {
    EXPECT_EQ(OrientationFromText("North - South"), kNorthSouth);
    EXPECT_EQ(OrientationFromText("South - North"), kSouthNorth);
    EXPECT_EQ(OrientationFromText("West - East"), kWestEast);
    EXPECT_EQ(OrientationFromText("East - West"), kEastWest);
    EXPECT_EQ(OrientationFromText("west - east"), kNorthSouth) << "any unknown text is North - South";
    // The round trip from code to text and back proves that the four texts are distinct and that
    // both functions agree on the codes.
    for (int code = 1; code <= 4; ++code) EXPECT_EQ(OrientationFromText(OrientationText(code)), code);
    EXPECT_EQ(OrientationText(0), "North - South");
}

}  // namespace
}  // namespace core
