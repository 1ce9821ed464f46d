#include "ui/window/device_screen_sources.h"

#include "core/store/store.h"
#include "inventory/inventory.h"
#include "platform/clock.h"
#include "tags/tag_format.h"

namespace ui {

ScreenSources DeviceScreenSources(program::Device& device) {
    core::Store& store = device.Store();
    ScreenSources s(store.GetSettings().GetOptionsRecord(), store.GetSettings(), store.GetTracks(), store.GetVehicles(),
                    device.Formats(), device.Diagnostics(), store.GetSerialRecords(),
                    device.Inventory().PromptSettings());
    s.activeTracks = device.Inventory().GetActiveTracks();
    s.pendingSpot = device.Inventory().GetPendingSpot();
    s.currentScreen = device.Shell().CurrentScreen();
    s.now = platform::LocalStamp32(device.Clock());
    s.vehicleReader.enabled = store.GetSettings().GetSetupRecord().VehicleReaderEnabled == 1;
    return s;
}

}  // namespace ui
