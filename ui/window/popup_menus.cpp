#include "ui/window/popup_menus.h"

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/active_tracks.h"
#include "program/menu_commands.h"
#include "tags/tag_bits.h"
#include "ui/screens/status_screens.h"
#include "ui/window/tap_handling.h"

namespace ui {

namespace menu = program::menu;

namespace commands = program::menu;

namespace {

// Collects items in order. A default PopupItem serves as the separator, and Take ends the building
// by moving the list out.
class MenuBuilder {
  public:
    void Item(int id, std::string text) { items_.push_back(PopupItem{id, std::move(text)}); }
    // Two separators never follow each other, and a menu never starts with one.
    void Separator() {
        if (!items_.empty() && !items_.back().IsSeparator()) items_.push_back(PopupItem{});
    }
    std::vector<PopupItem> Take() {
        // One removal is enough, since Separator does not add a second in a row. It also clears
        // the separator a helper left behind when no further group followed.
        if (!items_.empty() && items_.back().IsSeparator()) items_.pop_back();
        return std::move(items_);
    }

  private:
    std::vector<PopupItem> items_;
};

std::string EndTrackText(std::string_view name) { return "End Track " + std::string(name) + "'s Inventory"; }

// Items 2 to 7 of the vehicle screens' menu: the track inventory commands. Without the serial conditions for
// the active tracks screen.
void TrackItems(const inventory::ActiveTracks& active, bool serialConditions, MenuBuilder& menu) {
    // Both views point into the active tracks' own text, so they are valid only as long as that
    // object.
    const std::string_view t1 = core::TextOf(active.trackName[0]);
    const std::string_view t2 = core::TextOf(active.trackName[1]);
    // Serial collecting is recognised by a special name in the first slot, and only when the
    // caller asks for the serial conditions.
    const bool serial = serialConditions && t1 == kSerialCollectionTrack;
    // A slot can hold the no-track name. It then counts as occupied for the other tests here but
    // gets no End entry.
    auto named = [](std::string_view t) { return !t.empty() && t != inventory::kNoTrackName; };
    // Another inventory can start while a slot is free, but not during serial collecting. With one
    // track named and the other slot empty, the menu offers both Start and the End entry of the
    // named track.
    if ((t1.empty() || t2.empty()) && !serial) {
        menu.Item(commands::kStartTrackInventory, "Start Track Inventory");
        // Serial collecting is offered only when both slots are free.
        if (serialConditions && t1.empty() && t2.empty())
            menu.Item(commands::kStartCollectingSerials, "Start Collecting Serial #s");
    }
    if (!t1.empty() || !t2.empty()) menu.Separator();
    if (named(t1) && !serial) menu.Item(commands::kEndTrack1Inventory, EndTrackText(t1));
    if (named(t2) && !serial) menu.Item(commands::kEndTrack2Inventory, EndTrackText(t2));
    if (serial) menu.Item(commands::kEndSerialCollecting, "End Serial Number Collecting");
    if (named(t1) || named(t2)) menu.Separator();
    // Manual entry needs at least one occupied slot, and it stays available while serial numbers
    // are collected.
    if (!t1.empty() || !t2.empty()) {
        menu.Item(commands::kManuallyEnterTagInfo, "Manually Enter Tag Info");
        menu.Separator();
    }
}

void VehicleItems(const ScreenSources& s, MenuBuilder& menu) {
    const core::RailVehicleRecord shown = s.vehicles.Displayed().GetDisplayedVehicle();
    // A transponder read is shown without a table record of its own.
    core::RailVehicleRecord stored = shown;
    stored.prevAdded = -1;
    stored.nextAdded = -1;
    if (shown.ownIndex >= 0 && shown.ownIndex < core::kRailVehicleCount)
        stored = s.vehicles.GetRailCarData(shown.ownIndex);
    const bool previous = stored.prevAdded != -1;
    const bool next = stored.nextAdded != -1;
    if (previous) menu.Item(commands::kDisplayPreviousTag, "Display Previous Tag");
    if (next) menu.Item(commands::kDisplayNextTag, "Display Next Tag");
    if (previous || next) menu.Separator();
    if (stored.flags[core::kFlagFromTagRead] != 0) {
        const std::string_view trackName = core::TextOf(stored.track);
        const int track = trackName.empty() ? -1 : s.tracks.FindTrackIndex(trackName);
        if (track >= 0 && s.tracks.GetTrackData(track).useSpots != 0) {
            menu.Item(commands::kAssignToSpot, "Assign to Spot");
            menu.Separator();
        }
        menu.Item(commands::kComments, "Comments");
        menu.Item(commands::kSerialNumbers, "Serial Numbers");
        menu.Item(commands::kSystemMaintFields, "System / Maint Fields");
        menu.Item(commands::kUserFields, "User Fields");
        menu.Separator();
    }
    menu.Item(commands::kDeleteTagData, "Delete Tag Data");
    const bool bluetooth = s.settings.GetBluetoothTagSetup().enabled == 1;
    const bool network = s.settings.GetNetworkTagSetup().enabled == 1;
    if (bluetooth || network) {
        menu.Separator();
        if (bluetooth)
            menu.Item(commands::kSendTagViaBluetooth, "Send Tag via Bluet0 oth");  // the device's own spelling
        if (network) menu.Item(commands::kSendTagViaNetwork, "Send Tag via Network");
    }
}

}  // namespace

std::vector<PopupItem> PopupMenuItems(const ScreenSources& s) {
    MenuBuilder menu;
    const bool gps = s.options.BluetoothGps == 1;
    switch (s.currentScreen) {
        case kSerialScreen:
            break;
        case kActiveTracksScreen:
            TrackItems(s.activeTracks, false, menu);
            menu.Item(commands::kDisplayLastVehicleTag, "Display Last Vehicle Tag");
            menu.Item(commands::kDisplayLastSpotTag, "Display Last Spot Tag");
            menu.Item(commands::kDisplayLastBarcode, "Display Last Barcode");
            if (gps) menu.Item(commands::kDisplayGpsCoordinates, "Display GPS Coordinates");
            break;
        case kSpotScreen:
            menu.Item(commands::kDisplayLastVehicleTag, "Display Last Vehicle Tag");
            menu.Item(commands::kDisplayCurrentActiveTrack, "Display Current Active Track");
            menu.Item(commands::kDisplayLastBarcode, "Display Last Barcode");
            if (gps) menu.Item(commands::kDisplayGpsCoordinates, "Display GPS Coordinates");
            break;
        case kBarcodeScreen:
            menu.Item(commands::kDisplayLastVehicleTag, "Display Last Vehicle Tag");
            menu.Item(commands::kDisplayCurrentActiveTrack, "Display Current Active Track");
            menu.Item(commands::kDisplayLastSpotTag, "Display Last Spot Tag");
            if (gps) menu.Item(commands::kDisplayGpsCoordinates, "Display GPS Coordinates");
            break;
        case kGpsScreen:
            menu.Item(commands::kDisplayLastVehicleTag, "Display Last Vehicle Tag");
            menu.Item(commands::kDisplayCurrentActiveTrack, "Display Current Active Track");
            menu.Item(commands::kDisplayLastSpotTag, "Display Last Spot Tag");
            menu.Item(commands::kDisplayLastBarcode, "Display Last Barcode");
            break;
        default: {  // About, the vehicle screens and the dynamic locomotive data
            const bool vehicle = HasDisplayedVehicle(s);
            const core::RailVehicleRecord shown = s.vehicles.Displayed().GetDisplayedVehicle();
            if (vehicle && tags::IsTwoFrameFormatCode(shown.tag.formatCode)) {
                if (s.currentScreen == kTagScreen || s.currentScreen == kTagFieldsScreen) {
                    menu.Item(commands::kDisplayAllDynamicTagData, "Display All Dynamic Tag Data");
                } else {
                    menu.Item(commands::kDisplayLastVehicleTag, "Display Last Vehicle Tag");
                }
            }
            TrackItems(s.activeTracks, true, menu);
            if (vehicle) VehicleItems(s, menu);
            break;
        }
    }
    return menu.Take();
}

}  // namespace ui
