#include "ui/dialogs/track_list_edits.h"

#include "core/records/record_layout.h"
#include "core/settings/settings.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "ui/dialogs/dialog_support.h"

namespace ui {

bool TrackListEdits::InUse(int vehicle) const {
    return vehicle >= 0 && vehicle < core::kRailVehicleCount && parts_.vehicles.GetRailCarData(vehicle).inUse == 1;
}

void TrackListEdits::JoinTrack(core::RailVehicleRecord& record, const core::TrackRecord& track) const {
    core::SetText(record.track, std::string(core::TextOf(track.name)).c_str());
    record.orientation = track.orientation;
    // With yards, a vehicle's yard tells the store which yard's list holds it: the tracks shown are the
    // current yard's.
    const core::SetupRecord setup = parts_.settings.GetSetupRecord();
    core::SetText(record.yard, std::string(core::TextOf(setup.CurrentYard)).c_str());
}

void TrackListEdits::InsertBefore(int track, int vehicle, int before) {
    if (!InUse(vehicle)) return;
    core::RailVehicles& vehicles = parts_.vehicles;
    core::TrackTables& tracks = parts_.tracks;
    core::TrackStatusRecord status = tracks.GetTrackStatus(track);
    core::RailVehicleRecord added = vehicles.GetRailCarData(vehicle);
    JoinTrack(added, tracks.GetTrackData(track));
    if (!InUse(before)) {
        // An empty track: the vehicle is all of it.
        added.prevOnTrack = -1;
        added.nextOnTrack = -1;
        vehicles.UpdateRailCarData(vehicle, added);
        status.firstVehicle = vehicle;
        status.lastVehicle = vehicle;
        tracks.UpdateTrackStatus(track, status, core::Saving::Now);
        return;
    }
    core::RailVehicleRecord next = vehicles.GetRailCarData(before);
    const int previous = next.prevOnTrack;
    added.prevOnTrack = previous;
    added.nextOnTrack = before;
    next.prevOnTrack = vehicle;
    vehicles.UpdateRailCarData(vehicle, added);
    vehicles.UpdateRailCarData(before, next);
    if (InUse(previous)) {
        core::RailVehicleRecord prior = vehicles.GetRailCarData(previous);
        prior.nextOnTrack = vehicle;
        vehicles.UpdateRailCarData(previous, prior);
    } else {
        status.firstVehicle = vehicle;
    }
    tracks.UpdateTrackStatus(track, status, core::Saving::Now);
}

bool TrackListEdits::Advance(int track, int vehicle) {
    if (!InUse(vehicle)) return false;
    core::RailVehicles& vehicles = parts_.vehicles;
    core::TrackTables& tracks = parts_.tracks;
    core::RailVehicleRecord moved = vehicles.GetRailCarData(vehicle);
    const int previous = moved.prevOnTrack;
    if (!InUse(previous) || previous == vehicle) return false;
    core::RailVehicleRecord passed = vehicles.GetRailCarData(previous);
    const int before = passed.prevOnTrack;  // the vehicle's new previous one
    const int after = moved.nextOnTrack;    // the passed vehicle's new next one
    core::TrackStatusRecord status = tracks.GetTrackStatus(track);

    moved.prevOnTrack = before;
    moved.nextOnTrack = previous;
    passed.prevOnTrack = vehicle;
    passed.nextOnTrack = after;
    vehicles.UpdateRailCarData(vehicle, moved);
    vehicles.UpdateRailCarData(previous, passed);
    if (InUse(before)) {
        core::RailVehicleRecord record = vehicles.GetRailCarData(before);
        record.nextOnTrack = vehicle;
        vehicles.UpdateRailCarData(before, record);
    } else {
        status.firstVehicle = vehicle;
    }
    if (InUse(after)) {
        core::RailVehicleRecord record = vehicles.GetRailCarData(after);
        record.prevOnTrack = previous;
        vehicles.UpdateRailCarData(after, record);
    } else {
        status.lastVehicle = previous;
    }
    tracks.UpdateTrackStatus(track, status, core::Saving::Now);
    return true;
}

void TrackListEdits::Reverse(int track) {
    core::RailVehicles& vehicles = parts_.vehicles;
    core::TrackTables& tracks = parts_.tracks;
    // The whole list, not only the part a dialog shows: a list reversed in part would be broken.
    for (const int vehicle : TrackVehicles(parts_.tracks, parts_.vehicles, track, core::kRailVehicleCount)) {
        core::RailVehicleRecord record = vehicles.GetRailCarData(vehicle);
        std::swap(record.prevOnTrack, record.nextOnTrack);
        vehicles.UpdateRailCarData(vehicle, record);
    }
    core::TrackStatusRecord status = tracks.GetTrackStatus(track);
    std::swap(status.firstVehicle, status.lastVehicle);
    tracks.UpdateTrackStatus(track, status, core::Saving::Now);
}

void TrackListEdits::DeleteVehicles(const std::vector<int>& vehicles) {
    for (const int vehicle : vehicles) {
        if (!InUse(vehicle)) continue;
        // A refused delete (a damaged track list) is reported by the store and the vehicle stays; the others
        // go all the same.
        (void)parts_.vehicles.DeleteRailCarData(vehicle, true);
    }
}

void TrackListEdits::MoveVehicles(int destination, const std::vector<int>& moving, Placement placement,
                                  bool ownToPhantom) {
    core::RailVehicles& vehicles = parts_.vehicles;
    core::TrackTables& tracks = parts_.tracks;

    if (placement == Placement::Replace) {
        for (const int vehicle : TrackVehicles(parts_.tracks, parts_.vehicles, destination, core::kRailVehicleCount)) {
            vehicles.DeleteRailCarFromTrack(vehicle);
            if (ownToPhantom) vehicles.MoveToPhantomTrack(vehicle);
        }
    }
    std::vector<int> list;
    for (const int vehicle : moving) {
        if (!InUse(vehicle)) continue;
        vehicles.DeleteRailCarFromTrack(vehicle);
        list.push_back(vehicle);
    }
    if (list.empty()) return;

    // The destination as it is now that the moved vehicles are off every track.
    const core::TrackRecord track = tracks.GetTrackData(destination);
    core::TrackStatusRecord status = tracks.GetTrackStatus(destination);
    const int first = InUse(status.firstVehicle) ? status.firstVehicle : -1;
    const int last = InUse(status.lastVehicle) ? status.lastVehicle : -1;
    const bool top = placement == Placement::Top;
    const int before = top ? -1 : last;  // what the moved vehicles follow
    const int after = top ? first : -1;  // what follows them

    for (std::size_t i = 0; i < list.size(); ++i) {
        core::RailVehicleRecord record = vehicles.GetRailCarData(list[i]);
        JoinTrack(record, track);
        record.prevOnTrack = i == 0 ? before : list[i - 1];
        record.nextOnTrack = i + 1 == list.size() ? after : list[i + 1];
        vehicles.UpdateRailCarData(list[i], record);
    }
    if (before != -1) {
        core::RailVehicleRecord record = vehicles.GetRailCarData(before);
        record.nextOnTrack = list.front();
        vehicles.UpdateRailCarData(before, record);
    }
    if (after != -1) {
        core::RailVehicleRecord record = vehicles.GetRailCarData(after);
        record.prevOnTrack = list.back();
        vehicles.UpdateRailCarData(after, record);
    }
    if (top || first == -1) status.firstVehicle = list.front();
    if (!top || last == -1) status.lastVehicle = list.back();
    tracks.UpdateTrackStatus(destination, status, core::Saving::Now);
}

}  // namespace ui
