#pragma once

#include "program/device.h"
#include "ui/screens/screen_sources.h"

namespace ui {

// The sources of one paint of the main screen from the program: the store, the format table, the track
// inventories' state and the screen chosen by the shell. The device readings that only a front end with
// the devices knows (read state, vehicle reader link, last barcode, GPS) start empty; the caller fills them.
// User-interface thread only.
ScreenSources DeviceScreenSources(program::Device& device);

}  // namespace ui
