#pragma once

#include "platform/shell.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/serial_number_dialogs.h"
#include "ui/dialogs/vehicle_field_dialogs.h"

namespace core {
class Diagnostics;
class RailVehicles;
}  // namespace core
namespace tags {
class TagFormatTable;
}  // namespace tags

namespace ui {

inline constexpr char kRailVehicleDataDialogName[] = "Rail Vehicle Data";
inline constexpr char kRailVehicleDataMenuName[] = "Rail Vehicle Data Menu";

namespace vehicle_data {
inline constexpr char kCarNumber[] = "Car Number";    // the vehicle line above the fields
inline constexpr char kRecordTime[] = "Record Time";  // the read or entry time below them
inline constexpr char kMenu[] = "Menu";
inline constexpr char kReturn[] = "Return";
// The items of its menu.
inline constexpr char kSystemFields[] = "System and Maintenance Fields";
inline constexpr char kUserFields[] = "User Fields";
inline constexpr char kComments[] = "Comments";
inline constexpr char kSerialNumbers[] = "Serial Numbers";
inline constexpr char kCancel[] = "Cancel";
inline constexpr int kFieldPairs = 7;
}  // namespace vehicle_data

// "Rail Vehicle Data" for state.selectedVehicle: the vehicle's tag fields by its tag format's names (a
// railcar or locomotive of the standard format as one "Car Number" line), its read or entry time, and a
// menu that opens the field dialogs for it. User-interface thread only.
class RailVehicleDataDialog {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::RailVehicles& vehicles;
        const tags::TagFormatTable& formats;
        platform::Shell& shell;
    };
    RailVehicleDataDialog(const Parts& parts, DialogState& state, VehicleFieldDialogs& fields,
                          SerialNumberDialogs& serials)
        : parts_(parts), state_(state), fields_(fields), serials_(serials) {}

    // Until "Return"; nothing for a vehicle that is not in use.
    void Show();

    // The dialog as it shows the vehicle now.
    platform::DialogRequest Request(int vehicle) const;

  private:
    Parts parts_;
    DialogState& state_;
    VehicleFieldDialogs& fields_;
    SerialNumberDialogs& serials_;
};

}  // namespace ui
