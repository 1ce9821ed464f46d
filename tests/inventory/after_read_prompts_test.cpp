#include "inventory/after_read_prompts.h"

#include <gtest/gtest.h>

#include "tests/inventory/inventory_fixture.h"

namespace inventorytest {
namespace {

TEST(FieldPromptSettingsTest, EditionDefaults) {
    const auto generic = inventory::FieldPromptSettings::ForCustomerCode(1);
    // Prompt fields count from 1. Fields 3, 4 and 5 here are the prompts for User 1, User 2 and
    // User 3 in the tests below.
    for (int field = 1; field <= inventory::kPromptFieldCount; ++field) {
        EXPECT_FALSE(generic.field[field].promptAfterRead) << field;
    }
    const auto code2 = inventory::FieldPromptSettings::ForCustomerCode(2);
    EXPECT_TRUE(code2.field[3].promptAfterRead && code2.field[4].promptAfterRead);
    EXPECT_TRUE(code2.field[3].showOnScreen && code2.field[4].showOnScreen);
    EXPECT_FALSE(code2.field[4].promptRequired);
    const auto code6 = inventory::FieldPromptSettings::ForCustomerCode(6);
    EXPECT_TRUE(code6.field[4].promptRequired);
    EXPECT_TRUE(code6.field[5].promptAfterRead);
    EXPECT_FALSE(code6.field[5].promptRequired);
    EXPECT_FALSE(code6.field[3].promptAfterRead);
}

TEST(AfterReadPromptsTest, GenericEditionAsksNothing) {
    Fixture f;
    f.Read(TrackTagBytes('N', 1, "A1"));
    f.Read(f.Railcar("ABC ", 1));
    EXPECT_TRUE(f.shell.Dialogs().empty());
}

TEST(AfterReadPromptsTest, DataButtonStoresTheValueCancelDoesNot) {
    Fixture f(Fixture::EditionOptions(2));
    f.Settings().Memorized().AddMemorizedUser(0, "EMPTY");
    f.Settings().Memorized().AddMemorizedUser(0, "LOADED");
    f.Settings().Memorized().AddMemorizedUser(1, "BAD ORDER");
    f.Read(TrackTagBytes('N', 1, "A1"));
    f.shell.QueueAnswer("Data 2");  // User 1
    f.shell.QueueAnswer("Cancel");  // User 2
    f.Read(f.Railcar("ABC ", 1));

    const auto dialogs = f.shell.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    const platform::DialogRequest& first = dialogs[0].request;
    EXPECT_EQ(first.name, "Rail Car Data Buttons");
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"Cancel", "Data 1", "Data 2"}));
    EXPECT_EQ(first.controls[0].value, "ABC 1");
    EXPECT_EQ(first.buttonTexts, (std::vector<std::string>{"", "EMPTY", "LOADED"}))
        << "each data button shows its value; the memorized list is kept sorted";
    EXPECT_EQ(first.closeButton, "Cancel") << "closing the window stores nothing";

    const core::RailVehicleRecord stored = f.Vehicles().GetRailCarData(f.OnTrack("A1").front());
    EXPECT_STREQ(stored.fields[core::kFieldUser1], "LOADED");
    EXPECT_STREQ(stored.fields[core::kFieldUser1 + 1], "");
    EXPECT_STREQ(f.Vehicles().Displayed().GetDisplayedVehicle().fields[core::kFieldUser1], "LOADED");
}

TEST(AfterReadPromptsTest, UnansweredPromptStoresNothing) {
    Fixture f(Fixture::EditionOptions(2));
    f.Settings().Memorized().AddMemorizedUser(0, "EMPTY");
    f.Read(TrackTagBytes('N', 1, "A1"));
    f.Read(f.Railcar("ABC ", 1));
    EXPECT_EQ(f.shell.Dialogs().size(), 1u) << "a field without memorized values is not asked";
    EXPECT_STREQ(f.Vehicles().GetRailCarData(f.OnTrack("A1").front()).fields[core::kFieldUser1], "");
}

TEST(AfterReadPromptsTest, Edition6RequiredPromptAndYesEndsTheWalk) {
    Fixture f(Fixture::EditionOptions(6));
    f.Settings().Memorized().AddMemorizedUser(1, "No");
    f.Settings().Memorized().AddMemorizedUser(1, "Yes");
    f.Settings().Memorized().AddMemorizedUser(2, "DOCK 4");
    f.Read(TrackTagBytes('N', 1, "A1"));

    f.shell.QueueAnswer("Cancel");  // what closing the window answers: the required prompt comes again
    f.shell.QueueAnswer("Data 2");  // User 2: "Yes"
    f.Read(f.Railcar("ABC ", 1));
    auto dialogs = f.shell.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u) << "User 2 asked again, then answered Yes: User 3 is not asked";
    EXPECT_EQ(dialogs[0].request.buttons, (std::vector<std::string>{"Data 1", "Data 2"})) << "no Cancel";
    const core::RailVehicleRecord first = f.Vehicles().GetRailCarData(f.OnTrack("A1").front());
    EXPECT_STREQ(first.fields[core::kFieldUser1 + 1], "Yes");
    EXPECT_STREQ(first.fields[core::kFieldUser1 + 3], "No") << "User 4 to User 6 start as No";
    EXPECT_STREQ(first.fields[core::kFieldUser1 + 5], "No");

    f.shell.ClearBoxes();
    f.shell.QueueAnswer("Data 1");  // User 2: "No"
    f.shell.QueueAnswer("Data 1");  // User 3: "DOCK 4"
    f.Read(f.Railcar("XYZ ", 2));
    dialogs = f.shell.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    const core::RailVehicleRecord second = f.Vehicles().GetRailCarData(f.OnTrack("A1").back());
    EXPECT_STREQ(second.fields[core::kFieldUser1 + 1], "No");
    EXPECT_STREQ(second.fields[core::kFieldUser1 + 2], "DOCK 4");
}

}  // namespace
}  // namespace inventorytest
