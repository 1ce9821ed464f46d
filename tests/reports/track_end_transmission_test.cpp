// The end of a track inventory read by track tags, with the transmission requests plugged into the
// inventory's port over a whole store: the report files land in the data folder and the entries in the
// output queue, as a clerk would leave them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/store/store.h"
#include "inventory/active_tracks.h"
#include "inventory/compass_port.h"
#include "inventory/inventory_context.h"
#include "inventory/send_track_dialog.h"
#include "inventory/track_tags.h"
#include "platform/sound.h"
#include "reports/transmission_requests.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/recording_sound.h"

namespace {

// One track at a time never needs the compass; a heading is never asked for.
class UnusedCompass final : public inventory::CompassPort {
  public:
    void CompassOn() override { ++ons; }
    void CompassOff() override {}
    int ReadCompassHeading() override { return -1; }
    int ons = 0;
};

// A track tag: "TRK", the orientation letter, the number, the name in 10 characters, no spots.
core::DecodedTagRecord TrackTag(const char* twentyCharacters) {
    core::DecodedTagRecord tag{};
    tag.valid = 1;
    tag.kind = core::kKindTrackTag;
    const std::string text(twentyCharacters);
    core::SetText(tag.fieldText[0], text.substr(0, 10).c_str());
    core::SetText(tag.fieldText[1], text.substr(10, 10).c_str());
    return tag;
}

class TrackEndTransmission : public ::testing::Test {
  protected:
    void SetUp() override {
        store = std::make_unique<core::Store>(core::DefaultOptionsRecord(), diag, folder, shell, clock,
                                              core::MakerAccounts{}, unitId);
        store->LoadAtStart();
        formats = std::make_unique<tags::TagFormatTable>(diag);
        formats->BuildTagFormats(1);
        state = std::make_unique<inventory::TrackInventoryState>(store->GetSettings());
        requests = std::make_unique<reports::TransmissionRequests>(reports::TransmissionRequests::Parts{
            diag, folder, clock, shell, store->GetSettings(), store->GetTracks(), store->GetVehicles(),
            store->GetOutputQueue(), *formats, store->GetSerialRecords()});
        context = std::make_unique<inventory::InventoryContext>(inventory::InventoryContext{
            diag, store->GetSettings(), store->GetTracks(), store->GetVehicles(), store->GetDataFiles(), *formats,
            clock, shell, sound, compass, *requests, *state});
        dialog = std::make_unique<inventory::SendTrackDialog>(*context);
        trackTags = std::make_unique<inventory::TrackTags>(*context, *dialog);

        core::EmailSetupRecord email = store->GetSettings().GetEmailSetupData();
        core::SetText(email.smtpServer, "smtp.example.test");
        core::SetText(email.replyAddress, "reader@example.test");
        core::SetText(email.sendTo[0], "office@example.test");
        store->GetSettings().UpdateEmailSetupData(email);
    }

    // Starts track "301" by its tag, reads two railcars onto it, sets its sending, ends it by the same tag.
    void ReadTrack(bool autoSend) {
        const core::DecodedTagRecord tag = TrackTag("TRKW01301           ");
        trackTags->NewTrackTagRead(tag);
        const int track = store->GetTracks().FindTrackIndex("301");
        ASSERT_GE(track, 0);
        const reporttest::Tables tables{store->GetSettings(), store->GetTracks(), store->GetVehicles(),
                                        store->GetSerialRecords()};
        reporttest::AddVehicle(tables, "301", reporttest::VehicleSpec{});
        reporttest::VehicleSpec second;
        second.number = "555";
        second.time = {2024, 3, 5, 8, 30, 0};
        reporttest::AddVehicle(tables, "301", second);
        core::TrackRecord t = store->GetTracks().GetTrackData(track);
        t.sendEmail = 1;
        t.autoSend = autoSend ? 1 : 0;
        store->GetTracks().UpdateTrackData(track, t, true);
        clock.Set(platform::LocalTime{2024, 3, 5, 9, 0, 0});
        trackTags->NewTrackTagRead(tag);
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : shell.Boxes()) texts.push_back(box.text);
        return texts;
    }

    void ExpectFilesAndEntry() {
        EXPECT_TRUE(dir.Read("KVT T94 301 0000.txt").starts_with("AEM99999"));
        EXPECT_NE(dir.Read("KVT T94 301 0000.txt").find("RRE002RABC 0000000555"), std::string::npos);
        EXPECT_NE(dir.Read("BODY TEXT 301 0001.txt").find("002 R ABC 000555 03/05/2024 08:30"), std::string::npos);
        ASSERT_EQ(store->GetOutputQueue().GetOutMessageCount(), 1);
        const core::OutputMessage entry = store->GetOutputQueue().GetMessageOutQue(0);
        EXPECT_EQ(entry.messageType, core::kMessageEmail);
        EXPECT_EQ(core::TextOf(entry.fileToSend), "KVT T94 301 0000.txt");
        EXPECT_EQ(core::TextOf(entry.bodyFile), dir.File("BODY TEXT 301 0001.txt"));
        // The counters reached the vehicle file.
        const core::TrackStatusRecord status = store->GetTracks().GetTrackStatus(0);
        EXPECT_EQ(status.fileSequence, 1);
        EXPECT_EQ(status.t94Counter, 1);
        EXPECT_EQ(status.pendingCount, 1);
    }

    testsupport::TempFolder dir;
    platform::DataFolder folder{dir.Path()};
    platform::ManualClock clock{platform::LocalTime{2024, 3, 5, 8, 0, 0}};
    testsupport::ScriptedShell shell;
    testsupport::RecordingSound sound;
    core::Diagnostics diag{folder, clock, shell};
    platform::FixedUnitId unitId;
    UnusedCompass compass;
    std::unique_ptr<core::Store> store;
    std::unique_ptr<tags::TagFormatTable> formats;
    std::unique_ptr<inventory::TrackInventoryState> state;
    std::unique_ptr<reports::TransmissionRequests> requests;
    std::unique_ptr<inventory::InventoryContext> context;
    std::unique_ptr<inventory::SendTrackDialog> dialog;
    std::unique_ptr<inventory::TrackTags> trackTags;
};

TEST_F(TrackEndTransmission, TrackSetToSendAutomaticallyIsSentAtItsEndWithoutABox) {
    ReadTrack(true);
    ExpectFilesAndEntry();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(shell.Dialogs().empty());
}

TEST_F(TrackEndTransmission, ClerkAnswersYesAndSendsFromTheDialog) {
    shell.QueueAnswer(platform::BoxResult::Yes);
    shell.QueueAnswer("Send");
    ReadTrack(false);
    ExpectFilesAndEntry();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Do you want to transmit 301 track's inventory?",
                                                    "Created email message request."}));
    ASSERT_EQ(shell.Dialogs().size(), 1u);
    EXPECT_EQ(shell.Dialogs()[0].request.name, "Send Track Inventory");
}

TEST_F(TrackEndTransmission, ClerkAnswersNoAndNothingIsSent) {
    shell.QueueAnswer(platform::BoxResult::No);
    ReadTrack(false);
    EXPECT_EQ(store->GetOutputQueue().GetOutMessageCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("KVT T94 301 0000.txt")));
}

}  // namespace
