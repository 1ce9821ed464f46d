#pragma once

#include "core/records/rail_vehicle_record.h"
#include "ui/dialogs/dialog_state.h"

namespace core {
class Diagnostics;
class RailVehicles;
class Settings;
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

inline constexpr char kUserFieldsDialogName[] = "User Field Data";
inline constexpr char kSystemFieldsDialogName[] = "System Defined Fields";
inline constexpr char kVehicleCommentsDialogName[] = "Rail Vehicle Comments";
inline constexpr char kAssignSpotDialogName[] = "Assign Track Spot";

namespace field_dialogs {
inline constexpr char kNotAssigned[] = "not assigned";  // a user field without a name
inline constexpr char kStatus[] = "Status";
inline constexpr char kConsist[] = "Consist";
inline constexpr char kMaint1[] = "Maint Item 1";
inline constexpr char kMaint2[] = "Maint Item 2";
inline constexpr char kComments[] = "Comments";
inline constexpr char kSpot[] = "Spot";
inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "Cancel";
}  // namespace field_dialogs

// The dialogs that edit one vehicle's fields: the user fields, the system and maintenance fields and the
// comments of state.editedVehicle (-1: the vehicle on the main screen), and the spot of the vehicle on the
// main screen. OK stores at once (blank-only texts become empty, texts are cut to 20 characters, each offered
// to its memorized list); Cancel stores nothing. User-interface thread only.
class VehicleFieldDialogs {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::Settings& settings;
        core::TrackTables& tracks;
        core::RailVehicles& vehicles;
        core::StoreFiles& storeFiles;
        const tags::TagFormatTable& formats;
        platform::Shell& shell;
    };
    VehicleFieldDialogs(const Parts& parts, DialogState& state) : parts_(parts), state_(state) {}

    void EditUserFields();
    void EditSystemFields();
    void EditComments();
    void AssignSpot();

  private:
    // The vehicle the field dialogs work on, -1 when it is not in use.
    int EditedVehicle() const;
    // The text shown for a stored field value: the barcode translation's value when the value is a field
    // barcode, else the value.
    std::string Shown(std::string_view value) const;
    // Stores the record and, when it is the vehicle on the main screen, shows it as now stored.
    void Store(int vehicle, const core::RailVehicleRecord& record);

    Parts parts_;
    DialogState& state_;
};

}  // namespace ui
