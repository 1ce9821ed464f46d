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

// Starts from the defaults, so the yard switch is the one option these tests set themselves.
core::OptionsRecord WithYards() {
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.YardsEnabled = 1;
    return options;
}

// Queues Add and OK for each name and one Finish, so two names make five answers, all waiting
// before the command runs. The recorded boxes are cleared at the end, so a test's later box checks
// start from an empty list.
void AddYards(SetupFixture& s, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        s.Answer("Add");
        s.Answer("OK", {{"Yard Name", name}});
    }
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    s.Shell().ClearBoxes();
}

// Track Setup of that yard with tracks added to it.
void AddYardTracks(SetupFixture& s, const std::string& yard, const std::vector<std::string>& tracks) {
    // Opening a yard's tracks also makes that yard current, so the last yard passed to this helper
    // is the current one afterwards.
    s.Answer("Track Setup", {{"Yards", yard}});
    for (const std::string& name : tracks) {
        s.Answer("Add");
        s.Answer("OK", {{"Track Name", name}});
    }
    // The first Finish closes the yard's track list, the second the yard list beneath it.
    s.Answer("Finish");
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
}

TEST(YardSetupTest, TheTrackSetupCommandOpensTheYardsAndAddChecksTheNameInOrder) {
    SetupFixture s(WithYards());
    AddYards(s, {"West", "east"});
    s.Answer("Add");
    // A blank counts as no name. The OK after it closes the message, and the name form is still
    // open behind it, so the next name follows without another Add.
    s.Answer("OK", {{"Yard Name", " "}});
    s.Answer("OK");
    // Clashes with "east", because names are compared without regard to case.
    s.Answer("OK", {{"Yard Name", "EAST"}});
    s.Answer("OK");
    // Fifteen characters for a field that takes ten: what is stored is "Hump Yard " with its
    // trailing blank.
    s.Answer("OK", {{"Yard Name", "Hump Yard North"}});
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(),
              (std::vector<std::string>{"A yard name was not entered.", "The yard name already exists."}));
    EXPECT_EQ(s.BoxCaptions(), std::vector<std::string>(2, "Yard Setup"));
    EXPECT_EQ(s.Shown("Add Yard", "Yard Name").maxLength, 10);
    EXPECT_EQ(s.Shown("Yard Setup", "Yards").choices, (std::vector<std::string>{"east", "Hump Yard ", "West"}))
        << "sorted without regard to case";
    // Looked up in a restarted program, so the yard must have been saved and not just held in
    // memory. The lower-case name also shows that the lookup ignores case.
    EXPECT_NE(Restarted(s)->Store().GetTracks().FindYardIndex("hump yard "), -1);
}

TEST(YardSetupTest, TrackSetupWorksOnTheSelectedYardsOwnTracks) {
    SetupFixture s(WithYards());
    AddYards(s, {"West", "East"});
    // No yard is chosen here, so Delete is refused with a message, which the following OK closes.
    s.Answer("Delete");
    s.Answer("OK");
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"You must select a yard."}));

    AddYardTracks(s, "West", {"W1", "W2"});
    AddYardTracks(s, "East", {"E1"});
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().CurrentYard), "East");
    // The plain track lookup sees the current yard's tracks. Making East current moved West's out
    // to West's own stored list, where they are found by yard index.
    EXPECT_NE(s.Tracks().FindTrackIndex("E1"), -1);
    EXPECT_EQ(s.Tracks().FindTrackIndex("W1"), -1) << "West's tracks are stored with West";
    const int west = s.Tracks().FindYardIndex("West");
    EXPECT_NE(s.Tracks().FindYardTrackData(west, "W2"), -1);

    // While a track inventory runs, another yard cannot be made current; the current one can be set up.
    inventory::ActiveTracks active = s.Device().Inventory().GetActiveTracks();
    // A name in the first slot is enough to make a track inventory count as running.
    core::SetText(active.trackName[0], "E1");
    s.Device().Inventory().SetActiveTracks(active);
    s.Shell().ClearBoxes();
    // West is not current, so this is refused and the OK closes the message. East is current
    // already, so its track list opens and needs its own Finish before the one for the yard list.
    s.Answer("Track Setup", {{"Yards", "West"}});
    s.Answer("OK");
    s.Answer("Track Setup", {{"Yards", "East"}});
    s.Answer("Finish");
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"You cannot change the yardd if there is an active track."}));
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().CurrentYard), "East");
}

TEST(YardSetupTest, RenameCarriesTheNameToTheCurrentYardAndTheVehicles) {
    SetupFixture s(WithYards());
    AddYards(s, {"West"});
    // Makes West current, so the rename has three places to reach: the yard table, the current
    // yard in the setup record, and the vehicle's yard field.
    AddYardTracks(s, "West", {"W1"});
    core::RailVehicleRecord r;
    core::RailVehicles::InitRailCarRecord(r);
    r.inUse = 1;
    core::SetText(r.track, "W1");
    core::SetText(r.yard, "West");
    core::RailVehicles& vehicles = s.Device().Store().GetVehicles();
    const int vehicle = vehicles.AddRailCarData(r, true);

    s.Answer("Rename", {{"Yards", "West"}});
    s.Answer("OK", {{"Yard Name", "WEST"}});  // only the case changes: allowed
    // The list already shows the first rename, so the yard has to be picked by its new spelling.
    s.Answer("Rename", {{"Yards", "WEST"}});
    s.Answer("OK", {{"Yard Name", "Westgate"}});
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_TRUE(s.BoxTexts().empty());
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().CurrentYard), "Westgate");
    EXPECT_EQ(TextOf(vehicles.GetRailCarData(vehicle).yard), "Westgate");
    EXPECT_EQ(s.Tracks().CurrentYardIndex(), s.Tracks().FindYardIndex("Westgate"));
    // The vehicle is unlinked from its track on deletion, which works only if its yard name still
    // leads to the right list. The track then has no first vehicle, shown by -1.
    EXPECT_EQ(vehicles.DeleteRailCarData(vehicle, true), 0) << "the vehicle still finds its track list";
    EXPECT_EQ(s.Tracks().GetTrackStatus(s.Tracks().FindTrackIndex("W1")).firstVehicle, -1);
}

TEST(YardSetupTest, DeleteAsksRefusesAYardWithVehiclesAndLeavesNoTracksBehind) {
    SetupFixture s(WithYards());
    AddYards(s, {"West", "East"});
    AddYardTracks(s, "West", {"W1"});
    AddYardTracks(s, "East", {"E1"});  // East current, West stored
    // Taken before the deletion, because the checks below address the yard's slot by number once
    // its name is gone.
    const int west = s.Tracks().FindYardIndex("West");

    core::RailVehicleRecord r;
    core::RailVehicles::InitRailCarRecord(r);
    r.inUse = 1;
    core::SetText(r.track, "E1");
    core::SetText(r.yard, "East");
    const int vehicle = s.Device().Store().GetVehicles().AddRailCarData(r, true);

    s.Shell().ClearBoxes();
    // Refused outright because a vehicle stands on E1: one message and no question.
    s.Answer("Delete", {{"Yards", "East"}});
    s.Answer("OK");
    s.Answer("Delete", {{"Yards", "West"}});
    // No keeps the yard, so West can be picked again for the Yes. That is why the question appears
    // twice in the expected boxes.
    s.Answer("No");
    s.Answer("Delete", {{"Yards", "West"}});
    s.Answer("Yes");
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"You cannot delete a yard that has rail vehicles on its tracks.",
                                                      "Do you want to delete the West yard and all of its tracks?",
                                                      "Do you want to delete the West yard and all of its tracks?"}));
    EXPECT_EQ(s.Tracks().FindYardIndex("West"), -1);
    EXPECT_EQ(s.Tracks().GetYardTrackData(west, 0).inUse, 0);
    EXPECT_EQ(s.Tracks().FindYardTrackData(west, "W1"), -1);

    // A yard added in the freed slot starts with no tracks.
    s.Answer("Add");
    s.Answer("OK", {{"Yard Name", "North"}});
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    // The new yard gets the index West had, so tracks left in that slot would now show up as
    // North's.
    EXPECT_EQ(s.Tracks().FindYardIndex("North"), west);
    EXPECT_EQ(s.Tracks().FindYardTrackData(west, "W1"), -1);

    // The current yard, once empty, goes and the home tracks come back.
    ASSERT_EQ(s.Device().Store().GetVehicles().DeleteRailCarData(vehicle, true), 0);
    s.Answer("Delete", {{"Yards", "East"}});
    s.Answer("Yes");
    s.Answer("Finish");
    s.Command(menu::kTrackSetup);
    EXPECT_EQ(s.Tracks().FindYardIndex("East"), -1);
    // Deleting the current yard leaves none current. E1 goes with it, while the Phantom track is
    // present in the table that takes its place.
    EXPECT_EQ(TextOf(s.Settings().GetSetupRecord().CurrentYard), "");
    EXPECT_EQ(s.Tracks().FindTrackIndex("E1"), -1);
    EXPECT_EQ(TextOf(s.Tracks().GetTrackData(core::kPhantomTrack).name), "Phantom");
}

}  // namespace
}  // namespace setuptest
