#include "ui/dialogs/setup/vehicle_reader_dialog.h"

#include "devices/device_set.h"
#include "ui/dialogs/setup/setup_form.h"

namespace ui::setup {

void VehicleReaderDialog(const SetupParts& parts, devices::DeviceSet& devices) {
    constexpr char kEnable[] = "Enable Vehicle AEI Reader";
    core::Settings& settings = parts.settings;
    const bool wasEnabled = settings.GetSetupRecord().VehicleReaderEnabled == 1;
    platform::DialogRequest request;
    request.name = "Enable Vehicle Mounted AEI Reader";
    request.controls = {CheckBox(kEnable, wasEnabled)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, settings, request);
    const platform::DialogResult result = form.Run(nullptr);
    if (result.button != kOk) return;
    const bool enabled = Checked(result, kEnable);
    core::SetupRecord setup = settings.GetSetupRecord();
    setup.VehicleReaderEnabled = enabled ? 1 : 0;
    settings.UpdateSetupRecord(setup);
    if (enabled != wasEnabled) devices.SetVehicleReaderEnabled(enabled);
}

}  // namespace ui::setup
