#pragma once

#include <vector>

#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/rail_vehicle_data_dialog.h"
#include "ui/dialogs/track_list_edits.h"
#include "ui/dialogs/vehicle_entry_dialog.h"

namespace core {
class RailVehicles;
class Settings;
class StoreFiles;
class TrackTables;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform

namespace ui {

// The commands that "Track View" and "Move Rail Vehicles From" share, once their own selection checks have
// passed. Questions are asked before anything changes; each change is stored at once. User-interface thread
// only.
class TrackCommands {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Settings& settings;
        core::TrackTables& tracks;
        core::RailVehicles& vehicles;
        core::StoreFiles& storeFiles;
        platform::Shell& shell;
    };
    TrackCommands(const Parts& parts, DialogState& state, VehicleEntryDialog& entry, RailVehicleDataDialog& vehicleData)
        : parts_(parts),
          state_(state),
          entry_(entry),
          vehicleData_(vehicleData),
          edits_({parts.settings, parts.tracks, parts.vehicles}) {}

    // "Add": the entry dialog in its "Add Railcar" use; the vehicle it stores goes onto the track before
    // `before` (-1 on an empty track).
    void AddRailcar(int track, int before);
    // Asks the question ("Track View Delete"); on Yes deletes the vehicles with their comments.
    void DeleteVehicles(const std::vector<int>& vehicles, const char* question);
    // "Delete All": the question, then every vehicle of the track.
    void DeleteAll(int track);
    // "Advance": the first vehicle is refused ("Cannot advance the first vehicle."). True when it moved.
    bool Advance(int track, int vehicle);
    // "View": "Rail Vehicle Data" for the vehicle.
    void View(int vehicle);
    // "Reverse List".
    void Reverse(int track);

    // Whether the vehicle is in use and on the track now (the store may change under an open dialog).
    bool OnTrack(int vehicle, int track) const;
    TrackListEdits& Edits() { return edits_; }

  private:
    Parts parts_;
    DialogState& state_;
    VehicleEntryDialog& entry_;
    RailVehicleDataDialog& vehicleData_;
    TrackListEdits edits_;
};

}  // namespace ui
