#include <gtest/gtest.h>

#include "program/menu_commands.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/vehicle_field_dialogs.h"

namespace uitest {
namespace {

namespace f = ui::field_dialogs;
namespace menu = program::menu;

// A vehicle on "K9", shown on the main screen.
struct FieldFixture : DialogFixture {
    FieldFixture() {
        track = AddTrack("K9");
        vehicle = AddCar("K9", "UP", "1");
        Vehicles().Displayed().SetDisplayedVehicle(Vehicles().GetRailCarData(vehicle), false);
    }
    core::RailVehicleRecord Stored() { return Vehicles().GetRailCarData(vehicle); }
    void SetField(int field, const char* text) {
        core::RailVehicleRecord record = Stored();
        core::SetText(record.fields[field], text);
        Vehicles().UpdateRailCarData(vehicle, record);
    }
    int track = -1;
    int vehicle = -1;
};

TEST(VehicleFieldDialogsTest, UserFieldsAreLabelledByTheirNamesAndStoredOnOk) {
    FieldFixture t;
    t.Settings().UpdateUserName(1, "Seal");
    t.Settings().UpdateUserName(5, "");
    t.Settings().UpdateUserName(6, "");
    t.Settings().Memorized().AddMemorizedUser(0, "LOADED");
    t.SetField(core::kFieldUser1 + 1, "S-44");
    t.shell.QueueFill("User 1", "   ");  // blanks only: empty
    t.shell.QueueFill("Seal", "S-45");
    t.shell.QueueFill("User 3", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // cut to 20
    t.shell.QueueFill("not assigned (2)", "seventh");
    t.Press(f::kOk);
    ASSERT_TRUE(t.commands->Run(menu::kUserFields));

    const auto shown = t.Shown(ui::kUserFieldsDialogName);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "User Fields - UP  1");
    std::vector<std::string> labels;
    for (const auto& control : shown[0].controls) labels.push_back(control.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"User 1", "Seal", "User 3", "User 4", "User 5", "not assigned",
                                                "not assigned (2)"}));
    EXPECT_EQ(DialogFixture::Value(shown[0], "Seal"), "S-44");
    EXPECT_EQ(DialogFixture::Choices(shown[0], "User 1"), std::vector<std::string>{"LOADED"});
    EXPECT_EQ(DialogFixture::Control(shown[0], "User 1")->maxLength, 20);
    EXPECT_TRUE(DialogFixture::Control(shown[0], "User 1")->editable);

    const core::RailVehicleRecord stored = t.Stored();
    EXPECT_STREQ(stored.fields[core::kFieldUser1], "");
    EXPECT_STREQ(stored.fields[core::kFieldUser1 + 1], "S-45");
    EXPECT_STREQ(stored.fields[core::kFieldUser1 + 2], "ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(stored.fields[core::kFieldUser1 + 6], "seventh");
    EXPECT_EQ(t.Settings().Memorized().GetUserMemorized(1, 0), "S-45") << "offered to the memorized list";
    EXPECT_STREQ(t.Vehicles().Displayed().GetDisplayedVehicle().fields[core::kFieldUser1 + 1], "S-45")
        << "the main screen shows the vehicle as stored";
}

TEST(VehicleFieldDialogsTest, CancelStoresNothing) {
    FieldFixture t;
    t.shell.QueueFill("User 1", "LOADED");
    t.Press(f::kCancel);
    ASSERT_TRUE(t.commands->Run(menu::kUserFields));
    EXPECT_STREQ(t.Stored().fields[core::kFieldUser1], "");
    EXPECT_EQ(t.Settings().Memorized().GetUserMemorized(0, 0), "");
}

TEST(VehicleFieldDialogsTest, SystemFieldsGoToStatusConsistAndTheMaintenanceFields) {
    FieldFixture t;
    t.SetField(core::kFieldStatus, "OK");
    t.shell.QueueFill(f::kStatus, "BAD ORDER");
    t.shell.QueueFill(f::kConsist, "Z-12");
    t.shell.QueueFill(f::kMaint1, "brakes");
    t.shell.QueueFill(f::kMaint2, "doors");
    t.Press(f::kOk);
    ASSERT_TRUE(t.commands->Run(menu::kSystemMaintFields));
    const auto shown = t.Shown(ui::kSystemFieldsDialogName);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "System Defined Data - UP  1");
    EXPECT_EQ(DialogFixture::Value(shown[0], f::kStatus), "OK");
    const core::RailVehicleRecord stored = t.Stored();
    EXPECT_STREQ(stored.fields[core::kFieldStatus], "BAD ORDER");
    EXPECT_STREQ(stored.fields[core::kFieldConsist], "Z-12");
    EXPECT_STREQ(stored.fields[core::kFieldMaint1], "brakes");
    EXPECT_STREQ(stored.fields[core::kFieldMaint2], "doors");
    EXPECT_EQ(t.Settings().Memorized().GetUserMemorized(7, 0), "BAD ORDER");
    EXPECT_EQ(t.Settings().Memorized().GetUserMemorized(8, 0), "Z-12");
    EXPECT_EQ(t.Settings().Memorized().GetMaintMemorized(0, 0), "brakes");
    EXPECT_EQ(t.Settings().Memorized().GetMaintMemorized(1, 0), "doors");
}

TEST(VehicleFieldDialogsTest, AFieldBarcodeIsShownAsItsTranslation) {
    FieldFixture t;
    core::BarcodeSetupRecord setup = t.Settings().GetBarcodeSetupData();
    setup.translations = 1;
    setup.defaultStartCode = 12;
    t.Settings().UpdateBarcodeSetupData(setup);
    core::BarcodeTextRecord text{};
    text.inUse = 1;
    text.code = 42;
    core::SetText(text.text, "EMPTY");
    t.Settings().Barcodes().UpdateBarCodeText(0, text);
    t.SetField(core::kFieldUser1, "012300000420");
    t.Press(f::kOk);
    ASSERT_TRUE(t.commands->Run(menu::kUserFields));
    EXPECT_EQ(DialogFixture::Value(t.Shown(ui::kUserFieldsDialogName)[0], "User 1"), "EMPTY");
    EXPECT_STREQ(t.Stored().fields[core::kFieldUser1], "EMPTY") << "and so stored on OK";
}

TEST(VehicleFieldDialogsTest, CommentsAreReplacedOnlyWhenChanged) {
    FieldFixture t;
    t.shell.QueueFill(f::kComments, "door sticks");
    t.Press(f::kOk);
    ASSERT_TRUE(t.commands->Run(menu::kComments));
    EXPECT_EQ(t.Vehicles().GetCarComments(t.vehicle), "door sticks");
    const auto first = t.Shown(ui::kVehicleCommentsDialogName);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].title, "Vehicle Comments - UP  1");
    EXPECT_EQ(DialogFixture::Control(first[0], f::kComments)->maxLength, 200);
    // The record holds a number for its comments, not their text. Keeping it lets the next step
    // tell whether an OK without changes stored the comments anew, which equal text alone would
    // not show.
    const int offset = t.Stored().comments;

    t.Press(f::kOk);  // unchanged
    ASSERT_TRUE(t.commands->Run(menu::kComments));
    EXPECT_EQ(DialogFixture::Value(t.Shown(ui::kVehicleCommentsDialogName)[1], f::kComments), "door sticks");
    EXPECT_EQ(t.Stored().comments, offset) << "nothing rewritten";

    // Blanks count as empty here as well: the vehicle ends up with no comments rather than with
    // two spaces.
    t.shell.QueueFill(f::kComments, "  ");
    t.Press(f::kOk);
    ASSERT_TRUE(t.commands->Run(menu::kComments));
    EXPECT_EQ(t.Vehicles().AreCarComments(t.vehicle), 0) << "emptied: the comments go";
}

TEST(VehicleFieldDialogsTest, CommentsThatFindNoRoomKeepTheOldOnes) {
    FieldFixture t;
    // SetCarComments returns 1 when the text was stored; the filling loop below relies on that to
    // find the point where the pool is full.
    ASSERT_EQ(t.Vehicles().SetCarComments(t.vehicle, "door sticks"), 1);
    const int other = t.AddCar("K9", "UP", "2");
    // Fill the comments pool: no room is left but the old comments' own.
    for (const std::size_t size : {200, 1}) {
        // Takes room in blocks of 200 until one no longer fits, then uses up the remainder one
        // character at a time. The loops end because setting comments again on the same car keeps
        // taking room.
        while (t.Vehicles().SetCarComments(other, std::string(size, 'x')) == 1) {
        }
    }
    // The new text has 150 characters and the old one 11, so even giving up the old comments' room
    // would not make it fit. The dialog must therefore not drop the old text before the new one is
    // stored.
    t.shell.QueueFill(f::kComments, std::string(150, 'y'));
    t.Press(f::kOk);
    ASSERT_TRUE(t.commands->Run(menu::kComments));
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{"There is no room left for more comments."});
    EXPECT_EQ(t.shell.Boxes()[0].caption, "Vehicle Comments");
    EXPECT_EQ(t.Vehicles().GetCarComments(t.vehicle), "door sticks") << "the old comments are not lost";
}

TEST(VehicleFieldDialogsTest, AssignSpotOffersTheTracksSpotsAndStoresTheChoice) {
    FieldFixture t;
    core::RailVehicleRecord record = t.Stored();
    record.spot = 1;
    t.Vehicles().UpdateRailCarData(t.vehicle, record);
    t.Vehicles().Displayed().SetDisplayedVehicle(record, false);
    t.Choose(f::kSpot, "004", f::kOk);
    ASSERT_TRUE(t.commands->Run(menu::kAssignToSpot));
    const auto shown = t.Shown(ui::kAssignSpotDialogName);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(DialogFixture::Value(shown[0], f::kSpot), "002") << "the vehicle's spot chosen";
    EXPECT_EQ(DialogFixture::Choices(shown[0], f::kSpot).size(), 100u);
    EXPECT_EQ(t.Stored().spot, 3);
    EXPECT_EQ(t.Vehicles().Displayed().GetDisplayedVehicle().spot, 3);

    core::RailVehicleRecord away = t.Stored();
    core::SetText(away.track, "GONE");
    t.Vehicles().Displayed().SetDisplayedVehicle(away, false);
    ASSERT_TRUE(t.commands->Run(menu::kAssignToSpot));
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{"The rail vehicle is not on a track."});
    EXPECT_EQ(t.Shown(ui::kAssignSpotDialogName).size(), 1u);
}

// Uses the plain DialogFixture, which displays no vehicle. Run is still expected to return true,
// so its result alone does not tell that a dialog was opened.
TEST(VehicleFieldDialogsTest, NothingIsShownWithoutAVehicle) {
    DialogFixture t;
    for (const int id : {menu::kUserFields, menu::kSystemMaintFields, menu::kComments, menu::kAssignToSpot}) {
        ASSERT_TRUE(t.commands->Run(id));
    }
    EXPECT_TRUE(t.shell.Dialogs().empty());
}

}  // namespace
}  // namespace uitest
