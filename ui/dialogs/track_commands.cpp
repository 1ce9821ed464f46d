#include "ui/dialogs/track_commands.h"

#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "platform/shell.h"
#include "ui/dialogs/dialog_support.h"

namespace ui {

namespace {
constexpr char kDeleteCaption[] = "Track View Delete";
}  // namespace

bool TrackCommands::OnTrack(int vehicle, int track) const {
    if (vehicle < 0 || vehicle >= core::kRailVehicleCount || track < 0 || track >= core::kTrackCount) return false;
    const core::RailVehicleRecord record = parts_.vehicles.GetRailCarData(vehicle);
    const core::TrackRecord trackRecord = parts_.tracks.GetTrackData(track);
    return record.inUse == 1 && core::TextOf(record.track) == core::TextOf(trackRecord.name);
}

void TrackCommands::AddRailcar(int track, int before) {
    state_.selectedVehicle = -1;
    if (!entry_.AddRailcar() || state_.selectedVehicle == -1) return;
    const core::SaveBatch batch(parts_.storeFiles);
    // The insertion point may have left the track while the entry dialog was open: the vehicle then goes
    // before the track's first.
    if (!OnTrack(before, track)) before = parts_.tracks.GetTrackStatus(track).firstVehicle;
    edits_.InsertBefore(track, state_.selectedVehicle, before);
}

void TrackCommands::DeleteVehicles(const std::vector<int>& vehicles, const char* question) {
    if (!Confirm(parts_.shell, question, kDeleteCaption)) return;
    const core::SaveBatch batch(parts_.storeFiles);
    edits_.DeleteVehicles(vehicles);
}

void TrackCommands::DeleteAll(int track) {
    if (!Confirm(parts_.shell, "Are you sure you want to delete all the railcars from the track?", kDeleteCaption))
        return;
    const core::SaveBatch batch(parts_.storeFiles);
    edits_.DeleteVehicles(TrackVehicles(parts_.tracks, parts_.vehicles, track, core::kRailVehicleCount));
}

bool TrackCommands::Advance(int track, int vehicle) {
    if (parts_.tracks.GetTrackStatus(track).firstVehicle == vehicle) {
        Refuse(parts_.shell, "Cannot advance the first vehicle.", "Advance Rail vehicle");
        return false;
    }
    const core::SaveBatch batch(parts_.storeFiles);
    return edits_.Advance(track, vehicle);
}

void TrackCommands::View(int vehicle) {
    state_.selectedVehicle = vehicle;
    vehicleData_.Show();
}

void TrackCommands::Reverse(int track) {
    const core::SaveBatch batch(parts_.storeFiles);
    edits_.Reverse(track);
}

}  // namespace ui
