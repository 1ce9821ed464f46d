// The serial number dialogs in the real main window: opened from the serial numbers screen's Menu area, the
// keypad typing into the same window, and a label scanned while the list is up joining it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "core/store/store.h"
#include "core/tables/serial_numbers.h"
#include "devices/device_set.h"
#include "devices/scanner.h"
#include "platform/screens.h"
#include "tests/ui/dialog_gui_steps.h"
#include "tests/ui/dialog_store_setup.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/dialogs/serial_number_dialogs.h"

namespace uitest {
namespace {

namespace sn = ui::serial_dialogs;
using Texts = std::vector<std::string>;

TEST(SerialNumberDialogsGuiTest, TheMenuAreaOpensTheListAScanJoinsItAndTheKeypadTypesANumber) {
    WindowFixture f(core::DefaultOptionsRecord(), 1);
    StoreTrack(*f.device, "K9");
    const int car = StoreCar(*f.device, f.clock, "K9", "UP", "1");
    core::RailVehicles& vehicles = f.device->Store().GetVehicles();
    vehicles.Displayed().SetDisplayedVehicle(vehicles.GetRailCarData(car), false);
    f.device->Devices().BarcodeScanner().NewBarcodeRead("SN-1");
    ASSERT_EQ(f.Screen(), platform::kSerialScreen);

    ui::FormDialog* edit = nullptr;
    GuiSteps steps;
    steps
        .Then([&] {
            edit = OpenDialog(ui::kSerialEditDialogName);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->windowTitle(), "Serial Number Edit - UP  1");
            const auto list = [&] { return ControlOf<QListWidget>(edit, sn::kSerialNumbers); };
            EXPECT_EQ(Lines(list()), Texts{"SN-1"});
            f.device->Devices().BarcodeScanner().NewBarcodeRead("SN-2");  // scanned while the list is up
            EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(list()).size() == 2; }, 5000)) << "no refresh came";
            EXPECT_EQ(Lines(list()), (Texts{"SN-1", "SN-2"}));
            Click(edit, sn::kAdd);
        })
        .Then([&] {
            ui::FormDialog* add = OpenDialog(ui::kAddSerialDialogName);
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(ControlOf<QLineEdit>(add, sn::kSerialNumber)->maxLength(), 20);
            Click(add, "4");
        });
    for (const char* key : {"7", "9", sn::kBack, "2"}) {
        steps.Then([&, key] { Click(OpenDialog(ui::kAddSerialDialogName), key); });
    }
    steps
        .Then([&] {
            ui::FormDialog* add = OpenDialog(ui::kAddSerialDialogName);
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(ControlOf<QLineEdit>(add, sn::kSerialNumber)->text(), "472");
            Click(add, sn::kOk);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kSerialEditDialogName), edit) << "the list stays in its window";
            EXPECT_EQ(Lines(ControlOf<QListWidget>(edit, sn::kSerialNumbers)), (Texts{"SN-1", "SN-2", "472"}));
            Click(edit, sn::kFinish);
        });
    steps.Start();
    f.TapAt(45, 240);  // the Menu area, left of the button
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    const core::SerialNumberTable& serials = f.device->Store().GetSerialNumbers();
    EXPECT_EQ(serials.FindDuplicateSerialNumberData(car, "SN-2"), 1);
    EXPECT_EQ(serials.FindDuplicateSerialNumberData(car, "472"), 2);
    EXPECT_EQ(serials.GetSerialNumberData(car).slotUsed[2], core::kSerialSlotTyped);
}

}  // namespace
}  // namespace uitest
