#include "ui/dialogs/serial_number_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables/serial_numbers.h"
#include "devices/device_set.h"
#include "devices/scanner.h"
#include "program/menu_commands.h"
#include "sites/serial_collection.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/rail_vehicle_data_dialog.h"

namespace uitest {
namespace {

namespace sn = ui::serial_dialogs;
namespace menu = program::menu;
using core::SerialNumberTable;

// Two vehicles on "K9"; the second is on the main screen. The first has the serial numbers given.
struct SerialFixture : DialogFixture {
    explicit SerialFixture(const std::vector<std::string>& serials = {}) {
        AddTrack("K9");
        first = AddCar("K9", "UP", "1");
        shown = AddCar("K9", "UP", "2");
        Vehicles().Displayed().SetDisplayedVehicle(Vehicles().GetRailCarData(shown), false);
        core::SerialNumberRecord record = SerialNumberTable::EmptyRecord();
        for (std::size_t i = 0; i < serials.size(); ++i) {
            SerialNumberTable::SetSlot(record, static_cast<int>(i), serials[i], core::kSerialSlotScanned, 5);
        }
        Serials().UpdateSerialNumberData(first, record);
    }
    SerialNumberTable& Serials() { return Store().GetSerialNumbers(); }
    std::vector<std::string> Listed(int vehicle) {
        std::vector<std::string> texts;
        const core::SerialNumberRecord record = Serials().GetSerialNumberData(vehicle);
        for (int slot = 0; slot < core::kSerialSlots; ++slot) {
            if (record.slotUsed[slot] != core::kSerialSlotFree)
                texts.emplace_back(SerialNumberTable::SlotText(record, slot));
        }
        return texts;
    }
    // Serial Number Edit for the first vehicle, as the vehicle dialogs open it.
    void EditFirst() {
        State().editedVehicle = first;
        Dialogs().EditSerialNumbers();
    }
    int first = -1;
    int shown = -1;
};

TEST(SerialNumberDialogsTest, TheListShowsTheVehiclesNumbersAndTheKeypadAddsATypedOne) {
    SerialFixture t({"A-1", "B-2"});
    // Add, then the keypad: 1, 2, Back, 3 and OK.
    t.Press(sn::kAdd);
    t.shell.QueueFill(sn::kSerialNumber, "X");  // typed before the keys
    for (const char* key : {"1", "2", sn::kBack, "3"}) t.Press(key);
    t.Press(sn::kOk);
    t.Press(sn::kFinish);
    t.EditFirst();

    const auto edits = t.Shown(ui::kSerialEditDialogName);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].title, "Serial Number Edit - UP  1");
    EXPECT_EQ(DialogFixture::Choices(edits[0], sn::kSerialNumbers), (std::vector<std::string>{"A-1", "B-2"}));
    EXPECT_EQ(edits[0].buttons, (std::vector<std::string>{"Add", "Modify", "Delete", "Finish"}));
    EXPECT_EQ(edits[0].DefaultButton(), "Finish");
    EXPECT_EQ(DialogFixture::Choices(edits[1], sn::kSerialNumbers), (std::vector<std::string>{"A-1", "B-2", "X13"}))
        << "the list is rebuilt after the add";

    const auto adds = t.Shown(ui::kAddSerialDialogName);
    ASSERT_EQ(adds.size(), 5u) << "shown again after each key";
    EXPECT_EQ(DialogFixture::Control(adds[0], sn::kSerialNumber)->maxLength, 20);
    EXPECT_EQ(adds[0].buttons, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Back",
                                                         "Clear", "OK", "Cancel"}));
    EXPECT_EQ(DialogFixture::Value(adds[4], sn::kSerialNumber), "X13");

    EXPECT_EQ(t.Listed(t.first), (std::vector<std::string>{"A-1", "B-2", "X13"}));
    const core::SerialNumberRecord record = t.Serials().GetSerialNumberData(t.first);
    EXPECT_EQ(record.slotUsed[2], core::kSerialSlotTyped);
    EXPECT_EQ(record.readTime[2], platform::LocalStamp32(t.clock));
    EXPECT_TRUE(t.Listed(t.shown).empty());
}

TEST(SerialNumberDialogsTest, RefusalsNameTheirDialogs) {
    struct Case {
        const char* what;
        std::vector<std::string> serials;
        std::vector<std::pair<std::string, std::string>> steps;  // fill label/value ("" = press the value)
        std::vector<std::string> boxes;                          // caption: text
        std::vector<std::string> after;
    };
    const std::string exists = "The serial number already exists for this rail car.";
    const std::string select = "Serial Number Select: You must select a serial number.";
    const Case cases[] = {
        // Each refusal is a box, answered OK.
        {"an add of a number the vehicle has",
         {"A-1", "B-2"},
         {{"", sn::kAdd}, {sn::kSerialNumber, "B-2"}, {"", sn::kOk}, {"", "OK"}, {"", sn::kCancel}},
         {"Add Serial: " + exists},
         {"A-1", "B-2"}},
        {"a modify to a number the vehicle has, then to a new one",
         {"A-1", "B-2"},
         {{sn::kSerialNumbers, "A-1"},
          {"", sn::kModify},
          {sn::kSerialNumber, "B-2"},
          {"", sn::kOk},
          {"", "OK"},  // the refusal
          {sn::kSerialNumber, "C-3"},
          {"", sn::kOk}},
         {"Modify Serial Number: " + exists},
         {"C-3", "B-2"}},
        {"a modify that keeps its own number changes nothing",
         {"A-1"},
         {{sn::kSerialNumbers, "A-1"}, {"", sn::kModify}, {"", sn::kOk}},
         {},
         {"A-1"}},
        {"modify and delete with nothing chosen",
         {"A-1"},
         {{"", sn::kModify}, {"", "OK"}, {"", sn::kDelete}, {"", "OK"}},
         {select, select},
         {"A-1"}},
        {"a delete of the chosen number",
         {"A-1", "B-2", "C-3"},
         {{sn::kSerialNumbers, "B-2"}, {"", sn::kDelete}},
         {},
         {"A-1", "C-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SerialFixture t(c.serials);
        for (const auto& [label, value] : c.steps) {
            if (label.empty()) {
                t.Press(value);
            } else {
                t.shell.QueueFill(label, value);
            }
        }
        t.Press(sn::kFinish);
        t.EditFirst();
        std::vector<std::string> boxes;
        for (const auto& box : t.shell.Boxes()) boxes.push_back(box.caption + ": " + box.text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(t.Listed(t.first), c.after);
        EXPECT_EQ(t.shell.PendingAnswers(), 0u) << "every step was taken";
    }
}

TEST(SerialNumberDialogsTest, AnAddWithEveryNumberUsedIsRefusedBeforeItsDialogOpens) {
    std::vector<std::string> forty;
    for (int i = 0; i < 40; ++i) forty.push_back("N" + std::to_string(i));
    SerialFixture t(forty);
    t.Press(sn::kAdd);
    t.Press(sn::kFinish);
    t.EditFirst();
    ASSERT_EQ(t.shell.Boxes().size(), 1u);
    EXPECT_EQ(t.shell.Boxes()[0].caption, "Add Serial Number");
    EXPECT_EQ(t.shell.Boxes()[0].text,
              "You cannot add another serial number to rail car record.  Please delete one and try again.");
    EXPECT_TRUE(t.Shown(ui::kAddSerialDialogName).empty());
}

TEST(SerialNumberDialogsTest, AScanWhileTheDialogIsOpenGoesToItsVehicleAndIsListedAtOnce) {
    SerialFixture t({"A-1"});
    bool scanned = false;
    bool refreshed = false;
    std::vector<std::string> refreshedList;
    testsupport::ScriptedShell::Observer observer;
    observer.dialog = [&](const testsupport::ScriptedShell::Dialog& dialog) {
        if (dialog.request.name != ui::kSerialEditDialogName || scanned) return;
        scanned = true;
        platform::DialogRequest shown = dialog.request;
        EXPECT_FALSE(shown.refresh(shown)) << "nothing new yet";
        t.Device().Devices().BarcodeScanner().NewBarcodeRead("LIVE-9");
        refreshed = shown.refresh(shown);
        refreshedList = DialogFixture::Choices(shown, sn::kSerialNumbers);
    };
    t.shell.SetObserver(observer);
    t.Press(sn::kFinish);
    t.EditFirst();
    t.shell.SetObserver({});
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(refreshedList, (std::vector<std::string>{"A-1", "LIVE-9"}));
    EXPECT_EQ(t.Listed(t.first), (std::vector<std::string>{"A-1", "LIVE-9"})) << "the dialog's vehicle";
    EXPECT_TRUE(t.Listed(t.shown).empty()) << "not the vehicle on the main screen";
    EXPECT_EQ(t.Device().SerialCollection().EditDialogVehicle(), -1) << "closed: scans go to the screen's vehicle";
}

TEST(SerialNumberDialogsTest, TheCommandsAndTheVehicleDataMenuOpenTheDialog) {
    SerialFixture t({"A-1"});
    // The pop-up menu's command works on the vehicle on the main screen.
    t.State().editedVehicle = t.first;
    t.Press(sn::kFinish);
    ASSERT_TRUE(t.commands->Run(menu::kSerialNumbers));
    ASSERT_EQ(t.Shown(ui::kSerialEditDialogName).size(), 1u);
    EXPECT_EQ(t.Shown(ui::kSerialEditDialogName)[0].title, "Serial Number Edit - UP  2");

    EXPECT_EQ(t.State().editedVehicle, -1);
}

}  // namespace
}  // namespace uitest
