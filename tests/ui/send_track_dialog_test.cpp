#include "ui/dialogs/send_track_dialog.h"

#include <gtest/gtest.h>

#include "inventory/inventory.h"
#include "tests/inventory/inventory_fixture.h"

namespace inventorytest {
namespace {

namespace s = ui::send_dialog;

int DefineTrack(Fixture& f, const std::string& name, bool email) {
    core::TrackRecord t{};
    core::SetText(t.name, name.c_str());
    t.orientation = core::kWestEast;
    t.sendT94 = 1;
    t.sendEmail = email ? 1 : 0;
    core::TrackStatusRecord status{};
    status.firstVehicle = -1;
    status.lastVehicle = -1;
    return f.Tracks().AddTrackData(t, status);
}

std::string ControlValue(const platform::DialogRequest& request, const std::string& label) {
    for (const auto& control : request.controls) {
        if (control.label == label) return control.value;
    }
    return "?";
}

TEST(SendTrackDialogTest, OpensOnTheTrackWithItsSettingsAndSends) {
    Fixture f;
    const int track = DefineTrack(f, "K9", true);
    f.shell.QueueFill(s::kOrientation, "South - North");
    f.shell.QueueFill(s::kDeleteAfterSending, "1");
    f.shell.QueueAnswer("Send");
    const inventory::SendDialogOutcome outcome = f.Inventory().SendTrackInventoryDialog(track);

    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.sendTrack, track);
    const auto dialogs = f.shell.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    const platform::DialogRequest& shown = dialogs[0].request;
    EXPECT_EQ(shown.name, "Send Track Inventory");
    EXPECT_EQ(ControlValue(shown, s::kTrack), "K9");
    EXPECT_EQ(ControlValue(shown, s::kOrientation), "West - East");
    EXPECT_EQ(ControlValue(shown, s::kSendEmail), "1");
    EXPECT_EQ(ControlValue(shown, s::kSendFtp), "0");
    EXPECT_EQ(shown.buttons.front(), "Send");

    EXPECT_EQ(f.Tracks().GetTrackData(track).orientation, core::kSouthNorth);
    EXPECT_EQ(f.Tracks().GetTrackData(track).deleteAfterSending, 1);
    EXPECT_EQ(f.T94Written(track), 1) << "transmitted once";
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{kNoEmailSetup}) << "with the dialog's window";
}

TEST(SendTrackDialogTest, SendWithoutAWayOfSendingIsRefused) {
    Fixture f;
    const int track = DefineTrack(f, "K9", false);
    f.shell.QueueAnswer("Send");
    f.shell.QueueAnswer("OK");  // the refusal
    f.shell.QueueFill(s::kSendHost, "1");
    f.shell.QueueAnswer("Send");
    EXPECT_TRUE(f.Inventory().SendTrackInventoryDialog(track).sent);

    // The refusal, then the transmission's own with the dialog's window: no host link is set up.
    ASSERT_EQ(f.BoxTexts(), (std::vector<std::string>{
                                "You must check a method for sending the track consist.",
                                "The handheld reader is not setup to send information to the Corvane Program.  Go to "
                                "the Setup/Corvane TCP/IP Setup menu item and enter the IP address."}));
    EXPECT_EQ(f.shell.Boxes()[0].caption, "Request Transmission");
    EXPECT_EQ(f.shell.Dialogs().size(), 2u) << "the dialog stays open";
    EXPECT_EQ(f.Tracks().GetTrackData(track).sendHost, 1);
    EXPECT_EQ(f.T94Written(track), 1) << "transmitted once";
}

TEST(SendTrackDialogTest, RefusedEndlesslyClosesWithoutSending) {
    Fixture f;
    const int track = DefineTrack(f, "K9", false);
    EXPECT_FALSE(f.Inventory().SendTrackInventoryDialog(track).sent);
    EXPECT_LE(f.shell.Dialogs().size(), 5u);
    EXPECT_EQ(f.T94Written(track), 0) << "nothing transmitted";
    EXPECT_EQ(f.Tracks().GetTrackData(track).sendT94, 1) << "a refused Send stores nothing";
}

TEST(SendTrackDialogTest, CancelStoresNothing) {
    Fixture f;
    const int track = DefineTrack(f, "K9", true);
    f.shell.QueueFill(s::kSendEmail, "0");
    f.shell.QueueAnswer("Cancel");
    EXPECT_FALSE(f.Inventory().SendTrackInventoryDialog(track).sent);
    EXPECT_EQ(f.Tracks().GetTrackData(track).sendEmail, 1);
    EXPECT_EQ(f.T94Written(track), 0) << "nothing transmitted";
}

TEST(SendTrackDialogTest, ChoosingAnotherTrackShowsItsSettings) {
    Fixture f;
    const int first = DefineTrack(f, "AA", true);
    const int other = DefineTrack(f, "ZZ", false);
    core::TrackRecord t = f.Tracks().GetTrackData(other);
    t.sendFtp = 1;
    f.Tracks().UpdateTrackData(other, t, core::Saving::Now);

    f.shell.QueueFill(s::kTrack, "ZZ");
    f.shell.QueueFill(s::kSendMakerFtp, "1");
    f.shell.QueueAnswer("Send");
    const inventory::SendDialogOutcome outcome = f.Inventory().SendTrackInventoryDialog(-1);
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.sendTrack, other);
    EXPECT_EQ(ControlValue(f.shell.Dialogs()[0].request, s::kTrack), "AA") << "-1 shows the first listed track";
    const core::TrackRecord stored = f.Tracks().GetTrackData(other);
    EXPECT_EQ(stored.sendEmail, 0) << "the first track's switches are not carried over";
    EXPECT_EQ(stored.sendFtp, 1);
    EXPECT_EQ(stored.sendMakerFtp, 1);
    EXPECT_EQ(f.Tracks().GetTrackData(first).sendMakerFtp, 0);
    EXPECT_EQ(f.T94Written(other), 1) << "the chosen track is transmitted";
    EXPECT_EQ(f.T94Written(first), 0);
}

TEST(SendTrackDialogTest, AllTracksChoiceOfEdition17AsksAndCloses) {
    Fixture f(Fixture::EditionOptions(17));
    DefineTrack(f, "K9", true);
    int offered = 0;
    f.Inventory().SetOfferSendAll([&] { ++offered; });
    f.shell.QueueFill(s::kTrack, "All");
    f.shell.QueueAnswer("Send");
    f.shell.QueueAnswer(platform::BoxResult::Yes);
    EXPECT_FALSE(f.Inventory().SendTrackInventoryDialog(-1).sent);
    EXPECT_EQ(f.BoxTexts(), std::vector<std::string>{"Do you want to send all tracks?"});
    EXPECT_EQ(offered, 1);
    const auto choices = f.shell.Dialogs()[0].request.controls[0].choices;
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices.front(), "All");
}

}  // namespace
}  // namespace inventorytest
