#include <QCheckBox>
#include <string>

#include "core/records/record_layout.h"
#include "devices/device_set.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_gui_fixture.h"

namespace setupgui {
namespace {

namespace menu = program::menu;
using core::TextOf;

TEST(DeviceDialogsGuiTest, BarcodeTextIsAddedInTheRealWindowsWithTheFieldLimits) {
    QtSetupFixture f;
    ui::FormDialog* list = nullptr;
    Steps steps;
    steps << [&] {
        ExpectTitle("Barcode Text Translation");
        list = OpenDialog();
        EXPECT_TRUE(list->findChild<QPushButton*>("button:Finish")->isDefault());
        Press("Edit");
    } << [&] {
        ExpectBox("Barcode Text", "You must select a code to edit.");
    } << [&] {
        Press("Add");
    } << [&] {
        ExpectTitle("Barcode Add/Edit");
        Type(Field("Code", 5), "1234567");
        Type(Field("Text", 20), "Covered hopper car, grain");
        Press("OK");
    } << [&] {
        EXPECT_EQ(OpenDialog(), list) << "the list is updated in its own window";
        auto* codes = list->findChild<QComboBox*>("Codes");
        ASSERT_NE(codes, nullptr);
        ASSERT_EQ(codes->count(), 1);
        EXPECT_EQ(codes->itemText(0), "12345  Covered hopper car, ");
        Press("Finish");
    };
    steps.Start();
    f.Command(menu::kBarcodeTextTranslation);
    EXPECT_TRUE(steps.AllRun());
    const int entry = f.Settings().Barcodes().FindBarCodeText("12345");
    ASSERT_GE(entry, 0);
    EXPECT_EQ(TextOf(f.Settings().Barcodes().GetBarCodeText(entry).text), "Covered hopper car, ");
}

TEST(DeviceDialogsGuiTest, BarcodeSetupMemorizedDataAndTheVehicleReaderSwitch) {
    QtSetupFixture f;
    Steps steps;
    steps << [&] {
        ExpectTitle("Barcode Setup");
        ui::FormDialog* dialog = OpenDialog();
        EXPECT_NE(dialog->findChild<QCheckBox*>("Enable Barcode Translations"), nullptr);
        Type(Field("Default Start Code", 2), "123");
        auto* field = dialog->findChild<QComboBox*>("Default Barcode Field");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->count(), 9);
        Choose("Default Barcode Field", "Maint 2");
        Press("OK");
    };
    steps.Start();
    f.Command(menu::kBarcodeSetup);
    EXPECT_TRUE(steps.AllRun());
    EXPECT_EQ(f.Settings().GetBarcodeSetupData().defaultStartCode, 12);
    EXPECT_EQ(f.Settings().GetBarcodeSetupData().defaultBarcodeField, 10);

    Steps memorized;
    memorized << [&] {
        ExpectTitle("Memorized Field Select");
        Choose("Fields", "Maintenance 1");
        Press("Select");
    } << [&] {
        ExpectTitle("Memorized Fields Data");
        Press("Add");
    } << [&] {
        ExpectTitle("Add Memorized Data");
        Type(Field("Data", 20), "Brake shoe worn out on the left");
        Press("OK");
    } << [&] {
        ExpectTitle("Memorized Fields Data");
        auto* entries = OpenDialog()->findChild<QComboBox*>("Entries");
        ASSERT_NE(entries, nullptr);
        EXPECT_GE(entries->findText("Brake shoe worn out"), 0);
        Press("Finish");
    } << [&] { Press("Finish"); };
    memorized.Start();
    f.Command(menu::kMemorizedDataMaintenance);
    EXPECT_TRUE(memorized.AllRun());
    EXPECT_EQ(f.Settings().Memorized().GetMaintMemorized(0, 0), "Brake shoe worn out");

    Steps reader;
    reader << [&] {
        ExpectTitle("Enable Vehicle Mounted AEI Reader");
        auto* box = OpenDialog()->findChild<QCheckBox*>("Enable Vehicle AEI Reader");
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        box->setChecked(true);
        Press("OK");
    };
    reader.Start();
    f.Command(menu::kEnableVehicleReader);
    EXPECT_TRUE(reader.AllRun());
    EXPECT_EQ(f.Settings().GetSetupRecord().VehicleReaderEnabled, 1);
    EXPECT_TRUE(f.device->Devices().VehicleReader().Enabled());
}

}  // namespace
}  // namespace setupgui
