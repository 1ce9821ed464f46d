#pragma once

namespace inventory {
class TrackStart;
}  // namespace inventory
namespace platform {
class Shell;
}  // namespace platform

namespace ui {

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

// "Start Track Inventory" shown through the shell, its entries handed to inventory::TrackStart. A refused
// entry leaves the dialog open (shown again with the values entered). A running slot is shown as it is,
// disabled. Choosing a track in a list shows its use of spots; choosing a yard (the dialog with yards) makes it
// current at once and refills the track lists. User-interface thread only.
class StartTrackDialog {
  public:
    explicit StartTrackDialog(platform::Shell& shell) : shell_(shell) {}

    void Run(inventory::TrackStart& start);

  private:
    platform::Shell& shell_;
};

}  // namespace ui
