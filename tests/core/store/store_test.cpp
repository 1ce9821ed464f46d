#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/records/output_message.h"
#include "core/store/store.h"
#include "tests/support/store_fixture.h"

namespace {

using core::SetText;
using core::TextOf;
using testsupport::StoreFixture;

// Records each start-up step of the upper layers with what the store held at that moment.
class RecordingHooks final : public core::StoreStartUpHooks {
  public:
    explicit RecordingHooks(StoreFixture& f) : f_(f) {}
    void LoadBuiltInSiteLists() override { Note("sites"); }
    void EmptyRunTimeQueues() override { Note("queues"); }
    void BuildTagFormatTable() override { Note("formats"); }

    std::vector<std::string> steps;

  private:
    // Tells what is loaded by looking for data the test saved itself: track "201" in slot 0 comes
    // from the settings, the vehicle in slot 0 from the vehicle file. A step that ran after both
    // loads would read "queues settings vehicles".
    void Note(const std::string& step) {
        const bool settingsRead = f_.Tracks().FindTrackIndex("201") == 0;
        const bool vehiclesRead = f_.Vehicles().RailCarTable()[0].inUse == 1;
        steps.push_back(step + (settingsRead ? " settings" : "") + (vehiclesRead ? " vehicles" : ""));
    }
    StoreFixture& f_;
};

TEST(StoreTest, TheStartUpLoadRunsInItsOrder) {
    auto f = std::make_unique<StoreFixture>();
    f->DefineTrack(0, "201");
    f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S"), true);
    f->store->SaveAllFilesNow();
    core::OutputMessage m = core::EmptyOutputMessage();
    m.messageType = core::kMessageEmail;

    RecordingHooks hooks(*f);
    // With false the restart does not load, so a message can be queued before the explicit
    // LoadAtStart below.
    f->Restart(false, &hooks);
    ASSERT_GE(f->store->GetOutputQueue().AddOutMessage(m), 0);
    f->store->LoadAtStart();

    // "sites" without a suffix ran before the settings were read. The other two lack " vehicles",
    // so the vehicles are read only after all three hooks.
    EXPECT_EQ(hooks.steps, (std::vector<std::string>{"sites", "queues settings", "formats settings"}));
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 1);
    // The hook for the queues only takes a note here, so it is the store itself that drops the
    // message accepted before the load.
    EXPECT_EQ(f->store->GetOutputQueue().GetOutMessageCount(), 0);
    EXPECT_EQ(f->Settings().GetSetupRecord().RunTimeBytes[0], 0);
    EXPECT_EQ(f->Settings().GetSetupRecord().RunTimeBytes[1], 0);
}

TEST(StoreTest, TheTablesSavesReachTheirFiles) {
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(1, true));
    core::TrackRecord t = f->Tracks().GetTrackData(1);
    t.inUse = 1;
    SetText(t.name, "301");
    f->Tracks().UpdateTrackData(1, t, core::Saving::Now);
    EXPECT_TRUE(f->Exists("option.ads"));
    EXPECT_TRUE(f->Exists("importsetup.ads"));

    const int v = f->Vehicles().AddRailCarData(StoreFixture::Vehicle("301", "S"), true);
    EXPECT_TRUE(f->Exists("railcar.ads"));
    core::RailVehicleRecord r = f->Vehicles().GetRailCarData(v);
    SetText(r.fields[core::kFieldStatus], "Empty");
    f->Vehicles().UpdateRailCarData(v, r);

    core::YardRecord yard{};
    yard.inUse = 1;
    SetText(yard.name, "North");
    f->Tracks().UpdateYardData(0, yard, core::Saving::Now);
    EXPECT_TRUE(f->Exists("yardtrk.ads"));
    EXPECT_TRUE(f->Exists("yardstatus.ads"));

    f->Restart();
    EXPECT_EQ(f->Tracks().FindTrackIndex("301"), 1);
    EXPECT_EQ(TextOf(f->Vehicles().GetRailCarData(v).fields[core::kFieldStatus]), "Empty");
    EXPECT_EQ(f->Tracks().FindYardIndex("north"), 0);
}

TEST(StoreTest, TheCurrentYardsTracksAreLoadedAtStart) {
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(1, true));
    core::YardRecord yard{};
    yard.inUse = 1;
    SetText(yard.name, "North");
    f->Tracks().UpdateYardData(0, yard, core::Saving::Later);
    f->DefineTrack(4, "N4");
    ASSERT_EQ(f->Tracks().SelectYard(0), 0);
    f->DefineTrack(6, "N6");
    f->store->SaveAllFilesNow();

    f->Restart();
    EXPECT_EQ(f->Tracks().CurrentYardIndex(), 0);
    EXPECT_EQ(f->Tracks().FindTrackIndex("N6"), 6);
    EXPECT_EQ(f->Tracks().FindYardTrackData(0, "N6"), 6);
}

TEST(StoreTest, FirstStartOfCustomerCode9PreparesItsTracks) {
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(9));
    f->store->LoadAtStart();
    // Slot i holds the track named i + 1, so slot 0 is "1" and slot 6 is "7".
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f->Tracks().FindTrackIndex(std::to_string(i + 1)), i);
    EXPECT_EQ(TextOf(f->Tracks().GetTrackData(6).aemSite), "DUNRO07");
}

TEST(StoreTest, TheQueueReadsItsDestinationsAndTheLogsTheirSettingsFromTheSettings) {
    auto f = std::make_unique<StoreFixture>();
    core::HostSetupRecord host = f->Settings().GetHostSetupData();
    SetText(host.serverIpAddress, "10.0.0.5");
    host.serverPort = 2200;
    f->Settings().UpdateHostSetupData(host);
    core::OutputMessage m = core::EmptyOutputMessage();
    m.messageType = core::kMessageHostFile;
    ASSERT_GE(f->store->GetOutputQueue().AddOutMessage(m), 0);
    // The text is put together from the host settings as address, " - " and port, so it shows that
    // the queue sees the update made above without a restart.
    EXPECT_EQ(TextOf(f->store->GetOutputQueue().GetMessageStatus(0).destination), "10.0.0.5 - 2200");

    core::SetupRecord setup = f->Settings().GetSetupRecord();
    SetText(setup.OemStatusFolder, f->dir.Path().c_str());
    f->Settings().UpdateSetupRecord(setup);
    EXPECT_EQ(f->diag.LogPath(core::LogFile::OemStatus), f->dir.File("oem status log.txt"));
}

}  // namespace

namespace {

TEST(StoreFilesRelayTest, ABatchWritesEachFileOnceVehiclesFirst) {
    // Declared before the relay, which keeps a pointer to it, so that it is destroyed after the
    // relay.
    struct OrderedFiles final : core::StoreFiles {
        void SaveOptionFile() override { order += "O"; }
        void SaveRailCarFile() override { order += "R"; }
        void SaveYardFiles() override { order += "Y"; }
        void SaveSerialFile() override { order += "S"; }
        std::string order;
    } files;
    core::StoreFilesRelay relay;
    relay.SetTarget(&files);

    relay.SaveOptionFile();
    EXPECT_EQ(files.order, "O") << "outside a batch every save is written at once";
    files.order.clear();
    {
        const core::SaveBatch outer(relay);
        relay.SaveOptionFile();
        relay.SaveRailCarFile();
        {
            const core::SaveBatch inner(relay);
            relay.SaveRailCarFile();
            relay.SaveYardFiles();
        }
        EXPECT_EQ(files.order, "") << "nothing is written before the outermost batch ends";
        relay.SaveRailCarFile();
    }
    // The requests came as O, R, R, Y, R. Each file is written once, and in the batch's own order
    // rather than the order of the requests.
    EXPECT_EQ(files.order, "RYO");
    files.order.clear();
    { const core::SaveBatch empty(relay); }
    EXPECT_EQ(files.order, "");

    // Saving everything now writes at once inside a batch too, and takes the batch's held-back saves of
    // those files as done; a held-back serial save is still written at the end.
    {
        const core::SaveBatch batch(relay);
        relay.SaveOptionFile();
        relay.SaveSerialFile();
        relay.SaveAllFilesNow();
        EXPECT_EQ(files.order, "ORY");
    }
    // Only the S is added at the end: the held-back O was settled by SaveAllFilesNow and is not
    // written a second time.
    EXPECT_EQ(files.order, "ORYS");
}

}  // namespace
