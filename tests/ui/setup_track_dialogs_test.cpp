#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/active_tracks.h"
#include "inventory/inventory.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_fixture.h"

namespace setuptest {
namespace {

namespace menu = program::menu;
using core::TextOf;

// The dialog's name, not the menu command of the same spelling; the command is written
// menu::kTrackSetup throughout.
constexpr char kTrackSetup[] = "Track Setup";

// Tracks defined as the clerk would have added them.
void AddTracks(SetupFixture& s, const std::vector<std::string>& names) {
    // Two answers for each name, one for the list and one for the name dialog: {"A12", "B7"} gives
    // Add, OK, Add, OK and then Finish.
    for (const std::string& name : names) {
        s.Answer("Add");
        s.Answer("OK", {{"Track Name", name}});
    }
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    // Drops the boxes seen so far, so that a test compares only those its own command brings up.
    s.Shell().ClearBoxes();
}

// Vehicles put on a track of the store directly, as an earlier inventory left them.
std::vector<int> PutVehicles(SetupFixture& s, const std::string& track, int count) {
    std::vector<int> added;
    for (int i = 0; i < count; ++i) {
        core::RailVehicleRecord r;
        // The record is initialised before its fields are set, so that the ones not named here
        // have defined contents.
        core::RailVehicles::InitRailCarRecord(r);
        r.inUse = 1;
        core::SetText(r.track, track.c_str());
        // Each vehicle gets its own time, 1000, 1001 and so on, rising in the order of adding.
        r.recordTime = 1000 + static_cast<std::uint32_t>(i);
        // The returned indices are kept in the order of adding, which the rename test relies on to
        // pick the middle vehicle.
        added.push_back(s.Device().Store().GetVehicles().AddRailCarData(r, true));
    }
    return added;
}

// Marks the track's inventory as running by writing its name into the first active slot. The
// current slots are read, changed and written back, so the others stay as they were.
void StartInventory(SetupFixture& s, const std::string& track) {
    inventory::ActiveTracks active = s.Device().Inventory().GetActiveTracks();
    core::SetText(active.trackName[0], track.c_str());
    s.Device().Inventory().SetActiveTracks(active);
}

TEST(TrackSetupTest, AddedTracksAreListedByNameWithTheDefaultOrientation) {
    SetupFixture s;
    // The default must be set before the tracks are added, since a new track takes its orientation
    // at that moment.
    core::SetupRecord setup = s.Settings().GetSetupRecord();
    core::SetText(setup.DefaultOrientation, "South - North");
    s.Settings().UpdateSetupRecord(setup);
    AddTracks(s, {"B7", "A12", "Yard 3/A"});
    // The list is opened once more, so that the choices compared below are those of a freshly
    // opened dialog.
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    // The tracks were added as B7, A12, Yard 3/A; the list sorts them and places the built-in
    // Phantom among them.
    EXPECT_EQ(s.Shown(kTrackSetup, "Tracks").choices, (std::vector<std::string>{"A12", "B7", "Phantom", "Yard 3/A"}));
    const int b7 = s.Tracks().FindTrackIndex("B7");
    ASSERT_NE(b7, -1);
    EXPECT_EQ(s.Tracks().GetTrackData(b7).orientation, core::kSouthNorth);
    EXPECT_EQ(s.Tracks().GetTrackData(b7).sendT94, 1);
    EXPECT_EQ(s.Tracks().GetTrackData(b7).sendEmail, 1);
    // The index is compared too: a restart must leave the track in the same place in the table.
    EXPECT_EQ(Restarted(s)->Store().GetTracks().FindTrackIndex("Yard 3/A"), s.Tracks().FindTrackIndex("Yard 3/A"));
}

TEST(TrackSetupTest, AddAndRenameCheckTheNameInOrder) {
    // One refused name: the button that opens the name dialog, the name entered and the message
    // expected.
    struct Case {
        const char* dialogButton;  // "Add", or "Rename" of track "B7"
        const char* name;
        const char* refusal;
    };
    // Three blanks count as no name at all. Phantom is taken without having been added, and
    // renaming B7 to A12 collides with the other track.
    const Case cases[] = {
        {"Add", "", "Name was not entered in track field"},
        {"Add", "   ", "Name was not entered in track field"},
        {"Add", "A12", "Track already exists."},
        {"Add", "Phantom", "Track already exists."},
        {"Rename", "", "Name was not entered in track field"},
        {"Rename", "A12", "Track already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialogButton) + " " + c.name);
        SetupFixture s;
        AddTracks(s, {"A12", "B7"});
        // B7 is selected in every case, although only Rename needs it.
        s.Answer(c.dialogButton, {{"Tracks", "B7"}});
        s.Answer("OK", {{"Track Name", c.name}});
        s.Answer("OK");
        // After the refusal's box the name dialog is open again, so it takes a Cancel before the
        // list can be finished.
        s.Answer("Cancel");
        s.Answer("Finish");
        s.Command(menu::kTrackSetup);
        EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{c.refusal}));
        EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{"Track Setup"}));
        EXPECT_NE(s.Tracks().FindTrackIndex("A12"), -1);
        EXPECT_NE(s.Tracks().FindTrackIndex("B7"), -1);
        int inUse = 0;
        // The flag is 1 for a track in use, so the sum counts them: A12, B7 and Phantom make 3.
        for (int i = 0; i < core::kTrackCount; ++i) inUse += s.Tracks().GetTrackData(i).inUse;
        EXPECT_EQ(inUse, 3) << "nothing added";
    }
}

TEST(TrackSetupTest, TheButtonsOfATrackNeedASelection) {
    SetupFixture s;
    AddTracks(s, {"A12"});
    for (const char* button : {"Delete", "Rename", "Type", "Spot Names", "T94 Setup", "Send Setup", "Comments"}) {
        // No value is given for "Tracks", and the newly opened list has nothing selected, although
        // A12 exists. Each press therefore brings a box, which takes the OK.
        s.Answer(button);
        s.Answer("OK");
    }
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(), std::vector<std::string>(7, "You must select a track."));
    // The list is shown once for each of the seven presses and once more for Finish, which makes
    // eight.
    EXPECT_EQ(s.DialogNames(), std::vector<std::string>(8, kTrackSetup)) << "no track dialog opened";
}

TEST(TrackSetupTest, ThePhantomTrackCannotBeDeletedRenamedOrRetyped) {
    SetupFixture s;
    s.Answer("Delete", {{"Tracks", "Phantom"}});
    s.Answer("OK");
    s.Answer("Rename", {{"Tracks", "Phantom"}});
    s.Answer("OK");
    s.Answer("Type", {{"Tracks", "Phantom"}});
    s.Answer("OK");
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"You cannot delete the \"Phantom\" track.",
                                                      "You cannot rename the \"Phantom\" track.",
                                                      "You cannot change the \"Phantom\" track type."}));
    EXPECT_EQ(s.BoxCaptions(), std::vector<std::string>(3, "Track Setup"));
    // Read by its fixed index rather than looked up by name, so a changed name would show here.
    EXPECT_EQ(TextOf(s.Tracks().GetTrackData(core::kPhantomTrack).name), "Phantom");
}

TEST(TrackSetupTest, DeleteRefusesATrackWithVehiclesOrARunningInventoryAndClearsAnEmptyOne) {
    SetupFixture s;
    AddTracks(s, {"A12", "B7", "C3"});
    const int c3 = s.Tracks().FindTrackIndex("C3");
    PutVehicles(s, "A12", 2);
    StartInventory(s, "B7");
    core::SpotCodeRecord spots = s.Tracks().GetSpotCodeData(c3);
    spots.count = 4;
    core::SetText(spots.names[0], "DOCK");
    s.Tracks().UpdateSpotCodeData(c3, spots);
    core::TrackStatusRecord status = s.Tracks().GetTrackStatus(c3);
    status.fileSequence = 77;
    s.Tracks().UpdateTrackStatus(c3, status, core::Saving::Now);

    for (const char* track : {"A12", "B7", "C3"}) {
        s.Answer("Delete", {{"Tracks", track}});
        if (std::string(track) != "C3") s.Answer("OK");
    }
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"You cannot delete a track that has rail vehicles on it.",
                                                      "You cannot delete a track whose inventory is running."}));
    EXPECT_NE(s.Tracks().FindTrackIndex("A12"), -1);
    EXPECT_NE(s.Tracks().FindTrackIndex("B7"), -1);
    EXPECT_EQ(s.Tracks().FindTrackIndex("C3"), -1);
    EXPECT_EQ(s.Tracks().GetTrackData(c3).inUse, 0);
    EXPECT_EQ(s.Tracks().GetSpotCodeData(c3).count, 100) << "the next track in its place starts afresh";
    EXPECT_EQ(TextOf(s.Tracks().GetSpotCodeData(c3).names[0]), "001");
    EXPECT_EQ(s.Tracks().GetTrackStatus(c3).fileSequence, 0);
    EXPECT_EQ(Restarted(s)->Store().GetTracks().FindTrackIndex("C3"), -1);
}

TEST(TrackSetupTest, RenameCarriesTheNameToTheVehiclesAndTheRunningInventory) {
    SetupFixture s;
    AddTracks(s, {"A12"});
    const std::vector<int> vehicles = PutVehicles(s, "A12", 3);
    StartInventory(s, "A12");
    s.Answer("Rename", {{"Tracks", "A12"}});
    s.Answer("OK", {{"Track Name", "North 1"}});
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    // The rename dialog opens with the present name in its field.
    EXPECT_EQ(s.Shown("Rename Track", "Track Name").value, "A12");
    const int track = s.Tracks().FindTrackIndex("North 1");
    ASSERT_NE(track, -1);
    EXPECT_EQ(s.Tracks().FindTrackIndex("A12"), -1);
    core::RailVehicles& table = s.Device().Store().GetVehicles();
    // Vehicles refer to their track by name, so each record has to be rewritten; one left with
    // "A12" would belong to a track that no longer exists.
    for (const int v : vehicles) EXPECT_EQ(TextOf(table.GetRailCarData(v).track), "North 1");
    // The running inventory also holds the track by name, here in slot 0.
    EXPECT_EQ(inventory::SlotName(s.Device().Inventory().GetActiveTracks(), 0), "North 1");
    EXPECT_EQ(s.Shown(kTrackSetup, "Tracks").value, "North 1") << "the renamed track stays selected";

    // The track list still works under the new name: a vehicle taken off it leaves the others linked.
    EXPECT_EQ(table.DeleteRailCarData(vehicles[1], true), 0);
    // The three vehicles were linked first, second, third. With the second deleted, the track
    // still starts at the first, whose link now goes to the third, and the count falls from 3 to
    // 2.
    EXPECT_EQ(s.Tracks().GetTrackStatus(track).firstVehicle, vehicles[0]);
    EXPECT_EQ(table.GetRailCarData(vehicles[0]).nextOnTrack, vehicles[2]);
    EXPECT_EQ(table.GetTrackCarCount(track), 2);
}

TEST(TrackSetupTest, TypeT94DataAndCommentsAreStoredCutToTheirLimits) {
    SetupFixture s;
    AddTracks(s, {"A12"});
    s.Answer("Type", {{"Tracks", "A12"}});
    s.Answer("OK", {{"Use track spots", "1"}});
    s.Answer("T94 Setup", {{"Tracks", "A12"}});
    // Apart from the zone, each text is longer than its field: "KANSAS CITY MO" keeps ten
    // characters and "KCX" two. "Z9" fills its two places exactly and stays whole.
    s.Answer("OK", {{"AEM Site", "DUNRO0123"},
                    {"Location", "KANSAS CITY MO"},
                    {"Yard", "KCX"},
                    {"Track", "01234"},
                    {"Zone", "Z9"},
                    {"Spot", "S12"}});
    s.Answer("Comments", {{"Tracks", "A12"}});
    s.Answer("OK", {{"T94 Comment", std::string(45, 'c')}, {"Email Text", std::string(120, 'e')}});
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    const core::TrackRecord t = s.Tracks().GetTrackData(s.Tracks().FindTrackIndex("A12"));
    EXPECT_EQ(t.useSpots, 1);
    EXPECT_EQ(TextOf(t.aemSite), "DUNRO01");
    EXPECT_EQ(TextOf(t.location), "KANSAS CIT");
    EXPECT_EQ(TextOf(t.yard), "KC");
    EXPECT_EQ(TextOf(t.trackCode), "0123");
    EXPECT_EQ(TextOf(t.zone), "Z9");
    EXPECT_EQ(TextOf(t.spotCode), "S1");
    EXPECT_EQ(TextOf(t.t94Comment), std::string(40, 'c'));
    EXPECT_EQ(TextOf(t.emailText), std::string(100, 'e'));
    // In this dialog "Track Name" is a line of text naming the track, not an entry field.
    EXPECT_EQ(s.Shown("T94 Track Data", "Track Name").value, "Track: A12");
    // Held in a local so that the search and the iterator it finds refer to one and the same list.
    const auto dialogs = s.Shell().Dialogs();
    // Searched by the request's name, because the title is what is being checked and includes the
    // track's name.
    const auto comments =
        std::find_if(dialogs.begin(), dialogs.end(), [](const auto& d) { return d.request.name == "Email Comments"; });
    ASSERT_NE(comments, dialogs.end());
    EXPECT_EQ(comments->request.title, "T94 Comments & Email Text - A12");
}

TEST(SpotNameSetupTest, ATotalAbove100IsReplacedBy100WithTheLimitMessage) {
    SetupFixture s;
    AddTracks(s, {"A12"});
    const int track = s.Tracks().FindTrackIndex("A12");
    s.Answer("Spot Names", {{"Tracks", "A12"}});
    // 101 is the smallest total over the limit. The blank at the end of the label is part of the
    // control's name and has to be written here too.
    s.Answer("OK", {{"Total number of spots used ", "101"}, {"From:", "South/East"}});
    s.Answer("OK");  // the limit message
    s.Answer("OK");  // the dialog, now showing 100
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(),
              (std::vector<std::string>{"You have exceeded the limit on allowable spots.  The system will enter the "
                                        "maximum number of spots allowed in this field."}));
    EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{"Spot Code Setup"}));
    EXPECT_EQ(s.Shown("Spot Name Setup", "Total number of spots used ").value, "100");
    // A fresh track also has 100 spots, so this alone would not show that anything was stored; the
    // numbering below does, as it differs from the preset one.
    EXPECT_EQ(s.Tracks().GetSpotCodeData(track).count, 100);
    // The second OK sent no values, so the choice made before the limit message must have stayed
    // in the dialog.
    EXPECT_EQ(s.Tracks().GetSpotCodeData(track).numbering, core::kSpotsFromSouthEast);
}

TEST(SpotNameSetupTest, TheTotalMustBeDigitsAndASmallerTotalIsStored) {
    // The entries are an empty one, a letter after a digit, a sign and a leading blank. A lenient
    // number conversion would take "-5" and " 10", so they show that every character has to be a
    // digit.
    for (const char* bad : {"", "1a", "-5", " 10"}) {
        SCOPED_TRACE(bad);
        SetupFixture s;
        AddTracks(s, {"A12"});
        const int track = s.Tracks().FindTrackIndex("A12");
        s.Answer("Spot Names", {{"Tracks", "A12"}});
        s.Answer("OK", {{"Total number of spots used ", bad}});
        s.Answer("OK");
        // The dialog is open again after the message and takes a proper total without being
        // reopened.
        s.Answer("OK", {{"Total number of spots used ", "12"}});
        s.Answer("Finish");
        s.Command(menu::kTrackSetup);
        EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"The total number of spots must be all digits."}));
        EXPECT_EQ(s.Tracks().GetSpotCodeData(track).count, 12);
        // Nothing was chosen for the numbering, so the preset direction remains.
        EXPECT_EQ(s.Tracks().GetSpotCodeData(track).numbering, core::kSpotsFromNorthWest);
    }
}

TEST(SpotNameSetupTest, RenameSpotChecksTheNameAndStoresItAtOnce) {
    SetupFixture s;
    AddTracks(s, {"A12"});
    const int track = s.Tracks().FindTrackIndex("A12");
    s.Answer("Spot Names", {{"Tracks", "A12"}});
    s.Answer("Rename");  // no spot chosen
    s.Answer("OK");
    // An entry is chosen by its full text, number and name together; spot 3 is index 2 in the
    // stored names.
    s.Answer("Rename", {{"Spots", "003 Name: \"003\""}});
    s.Answer("OK", {{"Spot Name", ""}});
    s.Answer("OK");
    // "002" is the name the second spot has from the start, so it is already taken. The rename
    // dialog stays open after each refusal, which is why "Rename" is not pressed again.
    s.Answer("OK", {{"Spot Name", "002"}});
    s.Answer("OK");
    s.Answer("OK", {{"Spot Name", "DOCK-7"}});
    s.Answer("Cancel");  // the spot setup: the rename stays
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"You must select a spot.", "Name was not entered in spot field",
                                                      "Spot name already exists."}));
    EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{"Spot Code Setup", "Rename Spot", "Rename Spot"}));
    EXPECT_EQ(s.Shown("Rename Track Spot", "Spot Number").value, "Spot Number: 3");
    EXPECT_EQ(s.Shown("Rename Track Spot", "Spot Name").maxLength, 5);
    // Five characters fit, so "DOCK-7" is stored as "DOCK-".
    EXPECT_EQ(TextOf(s.Tracks().GetSpotCodeData(track).names[2]), "DOCK-");
    // Taken from the latest showing of the spot dialog, whose list must already contain the new
    // name.
    const std::vector<std::string> entries = s.Shown("Spot Name Setup", "Spots").choices;
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries[2], "003 Name: \"DOCK-\"");
}

TEST(SendTrackSetupTest, AtLeastOneWayOfSendingIsNeeded) {
    SetupFixture s;
    AddTracks(s, {"A12"});
    s.Answer("Send Setup", {{"Tracks", "A12"}});
    // Email is the one way of sending preset on a new track, so switching it off leaves none.
    s.Answer("OK", {{"Send via an Email", "0"}});
    s.Answer("OK");
    s.Answer("Cancel");
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"You must check a method for sending the track consist."}));
    EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{"Send Track Setup"}));
    // The refused change was cancelled, so the stored track still sends by email.
    EXPECT_EQ(s.Tracks().GetTrackData(s.Tracks().FindTrackIndex("A12")).sendEmail, 1);
}

TEST(SendTrackSetupTest, UpdateAllTracksCopiesTheSendParametersToEveryTrack) {
    // The same answers run once with No and once with Yes; the results differ only in which tracks
    // receive the parameters.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "Yes" : "No");
        SetupFixture s;
        AddTracks(s, {"A12", "B7"});
        s.Answer("Send Setup", {{"Tracks", "A12"}});
        s.Answer("OK", {{"Send As", "Send as a Text File (Excel Format)"},
                        {"Send via an Email", "0"},
                        {"Send to Corvane", "1"},
                        {"Send to FTP Server (see Setup)", "1"},
                        {"Automatically send at end of track", "1"},
                        {"Send empty track", "1"}});
        s.Answer(all ? "Yes" : "No");
        // Yes is followed by a box reporting the update, which needs its own OK; No shows nothing
        // further.
        if (all) s.Answer("OK");
        s.Answer("Finish");
        s.Command(menu::kTrackSetup);
        std::vector<std::string> expected = {"Do you want to update all the tracks with these same Send parameters?"};
        if (all) expected.push_back("All the tracks' Send parameters have been updated.");
        EXPECT_EQ(s.BoxTexts(), expected);
        EXPECT_EQ(s.BoxCaptions(), std::vector<std::string>(expected.size(), "Send Track Setup"));

        // Goes through the whole table, places not in use included: after Yes they have the copied
        // values too, and after No they keep the presets.
        for (int i = 0; i < core::kTrackCount; ++i) {
            const core::TrackRecord t = s.Tracks().GetTrackData(i);
            const bool copied = all || TextOf(t.name) == "A12";
            SCOPED_TRACE(i);
            // "Send As" is a choice of one layout, so turning the Excel text on turns T94 off, and
            // the EDI text stays off either way.
            EXPECT_EQ(t.sendExcelText, copied ? 1 : 0);
            EXPECT_EQ(t.sendT94, copied ? 0 : 1);
            EXPECT_EQ(t.sendEdiText, 0);
            EXPECT_EQ(t.sendEmail, copied ? 0 : 1);
            EXPECT_EQ(t.sendHost, copied ? 1 : 0);
            EXPECT_EQ(t.sendFtp, copied ? 1 : 0);
            EXPECT_EQ(t.autoSend, copied ? 1 : 0);
            EXPECT_EQ(t.sendEmptyTrack, copied ? 1 : 0);
        }
        // The names and the other setup of the tracks stay.
        EXPECT_NE(s.Tracks().FindTrackIndex("B7"), -1);
        EXPECT_EQ(TextOf(s.Tracks().GetTrackData(core::kPhantomTrack).name), "Phantom");
    }
}

}  // namespace
}  // namespace setuptest
