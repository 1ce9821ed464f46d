// The end of a track inventory read by track tags, on the program's own wiring: the report files land in the
// data folder and the entries in the output queue, as a clerk would leave them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/device_fixture.h"

namespace {

// A 20-character text tag as the RF reader delivers it: one six-bit value per character.
std::vector<std::uint8_t> TextTag(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    // Subtracting 32 turns a space into 0, '3' into 19 and 'T' into 52. Six bits hold 0 to 63, so
    // the text must stay within the characters from space to underscore.
    for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c - 32));
    return bytes;
}

class TrackEndTransmission : public ::testing::Test {
  protected:
    void SetUp() override {
        core::EmailSetupRecord email = Store().GetSettings().GetEmailSetupData();
        core::SetText(email.smtpServer, "smtp.example.test");
        core::SetText(email.replyAddress, "reader@example.test");
        core::SetText(email.sendTo[0], "office@example.test");
        Store().GetSettings().UpdateEmailSetupData(email);
    }

    core::Store& Store() { return f->Device().Store(); }

    // Starts track "301" by its tag, reads two railcars onto it, sets its sending, ends it by the same tag.
    void ReadTrack(bool autoSend) {
        const std::vector<std::uint8_t> tag = TextTag("TRKW01301           ");
        ASSERT_TRUE(f->ReadAndTick(tag));
        const int track = Store().GetTracks().FindTrackIndex("301");
        ASSERT_GE(track, 0);
        const reporttest::Tables tables{Store().GetSettings(), Store().GetTracks(), Store().GetVehicles(),
                                        Store().GetSerialRecords()};
        reporttest::AddVehicle(tables, "301", reporttest::VehicleSpec{});
        reporttest::VehicleSpec second;
        second.number = "555";
        second.time = {2024, 3, 5, 8, 30, 0};
        reporttest::AddVehicle(tables, "301", second);
        core::TrackRecord t = Store().GetTracks().GetTrackData(track);
        t.sendEmail = 1;
        t.autoSend = autoSend ? 1 : 0;
        Store().GetTracks().UpdateTrackData(track, t, core::Saving::Now);
        f->clock.Set(platform::LocalTime{2024, 3, 5, 9, 0, 0});
        ASSERT_TRUE(f->ReadAndTick(tag));
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : f->shell.Boxes()) texts.push_back(box.text);
        return texts;
    }

    // The T94 file takes sequence 0000 and advances it, so the body text written for the e-mail
    // request is named 0001. Both sending paths, automatic and by dialog, must leave this same
    // result.
    void ExpectFilesAndEntry() {
        const testsupport::TempFolder& dir = f->dir;
        EXPECT_TRUE(dir.Read("KVT T94 301 0000.txt").starts_with("AEM99999"));
        EXPECT_NE(dir.Read("KVT T94 301 0000.txt").find("RRE002RABC 0000000555"), std::string::npos);
        EXPECT_NE(dir.Read("BODY TEXT 301 0001.txt").find("002 R ABC 000555 03/05/2024 08:30"), std::string::npos);
        ASSERT_EQ(Store().GetOutputQueue().GetOutMessageCount(), 1);
        const core::OutputMessage entry = Store().GetOutputQueue().GetMessageOutQue(0);
        EXPECT_EQ(entry.messageType, core::kMessageEmail);
        EXPECT_EQ(core::TextOf(entry.fileToSend), "KVT T94 301 0000.txt");
        // The report is queued by its bare name, the body file with its full path.
        EXPECT_EQ(core::TextOf(entry.bodyFile), dir.File("BODY TEXT 301 0001.txt"));
        // The counters reached the vehicle file.
        const core::TrackStatusRecord status = Store().GetTracks().GetTrackStatus(0);
        EXPECT_EQ(status.fileSequence, 1);
        EXPECT_EQ(status.t94Counter, 1);
        EXPECT_EQ(status.pendingCount, 1);
    }

    std::unique_ptr<testsupport::DeviceFixture> f = std::make_unique<testsupport::DeviceFixture>(
        core::DefaultOptionsRecord(), platform::LocalTime{2024, 3, 5, 8, 0, 0});
};

TEST_F(TrackEndTransmission, TrackSetToSendAutomaticallyIsSentAtItsEndWithoutABox) {
    ReadTrack(true);
    ExpectFilesAndEntry();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(f->shell.Dialogs().empty());
}

TEST_F(TrackEndTransmission, ClerkAnswersYesAndSendsFromTheDialog) {
    // The first answer goes to the yes or no box, the second presses Send in the dialog that Yes
    // opens.
    f->shell.QueueAnswer(platform::BoxResult::Yes);
    f->shell.QueueAnswer("Send");
    ReadTrack(false);
    ExpectFilesAndEntry();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Do you want to transmit 301 track's inventory?",
                                                    "Created email message request."}));
    ASSERT_EQ(f->shell.Dialogs().size(), 1u);
    EXPECT_EQ(f->shell.Dialogs()[0].request.name, "Send Track Inventory");
}

TEST_F(TrackEndTransmission, ClerkAnswersNoAndNothingIsSent) {
    f->shell.QueueAnswer(platform::BoxResult::No);
    ReadTrack(false);
    EXPECT_EQ(Store().GetOutputQueue().GetOutMessageCount(), 0);
    // The clerk's No comes before the report is written, so no file is left either.
    EXPECT_FALSE(std::filesystem::exists(f->dir.File("KVT T94 301 0000.txt")));
}

}  // namespace
