// The inventory's dialog logic driven through its forms port by a scripted form, with no dialog drawn: what
// the start-track, send-track and after-read dialogs decide holds whatever front end shows them.

#include "inventory/inventory_forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/compass.h"
#include "inventory/inventory.h"
#include "reports/transmission_requests.h"
#include "tests/inventory/inventory_fixture.h"

namespace inventorytest {
namespace {

// Answers each form from the test's functions and records the prompts it was shown.
class ScriptedForms final : public inventory::InventoryForms {
  public:
    std::function<void(inventory::TrackStart&)> start;
    std::function<inventory::SendDialogOutcome(inventory::TrackSending&, int)> send;
    std::vector<std::optional<std::size_t>> answers;  // one per prompt, nothing once used up
    std::vector<inventory::FieldPrompt> prompts;

    void StartTrack(inventory::TrackStart& logic) override {
        if (start) start(logic);
    }
    inventory::SendDialogOutcome SendTrack(inventory::TrackSending& logic, int sendTrack) override {
        return send ? send(logic, sendTrack) : inventory::SendDialogOutcome{};
    }
    std::optional<std::size_t> AskFieldValue(const inventory::FieldPrompt& prompt) override {
        prompts.push_back(prompt);
        return prompts.size() <= answers.size() ? answers[prompts.size() - 1] : std::nullopt;
    }
};

// A second inventory on the program's own store and devices, whose dialogs are the scripted forms.
struct FormsFixture : Fixture {
    explicit FormsFixture(const core::OptionsRecord& options = core::DefaultOptionsRecord())
        : Fixture(options),
          logic(Store(), Device().Formats(), Device().Diagnostics(), clock, shell, sound, Device().Compass(),
                Device().Transmission(), forms) {
        logic.ApplyStartValues();
    }

    ScriptedForms forms;
    inventory::Inventory logic;
};

TEST(TrackStartCheckTest, RefusesWhatCannotStart) {
    struct Case {
        const char* track1;
        const char* track2;
        bool slot1Running;
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"", "none", false, "Valid name was not entered in track 1 field"},
        {"   ", "none", false, "Valid name was not entered in track 1 field"},
        {"none", "B2", false, "Valid name was not entered in track 1 field"},
        {"A1", "A1", false, "Track 1 and Track 2 fields cannot have the same name."},
        {"A1", "none", false, ""},
        {"A1", "", false, ""},
        {"A1", "B2", false, ""},
        // A running slot 1 stands for its track whatever the dialog held.
        {"", "B2", true, ""},
        {"", "RUN", true, "Track 1 and Track 2 fields cannot have the same name."},
    };
    for (const Case& c : cases) {
        inventory::ActiveTracks running{};
        if (c.slot1Running) core::SetText(running.trackName[0], "RUN");
        inventory::TrackStartEntries entries;
        entries[0].name = c.track1;
        entries[1].name = c.track2;
        const platform::Status checked = inventory::TrackStart::Check(running, entries);
        EXPECT_EQ(std::string(checked.message()), c.refusal) << c.track1 << " / " << c.track2;
        EXPECT_EQ(checked.ok(), std::string(c.refusal).empty()) << c.track1 << " / " << c.track2;
        if (c.slot1Running) {
            EXPECT_EQ(entries[0].name, "RUN");
        }
    }
}

TEST(InventoryFormsTest, StartEntriesFromAnyFormStartTheTracks) {
    FormsFixture f;
    f.forms.start = [](inventory::TrackStart& start) {
        const inventory::ActiveTracks running = start.Running();
        EXPECT_EQ(start.TrackChoices().front(), "none");
        EXPECT_FALSE(start.Slot(running, 0).running);
        inventory::TrackStartEntries entries;
        entries[0] = {"Y1", core::kEastWest, 1};
        entries[1] = {"Y2", 0, 0};
        ASSERT_TRUE(inventory::TrackStart::Check(running, entries).ok());
        start.Start(running, entries);
    };
    f.logic.StartTrack();

    EXPECT_TRUE(f.shell.Dialogs().empty()) << "nothing is drawn by the shell";
    const inventory::ActiveTracks active = f.logic.GetActiveTracks();
    EXPECT_STREQ(active.trackName[0], "Y1");
    EXPECT_STREQ(active.trackName[1], "Y2");
    EXPECT_EQ(f.Track("Y1").orientation, core::kEastWest);
    EXPECT_EQ(f.Track("Y1").useSpots, 1);
    EXPECT_EQ(active.lastTrackUsed, 1);
    EXPECT_TRUE(f.compassDevice.IsOpen()) << "two tracks switch the compass on";
}

TEST(InventoryFormsTest, AYardChangeIsRefusedWhileATrackRuns) {
    FormsFixture f(Fixture::YardOptions());
    core::YardRecord yard{};
    core::SetText(yard.name, "NORTH");
    ASSERT_NE(f.Tracks().AddYardData(yard), -1);
    platform::Status refused;
    platform::Status chosen;
    f.forms.start = [&](inventory::TrackStart& start) {
        inventory::ActiveTracks running{};
        core::SetText(running.trackName[1], "A1");
        refused = start.ChooseYard("NORTH", running);
        chosen = start.ChooseYard("NORTH", inventory::ActiveTracks{});
    };
    f.logic.StartTrack();
    EXPECT_TRUE(refused.IsRefused());
    EXPECT_EQ(refused.message(), "You cannot change the yardd if there is an active track.");
    EXPECT_TRUE(chosen.ok());
    EXPECT_STREQ(f.Settings().GetSetupRecord().CurrentYard, "NORTH") << "chosen with no track running";
}

TEST(InventoryFormsTest, SendWithoutAWayOfSendingStoresNothing) {
    FormsFixture f;
    core::TrackRecord record{};
    core::SetText(record.name, "S1");
    record.orientation = core::kWestEast;
    core::TrackStatusRecord status{};
    status.firstVehicle = -1;
    status.lastVehicle = -1;
    const int track = f.Tracks().AddTrackData(record, status);
    ASSERT_NE(track, -1);
    platform::Status refused;
    platform::Status sent;
    f.forms.send = [&](inventory::TrackSending& sending, int sendTrack) {
        EXPECT_EQ(sending.FirstShown(sendTrack), track);
        inventory::TrackSendChoices choices = sending.ChoicesOf(track);
        choices.orientation = core::kNorthSouth;
        choices.sendT94 = true;
        choices.sendEmail = choices.sendFtp = choices.sendMakerFtp = choices.sendHost = false;
        refused = sending.Send(track, choices);
        EXPECT_NE(f.Tracks().GetTrackData(track).orientation, core::kNorthSouth) << "a refused Send stores nothing";
        choices.sendHost = true;
        sent = sending.Send(track, choices);
        return inventory::SendDialogOutcome{sent.ok(), track};
    };
    EXPECT_TRUE(f.logic.SendTrackInventoryDialog(track).sent);
    EXPECT_EQ(refused.message(), "You must check a method for sending the track consist.");
    EXPECT_TRUE(sent.ok());
    EXPECT_EQ(f.Tracks().GetTrackData(track).orientation, core::kNorthSouth);
    EXPECT_EQ(f.Tracks().GetTrackData(track).sendHost, 1);
    EXPECT_EQ(f.T94Written(track), 1) << "the track was sent once";
}

TEST(InventoryFormsTest, APromptStoresTheChosenValueAndNothingForNoOrABadChoice) {
    struct Case {
        std::optional<std::size_t> answer;
        const char* stored;
    };
    const Case cases[] = {{0, "EMPTY"}, {1, "LOADED"}, {std::nullopt, ""}, {2, ""}, {99, ""}};
    for (const Case& c : cases) {
        FormsFixture f(Fixture::EditionOptions(2));
        f.Read(TrackTagBytes('N', 1, "A1"));
        f.Read(f.Railcar("ABC ", 1));  // no memorized values yet: the program's own inventory asks nothing
        f.Settings().Memorized().AddMemorizedUser(0, "EMPTY");
        f.Settings().Memorized().AddMemorizedUser(0, "LOADED");
        f.forms.answers = {c.answer};
        f.logic.RunAfterReadPrompts();

        ASSERT_EQ(f.forms.prompts.size(), 1u) << "User 2 has no values to offer";
        EXPECT_EQ(f.forms.prompts[0].vehicleId, "ABC 1");
        EXPECT_EQ(f.forms.prompts[0].values, (std::vector<std::string>{"EMPTY", "LOADED"}));
        EXPECT_FALSE(f.forms.prompts[0].required);
        EXPECT_STREQ(f.Vehicles().GetRailCarData(f.OnTrack("A1").front()).fields[core::kFieldUser1], c.stored)
            << (c.answer ? static_cast<int>(*c.answer) : -1);
    }
}

}  // namespace
}  // namespace inventorytest
