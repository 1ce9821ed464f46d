#pragma once

#include "program/device.h"

// The track setup of the working track table (the current yard's tracks when yards are in use). User-interface
// thread only.
namespace ui::setup {

// "Track Setup": the tracks in use sorted by name, with "Add", "Delete", "Rename", "Type", "Spot Names",
// "T94 Setup", "Send Setup", "Comments" and "Finish". Each button but Add and Finish works on the selected
// track ("You must select a track."). Delete refuses the "Phantom" track, a track with rail vehicles on it
// and a track whose inventory is running, and otherwise returns the track to an unused one with the default
// setup, empty status and default spots. Rename refuses the "Phantom" track; the vehicles on the track and a
// running inventory of it follow the new name. Messages under the caption "Track Setup".
void TrackSetupDialog(program::Device& device);

}  // namespace ui::setup
