#include "ui/window/device_screen_sources.h"

#include "core/store/store.h"
#include "inventory/inventory.h"
#include "platform/clock.h"
#include "sites/site_editions.h"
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
    if (device.Sites().Active()) {
        sites::SiteEntry& entry = device.Sites().Entry();
        const sites::EntryStateRecord state = entry.State();
        s.siteEntry.status = state.status;
        s.siteEntry.vehicle = entry.VehicleText();
        s.siteEntry.site = entry.SiteText();
        s.siteEntry.gallons = std::string(core::TextOf(state.gallons));
        s.siteEntry.lastTagText = entry.LastTagText();
    }
    return s;
}

}  // namespace ui
