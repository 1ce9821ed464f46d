#pragma once

#include <string>

#include "platform/shell.h"
#include "ui/dialogs/dialog_state.h"

namespace core {
class Diagnostics;
class RailVehicles;
struct OptionsRecord;
}  // namespace core
namespace platform {
class Clock;
}  // namespace platform
namespace tags {
class TagFormatTable;
}  // namespace tags

namespace ui {

inline constexpr char kFindVehicleDialogName[] = "Find Rail Vehicle";
inline constexpr char kVehicleHistoryDialogName[] = "Rail Vehicle History";

namespace find_dialog {
inline constexpr char kVehicles[] = "Rail Vehicles";  // a tap on a line answers with this name
inline constexpr char kVehicle[] = "Vehicle";
inline constexpr char kHistory[] = "History";
inline constexpr char kReturn[] = "Return";
}  // namespace find_dialog

// "Find Rail Vehicle": every vehicle ID stored, once each, sorted; a tapped ID opens "Rail Vehicle History"
// for the newest record of it on a track (or, when none is on a track, its newest record), and the list
// stays open until "Return". User-interface thread only.
class FindVehicleDialog {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::RailVehicles& vehicles;
        const tags::TagFormatTable& formats;
        platform::Clock& clock;
        const core::OptionsRecord& options;
        platform::Shell& shell;
    };
    FindVehicleDialog(const Parts& parts, DialogState& state) : parts_(parts), state_(state) {}

    void FindRailVehicle();
    // "Rail Vehicle History" for state.historyVehicle.
    void ShowHistory();
    // The dialog as it shows the vehicle now.
    platform::DialogRequest HistoryRequest(int vehicle);

  private:
    // The record whose history is shown for the ID, -1 when no record carries it.
    int HistoryRecord(const std::string& id) const;

    Parts parts_;
    DialogState& state_;
};

}  // namespace ui
