/*
 * Tells which of the two track slots are in use and gives the track state its start values.
 * SlotActive is the one test of a slot in use, and SlotOfTrack and TwoTrackMode build on it.
 * TrackInventoryState takes its values from StartActiveTracks on construction and again on each
 * ApplyStartValues call, which also drops a pending spot.
 */
#include "inventory/active_tracks.h"

#include <cstring>

#include "core/records/record_layout.h"

namespace inventory {

bool SlotActive(const ActiveTracks& tracks, int slot) {
    if (slot < 0 || slot >= kSlotCount) return false;
    const std::string_view name = core::TextOf(tracks.trackName[slot]);
    if (name.empty()) return false;
    // Slot 0 named "none" is active; slot 1 with that name is free.
    return slot == 0 || name != kNoTrackName;
}

std::string_view SlotName(const ActiveTracks& tracks, int slot) {
    if (slot < 0 || slot >= kSlotCount) return {};
    return core::TextOf(tracks.trackName[slot]);
}

int SlotOfTrack(const ActiveTracks& tracks, std::string_view name) {
    int found = kNoSlot;
    // The loop runs on after a match: with the same name in both slots, found goes from 0 to 1.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (SlotActive(tracks, slot) && SlotName(tracks, slot) == name) found = slot;
    }
    return found;
}

bool TwoTrackMode(const ActiveTracks& tracks) { return SlotActive(tracks, 0) && SlotActive(tracks, 1); }

std::uint8_t DefaultOrientationCode(const core::Settings& settings) {
    const core::SetupRecord setup = settings.GetSetupRecord();
    const std::string_view text = core::TextOf(setup.DefaultOrientation);
    if (text.empty()) return core::kWestEast;
    return core::OrientationFromText(text);
}

ActiveTracks StartActiveTracks(const core::Settings& settings) {
    ActiveTracks tracks;
    std::memset(&tracks, 0, sizeof tracks);
    const std::uint8_t orientation = DefaultOrientationCode(settings);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        tracks.orientation[slot] = orientation;
        tracks.heading[slot] = kNoHeading;
        tracks.nextSpot[slot] = kNoSpot;
        tracks.startNumber[slot] = kStartedFromMenu;
        tracks.useSpots[slot] = 0;
    }
    tracks.lastTrackUsed = kNoSlot;
    return tracks;
}

TrackInventoryState::TrackInventoryState(const core::Settings& settings) : settings_(settings) { ApplyStartValues(); }

void TrackInventoryState::ApplyStartValues() {
    active_ = StartActiveTracks(settings_);
    // Zeroing alone would leave spotIndex at 0, which does not mean "no spot".
    std::memset(&pending_, 0, sizeof pending_);
    pending_.spotIndex = kNoSpot;
}

}  // namespace inventory
