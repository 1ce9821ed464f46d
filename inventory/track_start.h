#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inventory/inventory_context.h"
#include "platform/status.h"

namespace inventory {

// What the clerk entered for one slot of "Start Track Inventory".
struct TrackStartEntry {
    std::string name;              // empty or kNoTrackName for no track
    std::uint8_t orientation = 0;  // 0: no choice
    std::uint8_t useSpots = 0;
};
using TrackStartEntries = std::array<TrackStartEntry, kSlotCount>;

// How a slot is offered when the dialog opens: a running slot as it is (it cannot be changed there), a free
// one with no track and the default orientation.
struct TrackStartSlot {
    std::string name;
    std::uint8_t orientation = 0;
    bool useSpots = false;
    bool running = false;
};

// "Start Track Inventory" from the menu: what the dialog offers, and its OK, which starts the track
// inventories it names (a new name creates the track), then asks what happens to the vehicles already on a
// newly started track (append, move them to the Phantom track, or delete them). A slot that is already running
// is left unchanged. When yards are in use, a yard chosen becomes current at once. User-interface thread only.
class TrackStart {
  public:
    explicit TrackStart(InventoryContext& context);

    // Opens the dialog.
    void OpenDialog();

    bool YardsInUse() const;
    // "none" first, then the in-use tracks sorted (and the Phantom track when yards are not in use).
    std::vector<std::string> TrackChoices() const;
    std::vector<std::string> YardChoices() const;
    std::string CurrentYard() const;
    // The track inventories running when the dialog opened; OK leaves these slots as they are.
    ActiveTracks Running() const;
    TrackStartSlot Slot(const ActiveTracks& running, int slot) const;
    // Whether the named track uses spots; nothing for a name that is no track.
    std::optional<bool> UsesSpots(const std::string& name) const;

    // Makes the yard current; refused while a track inventory is running. An empty yard or the current one
    // changes nothing.
    platform::Status ChooseYard(const std::string& yard, const ActiveTracks& running);
    // The entries of a running slot become its track; refused when track 1 names no track or both name the
    // same one.
    static platform::Status Check(const ActiveTracks& running, TrackStartEntries& entries);
    // Starts the checked entries' track inventories.
    void Start(const ActiveTracks& running, const TrackStartEntries& entries);
    void ClosedAfterRefusals();

  private:
    // The track of the entry, created when it does not exist; -1 when it cannot be created.
    int StoreTrack(const TrackStartEntry& entry);
    // The question about the vehicles already on a newly started track.
    void AskAboutVehicles(int track, const std::string& name);

    InventoryContext& context_;
};

}  // namespace inventory
