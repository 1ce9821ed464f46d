#pragma once

#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/track_commands.h"
#include "ui/dialogs/track_select_dialog.h"

namespace core {
class Diagnostics;
class RailVehicles;
class StoreFiles;
class TrackTables;
}  // namespace core
namespace platform {
class Shell;
}  // namespace platform
namespace tags {
class TagFormatTable;
}  // namespace tags

namespace ui {

inline constexpr char kMoveFromDialogName[] = "Move Rail Vehicles From";
inline constexpr char kMoveToDialogName[] = "Move Rail Vehicle To";

// The buttons of the move dialogs (their controls are labelled as in "Track View").
namespace move_dialog {
inline constexpr char kMoveSelected[] = "Move Selected";
inline constexpr char kMoveAll[] = "Move All";
inline constexpr char kAddToTop[] = "Add to Top";
inline constexpr char kAddToBottom[] = "Add to Bottom";
inline constexpr char kReplaceCars[] = "Replace Cars";
}  // namespace move_dialog

// "Move Rail Vehicles From" for state.viewedTrack (several vehicles may be chosen) and "Move Rail Vehicle To"
// for state.moveDestination, whose "Add to Top", "Add to Bottom" and "Replace Cars" each move the whole
// state.moveList once and are then disabled until the dialog is opened again. Each runs until "Return".
// User-interface thread only.
class MoveDialogs {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::TrackTables& tracks;
        core::RailVehicles& vehicles;
        core::StoreFiles& storeFiles;
        const tags::TagFormatTable& formats;
        platform::Shell& shell;
    };
    MoveDialogs(const Parts& parts, DialogState& state, TrackCommands& commands, TrackSelectDialog& select)
        : parts_(parts), state_(state), commands_(commands), select_(select) {}

    void MoveFrom();
    void MoveTo();

  private:
    // The destination choice, then "Move Rail Vehicle To" when one was chosen.
    void MoveList(const std::vector<int>& vehicles);
    platform::DialogRequest TrackRequest(const char* name, const std::string& title, int track,
                                         const std::vector<std::string>& lines) const;

    Parts parts_;
    DialogState& state_;
    TrackCommands& commands_;
    TrackSelectDialog& select_;
};

}  // namespace ui
