#pragma once

#include <vector>

#include "core/records/rail_vehicle_record.h"
#include "core/records/track_records.h"

namespace core {
class RailVehicles;
class Settings;
class TrackTables;
}  // namespace core

namespace ui {

// The changes the track dialogs make by hand to a track's list of vehicles. Each one stores at once every
// vehicle record whose links it changed and the track's status (the caller holds a save batch around a
// whole command, so each data file is written once). A vehicle index that is not in use is left out.
// User-interface thread only.
class TrackListEdits {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        const core::Settings& settings;
        core::TrackTables& tracks;
        core::RailVehicles& vehicles;
    };
    explicit TrackListEdits(const Parts& parts) : parts_(parts) {}

    // Puts a vehicle that is on no track onto the track before `before`, a vehicle of the track (the track's
    // first when `before` is its first); on an empty track (`before` -1) it becomes the only vehicle. It takes
    // the track's name and orientation and the current yard.
    void InsertBefore(int track, int vehicle, int before);
    // The vehicle changes places with the one before it. False (nothing changed) when it is the first.
    bool Advance(int track, int vehicle);
    // Every vehicle's previous and next links are exchanged, and the track's first and last.
    void Reverse(int track);
    // Deletes each vehicle with its comments.
    void DeleteVehicles(const std::vector<int>& vehicles);

    enum class Placement { Top, Bottom, Replace };
    // The vehicles leave their tracks and join the destination in their order: in front of its first vehicle
    // (Top), after its last (Bottom), or in place of its own vehicles (Replace), which are taken off it and,
    // with ownToPhantom, appended to the Phantom track.
    void MoveVehicles(int destination, const std::vector<int>& vehicles, Placement placement, bool ownToPhantom);

  private:
    bool InUse(int vehicle) const;
    // The vehicle takes the track's name, orientation and the current yard.
    void JoinTrack(core::RailVehicleRecord& record, const core::TrackRecord& track) const;

    Parts parts_;
};

}  // namespace ui
