#include "ui/window/rf_reader_inputs.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/store/store.h"
#include "devices/device_set.h"
#include "tests/support/device_fixture.h"

namespace {

// The window's view of the program's devices: the About screen's vehicle reader line follows the setup's
// switch and the link's state.
TEST(RfReaderInputs, VehicleReaderLineFollowsTheSwitchAndTheLink) {
    auto f = std::make_unique<testsupport::DeviceFixture>();
    devices::DeviceSet& devices = f->Device().Devices();
    core::Settings& settings = f->Device().Store().GetSettings();
    const ui::RfReaderInputs inputs(devices.RFReader(), &devices.BarcodeScanner(), &devices.VehicleReader(), &settings);

    ui::VehicleReaderView view = inputs.VehicleReader();
    EXPECT_FALSE(view.enabled) << "Vehicle Reader Disabled";

    core::SetupRecord setup = settings.GetSetupRecord();
    setup.VehicleReaderEnabled = 1;
    settings.UpdateSetupRecord(setup);
    // No Bluetooth serial device for "COM2:" on this machine: the port cannot be opened.
    devices.SetVehicleReaderEnabled(true);
    view = inputs.VehicleReader();
    EXPECT_TRUE(view.enabled);
    EXPECT_TRUE(view.portFailed) << "VEH Reader: No Bluetooth";
    EXPECT_NE(view.linkState, 5);
    devices.SetVehicleReaderEnabled(false);

    EXPECT_FALSE(ui::RfReaderInputs(devices.RFReader()).VehicleReader().enabled) << "no link given: quiet";
}

}  // namespace
