#pragma once

#include <cstdint>
#include <string_view>

#include "core/records/track_records.h"
#include "core/settings/settings.h"

namespace inventory {

// The two track slots. Slot 0 is the one the clerk knows as "Track 1".
inline constexpr int kSlotCount = 2;
inline constexpr int kNoSlot = -1;
// Slot 2 holding this name counts as free (the start dialog's list offers it for "no second track").
inline constexpr std::string_view kNoTrackName = "none";
inline constexpr std::int32_t kNoHeading = -1;
inline constexpr std::int32_t kNoSpot = -1;
inline constexpr std::int32_t kStartedFromMenu = -1;

// The running track inventories. Kept in memory only: after a restart no track inventory is running.
struct ActiveTracks {
    char trackName[kSlotCount][core::kTrackNameSize];  // empty = slot free
    std::uint8_t orientation[kSlotCount];              // OrientationCode given to the vehicles placed
    std::int32_t heading[kSlotCount];                  // compass degrees last seen, -1 = none
    std::int32_t nextSpot[kSlotCount];                 // spot index of the next vehicle, -1 = none
    std::int32_t lastTrackUsed;                        // slot of the last vehicle, -1 = none
    std::int32_t startNumber[kSlotCount];              // number of the starting track tag, -1 = menu
    std::uint8_t useSpots[kSlotCount];                 // 1 when the slot's vehicles are given spots
};

// The spot tag read last and not yet given to a vehicle.
struct PendingSpot {
    std::uint8_t pending;  // 1 from a spot tag until the next vehicle tag or the end of the track by tag
    char trackName[core::kTrackNameSize];
    char spotText[8];  // up to 5 characters
    std::int32_t spotIndex;
};

// True when the slot names a track: not empty and, for slot 2, not "none".
bool SlotActive(const ActiveTracks& tracks, int slot);
std::string_view SlotName(const ActiveTracks& tracks, int slot);
// The slot whose name is exactly the track's among the active ones (slot 2 when both), or -1.
int SlotOfTrack(const ActiveTracks& tracks, std::string_view name);
// Both slots active.
bool TwoTrackMode(const ActiveTracks& tracks);

// The start values: both slots free, both orientations the default orientation of the setup (3 when the
// setup names none), no next spots, no last slot, no headings, no start numbers, no spot use.
ActiveTracks StartActiveTracks(const core::Settings& settings);
// The orientation code the setup's DefaultOrientation text gives (3 "West - East" when it is empty).
std::uint8_t DefaultOrientationCode(const core::Settings& settings);

// Holds ActiveTracks and PendingSpot. Every change is made on a copy and written back whole.
// User-interface thread only.
class TrackInventoryState {
  public:
    explicit TrackInventoryState(const core::Settings& settings);

    ActiveTracks GetActiveTracks() const { return active_; }
    void SetActiveTracks(const ActiveTracks& tracks) { active_ = tracks; }
    PendingSpot GetPendingSpot() const { return pending_; }
    void SetPendingSpot(const PendingSpot& spot) { pending_ = spot; }

    // Back to the start values (the program calls it after the settings have been loaded, so that the
    // setup's default orientation is the one loaded).
    void ApplyStartValues();

  private:
    const core::Settings& settings_;
    ActiveTracks active_{};
    PendingSpot pending_{};
};

}  // namespace inventory
