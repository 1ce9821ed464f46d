#pragma once

#include "ui/dialogs/setup/setup_form.h"

namespace devices {
class DeviceSet;
}  // namespace devices

namespace ui::setup {

// "Enable Vehicle Mounted AEI Reader": the switch "Enable Vehicle AEI Reader". An OK past the setup lock stores
// it and, when it changed, starts the link to the vehicle-mounted reader at once or closes its port.
// User-interface thread only.
void VehicleReaderDialog(const SetupParts& parts, devices::DeviceSet& devices);

}  // namespace ui::setup
