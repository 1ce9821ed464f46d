#pragma once

#include "ui/dialogs/setup/track_options.h"

namespace core {
class RailVehicles;
}  // namespace core
namespace inventory {
class Inventory;
}  // namespace inventory

// The track setup of the working track table (the current yard's tracks when yards are in use). User-interface
// thread only.
namespace ui::setup {

// What the track and yard setup use: the track tables, the vehicles that name their track and yard, and the
// running track inventories (a running track is not deleted, and follows a rename).
struct TrackSetupParts {
    core::Settings& settings;
    core::TrackTables& tracks;
    core::RailVehicles& vehicles;
    core::StoreFiles& storeFiles;
    inventory::Inventory& inventory;
    platform::Shell& shell;

    TrackParts OfTrack() const { return {settings, tracks, storeFiles, shell}; }
};

// "Track Setup": the tracks in use sorted by name, with "Add", "Delete", "Rename", "Type", "Spot Names",
// "T94 Setup", "Send Setup", "Comments" and "Finish". Each button but Add and Finish works on the selected
// track ("You must select a track."). Delete refuses the "Phantom" track, a track with rail vehicles on it
// and a track whose inventory is running, and otherwise returns the track to an unused one with the default
// setup, empty status and default spots. Rename refuses the "Phantom" track; the vehicles on the track and a
// running inventory of it follow the new name. Messages under the caption "Track Setup".
void TrackSetupDialog(const TrackSetupParts& parts);

}  // namespace ui::setup
