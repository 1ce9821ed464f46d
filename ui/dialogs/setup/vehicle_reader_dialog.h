#pragma once

#include "program/device.h"

namespace ui::setup {

// "Enable Vehicle Mounted AEI Reader": the switch "Enable Vehicle AEI Reader". An OK past the setup lock stores
// it and, when it changed, starts the link to the vehicle-mounted reader at once or closes its port.
// User-interface thread only.
void VehicleReaderDialog(program::Device& device);

}  // namespace ui::setup
