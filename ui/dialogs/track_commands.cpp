#include "ui/dialogs/track_commands.h"

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "ui/dialogs/dialog_support.h"

namespace ui {

namespace {
constexpr char kDeleteCaption[] = "Track View Delete";
}  // namespace

bool TrackCommands::OnTrack(int vehicle, int track) const {
    if (vehicle < 0 || vehicle >= core::kRailVehicleCount || track < 0 || track >= core::kTrackCount) return false;
    const core::RailVehicleRecord record = device_.Store().GetVehicles().GetRailCarData(vehicle);
    const core::TrackRecord trackRecord = device_.Store().GetTracks().GetTrackData(track);
    return record.inUse == 1 && core::TextOf(record.track) == core::TextOf(trackRecord.name);
}

void TrackCommands::AddRailcar(int track, int before) {
    state_.selectedVehicle = -1;
    if (!entry_.AddRailcar() || state_.selectedVehicle == -1) return;
    const core::SaveBatch batch(device_.Store().GetStoreFiles());
    // The insertion point may have left the track while the entry dialog was open: the vehicle then goes
    // before the track's first.
    if (!OnTrack(before, track)) before = device_.Store().GetTracks().GetTrackStatus(track).firstVehicle;
    edits_.InsertBefore(track, state_.selectedVehicle, before);
}

void TrackCommands::DeleteVehicles(const std::vector<int>& vehicles, const char* question) {
    if (!Confirm(device_.Shell(), question, kDeleteCaption)) return;
    const core::SaveBatch batch(device_.Store().GetStoreFiles());
    edits_.DeleteVehicles(vehicles);
}

void TrackCommands::DeleteAll(int track) {
    if (!Confirm(device_.Shell(), "Are you sure you want to delete all the railcars from the track?", kDeleteCaption))
        return;
    const core::SaveBatch batch(device_.Store().GetStoreFiles());
    edits_.DeleteVehicles(
        TrackVehicles(device_.Store().GetTracks(), device_.Store().GetVehicles(), track, core::kRailVehicleCount));
}

bool TrackCommands::Advance(int track, int vehicle) {
    if (device_.Store().GetTracks().GetTrackStatus(track).firstVehicle == vehicle) {
        Refuse(device_.Shell(), "Cannot advance the first vehicle.", "Advance Rail vehicle");
        return false;
    }
    const core::SaveBatch batch(device_.Store().GetStoreFiles());
    return edits_.Advance(track, vehicle);
}

void TrackCommands::View(int vehicle) {
    state_.selectedVehicle = vehicle;
    vehicleData_.Show();
}

void TrackCommands::Reverse(int track) {
    const core::SaveBatch batch(device_.Store().GetStoreFiles());
    edits_.Reverse(track);
}

}  // namespace ui
