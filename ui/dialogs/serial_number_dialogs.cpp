#include "ui/dialogs/serial_number_dialogs.h"

#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/serial_numbers.h"
#include "platform/clock.h"
#include "sites/serial_collection.h"
#include "tags/tag_format.h"
#include "tags/vehicle_record_identity.h"
#include "ui/dialogs/dialog_reopen_guard.h"
#include "ui/dialogs/dialog_support.h"

namespace ui {

namespace sn = serial_dialogs;

namespace {

using SerialControlKind = platform::DialogControl::Kind;

constexpr const char* kSerialKeypadDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};

bool SerialVehicleInTable(int index) { return index >= 0 && index < core::kRailVehicleCount; }

// The entry after a keypad key; false for a button that is no key.
bool PressSerialKey(const std::string& button, std::string& text) {
    if (button == sn::kBack) {
        if (!text.empty()) text.pop_back();
        return true;
    }
    if (button == sn::kClear) {
        text.clear();
        return true;
    }
    for (const char* digit : kSerialKeypadDigits) {
        if (button != digit) continue;
        if (text.size() < static_cast<std::size_t>(sn::kLongestSerialNumber)) text += digit;
        return true;
    }
    return false;
}

}  // namespace

platform::DialogRequest SerialNumberDialogs::EditRequest(int vehicle, std::vector<int>& lineSlots) const {
    const core::SerialNumberRecord record = parts_.serials.GetSerialNumberData(vehicle);
    std::vector<std::string> lines;
    lineSlots.clear();
    for (int slot = 0; slot < core::kSerialSlots; ++slot) {
        if (record.slotUsed[slot] == core::kSerialSlotFree) continue;
        lines.emplace_back(core::SerialNumberTable::SlotText(record, slot));
        lineSlots.push_back(slot);
    }
    platform::DialogRequest request;
    request.name = kSerialEditDialogName;
    const core::RailVehicleRecord car = parts_.vehicles.GetRailCarData(vehicle);
    request.title = std::string(kSerialEditDialogName) + " - " +
                    std::string(tags::GetCarID(parts_.formats, parts_.diagnostics, car));
    platform::DialogControl list{sn::kSerialNumbers, SerialControlKind::List, "", DistinctLines(std::move(lines))};
    list.listBox = true;
    request.controls.push_back(std::move(list));
    request.buttons = {sn::kAdd, sn::kModify, sn::kDelete, sn::kFinish};
    request.defaultButton = 3;  // an unanswered dialog finishes
    request.closeButton = sn::kFinish;
    return request;
}

void SerialNumberDialogs::EditSerialNumbers() {
    core::FunctionTrace trace(parts_.diagnostics, "EditSerialNumbers");
    int vehicle = state_.editedVehicle;
    if (vehicle == -1) {
        const core::RailVehicleRecord shown = parts_.vehicles.Displayed().GetDisplayedVehicle();
        vehicle = shown.inUse == 1 ? shown.ownIndex : -1;
    }
    if (!SerialVehicleInTable(vehicle) || parts_.vehicles.GetRailCarData(vehicle).inUse != 1) return;

    sites::SerialCollection& collection = parts_.collection;
    const int outer = collection.EditDialogVehicle();
    collection.SetEditDialogVehicle(vehicle);
    for (;;) {
        std::vector<int> slots;
        platform::DialogRequest request = EditRequest(vehicle, slots);
        // A serial number scanned while the dialog is open is listed at once.
        request.refresh = [this, vehicle, seen = collection.ScanCount()](platform::DialogRequest& shown) mutable {
            if (parts_.collection.ScanCount() == seen) return false;
            seen = parts_.collection.ScanCount();
            std::vector<int> ignored;
            shown.controls = EditRequest(vehicle, ignored).controls;
            return true;
        };
        const platform::DialogResult result = parts_.shell.RunDialog(request);
        if (result.button == sn::kAdd) {
            AddSerialNumber(vehicle);
            continue;
        }
        if (result.button != sn::kModify && result.button != sn::kDelete) break;

        // The list as it is now: scans may have changed it since the dialog was built.
        std::vector<int> lineSlots;
        const platform::DialogRequest now = EditRequest(vehicle, lineSlots);
        const std::vector<std::size_t> chosen =
            ChosenLines(now.controls[0].choices, result.Value(sn::kSerialNumbers), false);
        if (chosen.empty()) {
            Refuse(parts_.shell, sn::kSelectText, sn::kSelectCaption);
            continue;
        }
        const int slot = lineSlots[chosen[0]];
        if (result.button == sn::kModify) {
            ModifySerialNumber(vehicle, slot);
        } else {
            core::SerialNumberRecord record = parts_.serials.GetSerialNumberData(vehicle);
            core::SerialNumberTable::FreeSlot(record, slot);
            parts_.serials.UpdateSerialNumberData(vehicle, record);
        }
    }
    collection.SetEditDialogVehicle(outer);
}

std::optional<std::string> SerialNumberDialogs::EnterSerialNumber(const char* name, const std::string& initial,
                                                                  const char* caption, int vehicle, int keptSlot) {
    platform::DialogRequest request;
    request.name = name;
    platform::DialogControl field{sn::kSerialNumber, SerialControlKind::Text, initial, {}};
    field.maxLength = sn::kLongestSerialNumber;
    request.controls.push_back(std::move(field));
    for (const char* digit : kSerialKeypadDigits) request.buttons.emplace_back(digit);
    request.buttons.emplace_back(sn::kBack);
    request.buttons.emplace_back(sn::kClear);
    request.buttons.emplace_back(sn::kOk);
    request.buttons.emplace_back(sn::kCancel);
    request.defaultButton = static_cast<int>(request.buttons.size()) - 2;  // OK
    request.closeButton = sn::kCancel;
    request.focus = sn::kSerialNumber;

    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = parts_.shell.RunDialog(request);
        std::string text = result.Value(sn::kSerialNumber).substr(0, sn::kLongestSerialNumber);
        if (PressSerialKey(result.button, text)) {
            request.controls[0].value = text;
            continue;
        }
        if (result.button != sn::kOk) return std::nullopt;
        const std::string entry = FieldEntry(text, sn::kLongestSerialNumber);
        if (entry.empty()) return std::nullopt;  // nothing entered, nothing stored
        const int same = parts_.serials.FindDuplicateSerialNumberData(vehicle, entry);
        if (same == -1 || same == keptSlot) return entry;
        Refuse(parts_.shell, sn::kExistsText, caption);
        if (!guard.MayReopen(result)) return std::nullopt;
        request.controls[0].value = text;
    }
}

void SerialNumberDialogs::AddSerialNumber(int vehicle) {
    core::SerialNumberTable& serials = parts_.serials;
    if (serials.FindEmptySerialNumberData(vehicle) == -1) {
        Refuse(parts_.shell, sn::kAddFullText, kAddSerialDialogName);
        return;
    }
    const std::optional<std::string> entry =
        EnterSerialNumber(kAddSerialDialogName, "", sn::kAddExistsCaption, vehicle, -1);
    if (!entry) return;
    // A scan while the dialog was open may have taken the text or the last free slot.
    if (serials.FindDuplicateSerialNumberData(vehicle, *entry) != -1) return;
    const int slot = serials.FindEmptySerialNumberData(vehicle);
    if (slot == -1) {
        Refuse(parts_.shell, sn::kAddFullText, kAddSerialDialogName);
        return;
    }
    core::SerialNumberRecord record = serials.GetSerialNumberData(vehicle);
    core::SerialNumberTable::SetSlot(record, slot, *entry, core::kSerialSlotTyped,
                                     platform::LocalStamp32(parts_.clock));
    serials.UpdateSerialNumberData(vehicle, record);
}

void SerialNumberDialogs::ModifySerialNumber(int vehicle, int slot) {
    core::SerialNumberTable& serials = parts_.serials;
    const std::string old(core::SerialNumberTable::SlotText(serials.GetSerialNumberData(vehicle), slot));
    const std::optional<std::string> entry =
        EnterSerialNumber(kModifySerialDialogName, old, kModifySerialDialogName, vehicle, slot);
    if (!entry || *entry == old) return;
    core::SerialNumberRecord record = serials.GetSerialNumberData(vehicle);
    if (record.slotUsed[slot] == core::kSerialSlotFree) return;  // deleted meanwhile
    // A number changed by hand counts as typed.
    core::SerialNumberTable::SetSlot(record, slot, *entry, core::kSerialSlotTyped,
                                     platform::LocalStamp32(parts_.clock));
    serials.UpdateSerialNumberData(vehicle, record);
}

}  // namespace ui
