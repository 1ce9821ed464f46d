#pragma once

#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/track_commands.h"
#include "ui/dialogs/track_comments_dialog.h"

namespace core {
class Diagnostics;
class RailVehicles;
class TrackTables;
}  // namespace core
namespace inventory {
class Inventory;
}  // namespace inventory
namespace platform {
class Shell;
}  // namespace platform
namespace tags {
class TagFormatTable;
}  // namespace tags

namespace ui {

inline constexpr char kTrackViewDialogName[] = "Track View";

// Labels of the track dialogs' controls ("Track View", "Move Rail Vehicles From", "Move Rail Vehicle To")
// and the buttons of "Track View".
namespace track_view {
inline constexpr char kTrack[] = "Track";  // "Track: %s - %03d" here, "%s - %03d" in the move dialogs
inline constexpr char kOrientation[] = "Orientation";
inline constexpr char kVehicles[] = "Rail Vehicles";
inline constexpr char kReturn[] = "Return";
inline constexpr char kAdd[] = "Add";
inline constexpr char kDelete[] = "Delete";
inline constexpr char kDeleteAll[] = "Delete All";
inline constexpr char kAdvance[] = "Advance";
inline constexpr char kView[] = "View";
inline constexpr char kReverse[] = "Reverse List";
inline constexpr char kComments[] = "Comments";
inline constexpr char kSend[] = "Send";
}  // namespace track_view

// "Track View" for state.viewedTrack: the track's vehicles in track order (at most 200), edited by its
// buttons; the list, the labels and the main window are refreshed after every command. Until "Return".
// User-interface thread only.
class TrackViewDialog {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::TrackTables& tracks;
        core::RailVehicles& vehicles;
        const tags::TagFormatTable& formats;
        inventory::Inventory& inventory;
        platform::Shell& shell;
    };
    TrackViewDialog(const Parts& parts, DialogState& state, TrackCommands& commands, TrackCommentsDialog& comments)
        : parts_(parts), state_(state), commands_(commands), comments_(comments) {}

    void Show();

  private:
    // "Send": the send dialog for the track, then the question about its vehicles.
    void Send(int track, const std::vector<int>& listed);

    Parts parts_;
    DialogState& state_;
    TrackCommands& commands_;
    TrackCommentsDialog& comments_;
};

}  // namespace ui
