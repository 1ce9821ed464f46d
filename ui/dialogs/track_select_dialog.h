#pragma once

namespace core {
struct OptionsRecord;
class RailVehicles;
class Settings;
class StoreFiles;
class TrackTables;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform

namespace ui {

inline constexpr char kTrackSelectDialogName[] = "Track Select";
// The destination choice of a move is the same dialog; its own name keeps it apart from the selection that
// opened the move, which stays open beneath it.
inline constexpr char kDestinationSelectDialogName[] = "Destination Track Select";
inline constexpr char kYardSelectDialogName[] = "Yard Select";

namespace select_dialog {
inline constexpr char kTrack[] = "Track";  // a tap on a line answers with this name
inline constexpr char kYard[] = "Yard";    // likewise
inline constexpr char kReturn[] = "Return";
inline constexpr char kNext[] = "Next";
}  // namespace select_dialog

// The track and yard selections. The track list holds the in-use tracks 0 to 98 by name, each as
// "%s - %03d" (name, vehicle count), and the Phantom track last when yards are not in use. User-interface
// thread only.
class TrackSelectDialog {
  public:
    // The parts it uses; each must outlive the dialog.
    struct Parts {
        const core::OptionsRecord& options;
        core::Settings& settings;
        core::TrackTables& tracks;
        core::RailVehicles& vehicles;
        core::StoreFiles& storeFiles;
        platform::Shell& shell;
    };
    explicit TrackSelectDialog(const Parts& parts) : parts_(parts) {}

    // Shows the track list (without `leaveOut`, -1 for none) under the dialog's name; the track whose line
    // was tapped, or -1 when "Return" closed it.
    int ChooseTrack(const char* dialogName, int leaveOut);

    // When yards are in use: the yard list, the current yard chosen; a tapped yard becomes current. Nothing
    // is shown otherwise.
    void SelectYardFirst();

  private:
    Parts parts_;
};

}  // namespace ui
