#include <gtest/gtest.h>

#include "core/store/store.h"
#include "program/menu_commands.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/send_all_dialog.h"

namespace uitest {
namespace {

namespace s = ui::send_all_dialog;
namespace menu = program::menu;

// A program whose e-mail is set up, so that requests by e-mail are queued.
struct SendFixture : DialogFixture {
    // The e-mail record is read, changed and written back whole, so the fields not named here keep
    // their values.
    explicit SendFixture(const core::OptionsRecord& o = core::DefaultOptionsRecord()) : DialogFixture(o) {
        core::EmailSetupRecord email = Settings().GetEmailSetupData();
        core::SetText(email.smtpServer, "mail.yard.example");
        core::SetText(email.replyAddress, "clerk@yard.example");
        core::SetText(email.sendTo[0], "office@yard.example");
        Settings().UpdateEmailSetupData(email);
    }
    int Queued() { return Store().GetOutputQueue().GetOutMessageCount(); }
    // Uses the file sequence of the all-tracks status as a count of sends: one send of all tracks
    // is expected to leave it at 1.
    int AllTracksSends() { return Tracks().GetAllTracksStatus().fileSequence; }
};

// The track exists but has no car. No answer is queued, because the message comes without a dialog
// to close.
TEST(SendAllDialogTest, NothingToSendIsToldWithoutTheDialog) {
    SendFixture t;
    t.AddTrack("K9");
    ASSERT_TRUE(t.commands->Run(menu::kSendAllTrackInventory));
    EXPECT_TRUE(t.shell.Dialogs().empty());
    ASSERT_EQ(t.BoxTexts(),
              std::vector<std::string>{"There are no rail vehicles on any of the tracks.  A message was not sent."});
    EXPECT_EQ(t.shell.Boxes()[0].caption, "Send All Track Inventory");
}

TEST(SendAllDialogTest, AnEmptyTrackSentEvenWhenEmptyOpensIt) {
    SendFixture t;
    const int track = t.AddTrack("K9");
    core::TrackRecord record = t.Tracks().GetTrackData(track);
    record.sendEmptyTrack = 1;
    t.Tracks().UpdateTrackData(track, record, core::Saving::Now);
    t.Press(s::kCancel);
    ASSERT_TRUE(t.commands->Run(menu::kSendAllTrackInventory));
    EXPECT_EQ(t.DialogNames(), std::vector<std::string>{ui::kSendAllDialogName});
    EXPECT_EQ(t.Queued(), 0) << "Cancel sends nothing";
}

TEST(SendAllDialogTest, SendNeedsAWayOfSendingThenStoresTheChoicesAndQueues) {
    SendFixture t;
    t.AddTrack("K9");
    t.AddCar("K9", "UP", "1");
    // Clears all three ways of sending, so the refusal does not depend on which are checked by
    // default. The answers then follow the screen: Send, OK on the refusal box, e-mail checked in
    // the second showing, Send again.
    for (const char* label : {s::kSendEmail, s::kSendFtp, s::kSendMakerFtp}) t.shell.QueueFill(label, "0");
    t.Press(s::kSend);
    t.Press("OK");
    t.shell.QueueFill(s::kSendEmail, "1");
    t.Press(s::kSend);
    ASSERT_TRUE(t.commands->Run(menu::kSendAllTrackInventory));

    ASSERT_EQ(t.BoxTexts(), std::vector<std::string>{"You must check a method for sending the track consist."});
    EXPECT_EQ(t.shell.Boxes()[0].caption, "Request Transmission");
    const auto shown = t.Shown(ui::kSendAllDialogName);
    ASSERT_EQ(shown.size(), 2u) << "the dialog stays open";
    // The record holds the dialog as it opened, so it shows the 0 from the first round and not the
    // 1 filled in afterwards.
    EXPECT_EQ(DialogFixture::Value(shown[1], s::kSendEmail), "0") << "with the values entered";
    EXPECT_EQ(t.Tracks().GetAllTracksData().sendEmail, 1);
    EXPECT_EQ(t.Tracks().GetAllTracksData().sendFtp, 0);
    EXPECT_EQ(t.Queued(), 1);
    EXPECT_EQ(t.Store().GetOutputQueue().GetMessageOutQue(0).trackIndex, -1) << "all tracks";
}

TEST(SendAllDialogTest, CustomerCode17ChoosesAllInTheSendDialog) {
    SendFixture t(DialogFixture::Options(17));
    t.AddTrack("K9");
    t.AddCar("K9", "UP", "1");
    // The path runs through two dialogs: choosing All brings up the question, Yes leads on to the
    // send all dialog, and the last two answers belong to that one.
    t.Tap("Track", "All");
    t.Press("Yes");
    t.shell.QueueFill(s::kSendEmail, "1");
    t.Press(s::kSend);
    ASSERT_TRUE(t.commands->Run(menu::kSendTrackInventory));
    const auto send = t.Shown("Send Track Inventory");
    ASSERT_EQ(send.size(), 1u) << "it closes, not as Send";
    EXPECT_EQ(DialogFixture::Choices(send[0], "Track"), (std::vector<std::string>{"All", "K9", "Phantom"}));
    ASSERT_EQ(t.BoxTexts(), std::vector<std::string>{"Do you want to send all tracks?"});
    EXPECT_EQ(t.Shown(ui::kSendAllDialogName).size(), 1u);
    EXPECT_EQ(t.Queued(), 1);
    EXPECT_EQ(t.AllTracksSends(), 1);
}

TEST(SendAllDialogTest, ChoosingATrackInTheSendDialogShowsItsSettings) {
    SendFixture t;
    t.AddTrack("A1");
    const int b = t.AddTrack("B2", core::kEastWest);
    core::TrackRecord record = t.Tracks().GetTrackData(b);
    record.sendHost = 1;
    t.Tracks().UpdateTrackData(b, record, core::Saving::Now);
    t.Tap("Track", "B2");
    t.Press("Cancel");
    ASSERT_TRUE(t.commands->Run(menu::kSendTrackInventory));
    const auto send = t.Shown("Send Track Inventory");
    ASSERT_EQ(send.size(), 2u) << "shown again for the track chosen";
    EXPECT_EQ(DialogFixture::Value(send[0], "Track"), "A1") << "the first listed";
    EXPECT_EQ(DialogFixture::Value(send[1], "Inventory Orientation"), "East - West");
    EXPECT_EQ(DialogFixture::Value(send[1], "Send to Corvane"), "1");
    EXPECT_EQ(t.State().sendTrack, b);
}

// Two yards with a vehicle each and an empty third; the program on the second.
struct YardsFixture : SendFixture {
    // A yard has to be selected before AddTrack and AddCar, which work on the current yard. The
    // last selection stays in force, so tests start on SOUTH.
    YardsFixture() : SendFixture(DialogFixture::Options(1, 1)) {
        for (const char* name : {"NORTH", "EMPTY", "SOUTH"}) {
            core::YardRecord yard{};
            yard.inUse = 1;
            core::SetText(yard.name, name);
            yards.push_back(Tracks().AddYardData(yard));
        }
        EXPECT_EQ(Tracks().SelectYard(yards[0]), 0);
        AddTrack("N1");
        AddCar("N1", "UP", "1");
        EXPECT_EQ(Tracks().SelectYard(yards[1]), 0);
        AddTrack("E1");
        EXPECT_EQ(Tracks().SelectYard(yards[2]), 0);
        AddTrack("S1");
        AddCar("S1", "CN", "2");
        core::TrackRecord all = Tracks().GetAllTracksData();
        // With e-mail already stored as the way of sending, the tests below can press Send without
        // filling in a choice.
        all.sendEmail = 1;
        Tracks().UpdateAllTracksData(all);
    }
    std::string CurrentYard() { return std::string(core::TextOf(Settings().GetSetupRecord().CurrentYard)); }
    std::vector<int> yards;
};

TEST(SendAllDialogTest, YardsFormSendsEachYardWithVehiclesAndComesBack) {
    YardsFixture t;
    t.Press(s::kSend);
    ASSERT_TRUE(t.commands->Run(menu::kSendAllTrackInventory));
    // NORTH and SOUTH each hold one car and give one message each; EMPTY has a track but no car.
    EXPECT_EQ(t.Queued(), 2) << "the two yards with vehicles, not the empty one";
    EXPECT_EQ(t.CurrentYard(), "SOUTH") << "back to the yard it was on";
}

TEST(SendAllDialogTest, YardsFormWithNothingAnywhereSaysSo) {
    YardsFixture t;
    for (const int yard : t.yards) {
        ASSERT_EQ(t.Tracks().SelectYard(yard), 0);
        // Goes through every track slot, used or not, in the yard just selected, so no car is left
        // in any of the three.
        for (int track = 0; track < core::kTrackCount; ++track) t.Vehicles().DeleteAllCarsOnTrack(track);
    }
    t.Press(s::kSend);
    ASSERT_TRUE(t.commands->Run(menu::kSendAllTrackInventory));
    EXPECT_EQ(t.Queued(), 0);
    // Only the last box is compared, so earlier ones would not fail the test.
    EXPECT_EQ(t.BoxTexts().back(),
              "There are no rail vehicles on any of the tracks in any of the yards.  Messages were not sent.");
}

TEST(SendAllDialogTest, YardsFormDeletesAfterEveryYardWasSent) {
    YardsFixture t;
    t.shell.QueueFill(s::kDeleteAfterSending, "1");
    t.Press(s::kSend);
    // Answers the delete question, which comes after the sends. Were NORTH's deletion to empty the
    // whole inventory first, SOUTH would have nothing to send and the queue would hold 1.
    t.Press("Yes");  // delete all the inventory
    ASSERT_TRUE(t.commands->Run(menu::kSendAllTrackInventory));
    EXPECT_EQ(t.Queued(), 2) << "the second yard was sent before anything was deleted";
    EXPECT_EQ(t.InUseCount(), 0);
    std::vector<std::string> asked;
    // Picks out the delete question by its text, so other boxes do not disturb the count.
    for (const std::string& text : t.BoxTexts()) {
        if (text == "Are you sure you want to delete all railcars in the inventory?") asked.push_back(text);
    }
    EXPECT_EQ(asked.size(), 1u) << "asked once, at the end";
}

}  // namespace
}  // namespace uitest
