#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "ui/dialogs/dialog_state.h"

namespace core {
class Diagnostics;
class RailVehicles;
class SerialNumberTable;
}  // namespace core
namespace platform {
class Clock;
}  // namespace platform
namespace sites {
class SerialCollection;
}  // namespace sites
namespace tags {
class TagFormatTable;
}  // namespace tags

namespace ui {

inline constexpr char kSerialEditDialogName[] = "Serial Number Edit";
inline constexpr char kAddSerialDialogName[] = "Add Serial Number";
inline constexpr char kModifySerialDialogName[] = "Modify Serial Number";

namespace serial_dialogs {
inline constexpr char kSerialNumbers[] = "Serial Numbers";  // the edit dialog's list
inline constexpr char kSerialNumber[] = "Serial Number";    // the text field of the add and modify dialogs
inline constexpr char kAdd[] = "Add";
inline constexpr char kModify[] = "Modify";
inline constexpr char kDelete[] = "Delete";
inline constexpr char kFinish[] = "Finish";
inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kBack[] = "Back";
inline constexpr char kClear[] = "Clear";
inline constexpr int kLongestSerialNumber = 20;

inline constexpr char kSelectCaption[] = "Serial Number Select";
inline constexpr char kSelectText[] = "You must select a serial number.";
inline constexpr char kExistsText[] = "The serial number already exists for this rail car.";
inline constexpr char kAddExistsCaption[] = "Add Serial";
inline constexpr char kAddFullText[] =
    "You cannot add another serial number to rail car record.  Please delete one and try again.";
}  // namespace serial_dialogs

// "Serial Number Edit" (with "Add Serial Number" and "Modify Serial Number") for state.editedVehicle, or the
// vehicle on the main screen when that is -1. The list shows the vehicle's serial numbers in slot order and is
// rebuilt after every change and after every serial number scanned while it is open (the scans go to its
// vehicle meanwhile). The add and modify dialogs have a keypad of the digits, "Back" and "Clear"; a text the
// vehicle already has, or an add with all 40 slots used, is refused with a message. Every change is stored at
// once. User-interface thread only.
class SerialNumberDialogs {
  public:
    // The parts it uses; each must outlive the object.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::RailVehicles& vehicles;
        core::SerialNumberTable& serials;
        sites::SerialCollection& collection;
        const tags::TagFormatTable& formats;
        const platform::Clock& clock;
        platform::Shell& shell;
    };
    SerialNumberDialogs(const Parts& parts, DialogState& state) : parts_(parts), state_(state) {}

    // Until "Finish"; nothing when the vehicle is not in use.
    void EditSerialNumbers();

    // The edit dialog as it shows the vehicle now, and the slot of each of its list's lines.
    platform::DialogRequest EditRequest(int vehicle, std::vector<int>& lineSlots) const;

  private:
    void AddSerialNumber(int vehicle);
    void ModifySerialNumber(int vehicle, int slot);
    // The add or modify dialog with its keypad, until OK with an accepted text (given) or Cancel (none).
    // `keptSlot` is the slot being modified (its own text is no duplicate), -1 for an add.
    std::optional<std::string> EnterSerialNumber(const char* name, const std::string& initial, const char* caption,
                                                 int vehicle, int keptSlot);

    Parts parts_;
    DialogState& state_;
};

}  // namespace ui
