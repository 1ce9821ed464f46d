#pragma once

#include <optional>
#include <string>

#include "core/records/rail_vehicle_record.h"
#include "ui/dialogs/dialog_state.h"

namespace core {
class Diagnostics;
class Store;
}  // namespace core
namespace inventory {
class Inventory;
}  // namespace inventory
namespace platform {
class Clock;
class Shell;
}  // namespace platform
namespace tags {
class TagFormatTable;
}  // namespace tags

namespace ui {

inline constexpr char kVehicleEntryDialogName[] = "Manual Entry";

// Labels of the entry dialog's controls and its buttons (besides the keypad's "0" to "9").
namespace entry_dialog {
inline constexpr char kInitial[] = "Vehicle Initial";
inline constexpr char kNumber[] = "Vehicle Number";
inline constexpr char kType[] = "Vehicle Type";
inline constexpr char kRailcar[] = "Railcar";
inline constexpr char kLocomotive[] = "Locomotive";
inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kBack[] = "Back";
inline constexpr char kClear[] = "Clear";
}  // namespace entry_dialog

// A vehicle as the entry dialog accepted it.
struct VehicleEntry {
    std::string initial;  // upper-cased and blank-filled
    std::string number;
    int equipmentGroup = 19;  // 19 railcar, 5 locomotive
};

// The vehicle entry dialog ("Manual Entry") in its two uses: "Add Railcar" of the track dialogs, which stores
// the vehicle on no track for the dialog to insert, and the main window's manual entry, which records the
// vehicle as if its tag had been read on the active track. An entry whose initial or number is refused
// leaves the dialog open with the field in error focused; nothing is stored until the entry is accepted.
// User-interface thread only.
class VehicleEntryDialog {
  public:
    // The parts it uses (the store: a vehicle entry adds to the vehicles, the serial numbers and the memorized lists);
    // each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::Store& store;
        const tags::TagFormatTable& formats;
        platform::Clock& clock;
        inventory::Inventory& inventory;
        platform::Shell& shell;
    };
    VehicleEntryDialog(const Parts& parts, DialogState& state) : parts_(parts), state_(state) {}

    // "Add Railcar": true when a vehicle was stored (its index is then state.selectedVehicle).
    bool AddRailcar();
    // "Manually Enter Tag Info".
    void ManualTagEntry();

  private:
    enum class Use { AddRailcar, ManualEntry };

    // Shows the dialog until it is accepted (the entry) or cancelled (nothing).
    std::optional<VehicleEntry> Ask(Use use);
    // The record both uses start from: the vehicle's identity, entered by hand at the current time.
    void FillEntered(core::RailVehicleRecord& record, const VehicleEntry& entry) const;
    // The tag data log line of a vehicle entered by hand.
    void LogEntered(const core::RailVehicleRecord& record) const;

    Parts parts_;
    DialogState& state_;
};

}  // namespace ui
