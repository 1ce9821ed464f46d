#include "sites/serial_collection.h"

#include <cstring>
#include <string>

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/records/track_records.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/serial_numbers.h"
#include "core/tables/track_tables.h"
#include "inventory/active_tracks.h"
#include "inventory/inventory.h"
#include "inventory/transmission_port.h"
#include "platform/clock.h"
#include "platform/shell.h"

namespace sites {

namespace {

constexpr int kCollectionSlot = 0;

}  // namespace

void SerialCollection::StartCollecting() {
    core::FunctionTrace trace(parts_.diagnostics, "StartSerialCollecting");
    // The pop-up menu offers the start only while no track inventory is open; any other caller must not
    // take slot 1 from an open inventory (it would end without its end or its transmission).
    const inventory::ActiveTracks open = parts_.inventory.GetActiveTracks();
    const bool collecting = inventory::SlotName(open, kCollectionSlot) == kSerialTrackName;
    if ((inventory::SlotActive(open, kCollectionSlot) && !collecting) ||
        inventory::SlotActive(open, 1 - kCollectionSlot)) {
        return;
    }
    core::TrackTables& tracks = parts_.tracks;
    const std::string name(kSerialTrackName);
    int index = tracks.FindTrackIndex(name);
    if (index == -1) {
        core::TrackRecord track;
        std::memset(&track, 0, sizeof track);
        core::SetText(track.name, name.c_str());
        track.sendT94 = 1;  // the reports of any new track
        core::TrackStatusRecord status;
        std::memset(&status, 0, sizeof status);
        status.firstVehicle = -1;
        status.lastVehicle = -1;
        index = tracks.AddTrackData(track, status);
        if (index == -1) {
            parts_.diagnostics.DataTrap("Could not find serial number track - StartSerialCollecting", -1, 0);
            return;
        }
    }
    const core::TrackRecord track = tracks.GetTrackData(index);
    tracks.UpdateTrackData(index, track, core::Saving::Now);

    inventory::ActiveTracks active = parts_.inventory.GetActiveTracks();
    core::SetText(active.trackName[kCollectionSlot], name.c_str());
    active.orientation[kCollectionSlot] = track.orientation;
    active.useSpots[kCollectionSlot] = 0;
    active.heading[kCollectionSlot] = inventory::kNoHeading;
    active.nextSpot[kCollectionSlot] = inventory::kNoSpot;
    active.startNumber[kCollectionSlot] = inventory::kStartedFromMenu;
    active.lastTrackUsed = kCollectionSlot;
    parts_.inventory.SetActiveTracks(active);
    parts_.shell.Repaint();
}

void SerialCollection::EndCollecting() {
    core::FunctionTrace trace(parts_.diagnostics, "EndSerialCollecting");
    inventory::ActiveTracks active = parts_.inventory.GetActiveTracks();
    if (inventory::SlotName(active, kCollectionSlot) != kSerialTrackName) return;  // no collection running
    const int other = 1 - kCollectionSlot;
    std::memset(active.trackName[kCollectionSlot], 0, sizeof active.trackName[kCollectionSlot]);
    active.lastTrackUsed = inventory::SlotActive(active, other) ? other : inventory::kNoSlot;
    parts_.inventory.SetActiveTracks(active);

    const int index = parts_.tracks.FindTrackIndex(kSerialTrackName);
    if (index != -1) {
        const core::TrackRecord track = parts_.tracks.GetTrackData(index);
        const core::TrackStatusRecord status = parts_.tracks.GetTrackStatus(index);
        if (status.firstVehicle != -1 || track.sendEmptyTrack == 1) {
            if (track.autoSend == 1) {
                parts_.transmission.SendTrackInventory(index, inventory::SendOwner::Window,
                                                       inventory::AfterSending::MayDeleteVehicles);
            } else if (parts_.shell.MessageBox(kEndCollectionQuestion, kEndCollectionCaption,
                                               platform::BoxButtons::YesNo,
                                               platform::BoxIcon::Question) == platform::BoxResult::Yes) {
                // Whether the dialog sent is for the menu's caller; the collection has ended either way.
                (void)parts_.inventory.SendTrackInventoryDialog(index);
            }
        }
    }
    parts_.shell.Repaint();
}

int SerialCollection::CurrentVehicle() const {
    const int vehicle = editDialogVehicle_;
    if (vehicle >= 0 && vehicle < core::kRailVehicleCount) return vehicle;
    const core::RailVehicleRecord shown = parts_.vehicles.Displayed().GetDisplayedVehicle();
    if (shown.inUse != 1 || shown.ownIndex < 0 || shown.ownIndex >= core::kRailVehicleCount) return -1;
    return shown.ownIndex;
}

void SerialCollection::AddScannedSerialNumber(std::string_view label) {
    core::FunctionTrace trace(parts_.diagnostics, "AddScannedSerialNumber");
    const int vehicle = CurrentVehicle();
    if (vehicle == -1 || label.empty()) return;
    core::SerialNumberTable& serials = parts_.serials;
    const std::string_view text = label.substr(0, core::kSerialNumberSize - 1);
    if (serials.FindDuplicateSerialNumberData(vehicle, text) != -1) return;
    const int slot = serials.FindEmptySerialNumberData(vehicle);
    if (slot == -1) {
        parts_.shell.MessageBox(kSerialScanFullText, kSerialScanCaption, platform::BoxButtons::Ok,
                                platform::BoxIcon::Warning);
        return;
    }
    core::SerialNumberRecord record = serials.GetSerialNumberData(vehicle);
    core::SerialNumberTable::SetSlot(record, slot, text, core::kSerialSlotScanned,
                                     platform::LocalStamp32(parts_.clock));
    serials.UpdateSerialNumberData(vehicle, record);
    ++scanCount_;
}

}  // namespace sites
