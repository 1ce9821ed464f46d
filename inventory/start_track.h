#pragma once

#include <string>
#include <vector>

#include "inventory/inventory_context.h"
#include "platform/shell.h"

namespace inventory {

inline constexpr char kStartTrackDialogName[] = "Start Track Inventory";

// Labels of the dialog's controls and its buttons. The plain dialog has the two "Use track spots" boxes;
// the one shown when yards are in use has the yard list instead.
namespace start_dialog {
inline constexpr char kTrack1[] = "Track 1";
inline constexpr char kTrack1Orientation[] = "Track 1 Orientation";
inline constexpr char kTrack1UseSpots[] = "Track 1 Use track spots";
inline constexpr char kTrack2[] = "Track 2";
inline constexpr char kTrack2Orientation[] = "Track 2 Orientation";
inline constexpr char kTrack2UseSpots[] = "Track 2 Use track spots";
inline constexpr char kYard[] = "Yard";
inline constexpr char kOkButton[] = "OK";
inline constexpr char kCancelButton[] = "Cancel";
}  // namespace start_dialog

// "Start Track Inventory" from the menu: the dialog is shown through the shell and its OK logic starts the
// track inventories it names, then asks what happens to the vehicles already on a newly started track
// (append, move them to the Phantom track, or delete them). A refused entry leaves the dialog open (shown
// again with the values entered). A slot that is already running is shown as it is, disabled, and left
// unchanged. Choosing a track in a list shows its use of spots; choosing a yard (the dialog with yards) makes
// it current at once and refills the track lists. User-interface thread only.
class StartTrackDialog {
  public:
    explicit StartTrackDialog(InventoryContext& context);

    void StartTrack();

  private:
    struct Entry {
        std::string name;              // cut at the last " - "; empty for no track
        std::uint8_t orientation = 0;  // 0: no choice
        std::uint8_t useSpots = 0;
    };

    bool YardsInUse() const;
    std::vector<std::string> TrackChoices() const;
    platform::DialogRequest BuildRequest(const ActiveTracks& active) const;
    // The refusal text for the entries, or empty when they are accepted.
    static std::string Check(const Entry& track1, const Entry& track2);
    // The track of the entry, created when it does not exist; -1 when it cannot be created.
    int StoreTrack(const Entry& entry);
    // Makes the yard current unless a track inventory is running (refused with a message: false).
    bool ChooseYard(const std::string& yard, const ActiveTracks& active);
    // The question about the vehicles already on a newly started track.
    void AskAboutVehicles(int track, const std::string& name);

    InventoryContext& context_;
};

}  // namespace inventory
