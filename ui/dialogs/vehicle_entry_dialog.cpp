#include "ui/dialogs/vehicle_entry_dialog.h"

#include <cstring>

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/active_tracks.h"
#include "inventory/inventory.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "tags/find_earlier_rail_car.h"
#include "tags/tag_bits.h"
#include "tags/tag_format.h"
#include "ui/dialogs/dialog_reopen_guard.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/vehicle_entry_checks.h"
#include "ui/screens/screen_text.h"

namespace ui {

namespace {

namespace d = entry_dialog;
using Kind = platform::DialogControl::Kind;

// These counts go into the tag's fieldCount and so decide how many texts LogEntered writes.
// FillEntered sets only the first two texts itself.
constexpr int kRailcarFieldCount = 7;
constexpr int kLocomotiveFieldCount = 6;
constexpr int kMemorizedInitials = 100;

platform::DialogRequest EntryRequest(const core::Settings& settings) {
    std::vector<std::string> initials;
    for (int i = 0; i < kMemorizedInitials; ++i) {
        std::string initial = settings.Memorized().GetInitialMemorized(i);
        if (initial.empty()) break;
        initials.push_back(std::move(initial));
    }
    platform::DialogRequest request;
    request.name = kVehicleEntryDialogName;
    platform::DialogControl initial{d::kInitial, Kind::List,
                                    std::string(core::TextOf(settings.GetSetupRecord().DefaultInitials)), initials};
    initial.editable = true;
    initial.maxLength = static_cast<int>(kInitialLength);
    platform::DialogControl number{d::kNumber, Kind::Text, "", {}};
    number.maxLength = static_cast<int>(kNumberLength);
    request.controls = {initial, number, {d::kType, Kind::List, d::kRailcar, {d::kRailcar, d::kLocomotive}}};
    // A keypad below OK and Cancel, three keys a row.
    request.buttons = {d::kOk, d::kCancel, d::kClear, "1", "2", "3", "4", "5", "6", "7", "8", "9", d::kBack, "0"};
    request.closeButton = d::kCancel;
    request.focus = d::kNumber;
    return request;
}

// Controls are found by label, so a label has to be unique within the request; an unknown label
// changes nothing.
void SetControl(platform::DialogRequest& request, std::string_view label, const std::string& value) {
    for (platform::DialogControl& control : request.controls) {
        if (control.label == label) control.value = value;
    }
}

}  // namespace

std::optional<VehicleEntry> VehicleEntryDialog::Ask(Use use) {
    platform::Shell& shell = parts_.shell;
    const char* caption = use == Use::AddRailcar ? "Add Railcar" : "Manual Entry";
    platform::DialogRequest request = EntryRequest(parts_.store.GetSettings());
    DialogReopenGuard guard;
    for (;;) {
        const platform::DialogResult result = shell.RunDialog(request);
        request.controls = result.controls;
        if (IsKeypadKey(result.button)) {
            const std::string number = result.Value(d::kNumber);
            SetControl(
                request, d::kNumber,
                use == Use::AddRailcar ? NumberKeypad(number, result.button) : TextKeypad(number, result.button));
            request.focus = d::kNumber;
            continue;
        }
        if (result.button != d::kOk) return std::nullopt;

        VehicleEntry entry;
        entry.initial = EntryInitial(Cut(result.Value(d::kInitial), kInitialLength));
        entry.number = std::string(Cut(result.Value(d::kNumber), kNumberLength));
        entry.equipmentGroup = result.Value(d::kType) == d::kLocomotive ? tags::kGroupLocomotive : tags::kGroupRailcar;
        const char* refusal = nullptr;
        if (!IsLegalInitial(entry.initial)) {
            refusal = "Illegal vehicle initial.";
            request.focus = d::kInitial;
        } else if (!IsLegalNumber(entry.number)) {
            refusal = "Illegal vehicle number.";
            request.focus = d::kNumber;
        }
        if (refusal == nullptr) return entry;
        Refuse(shell, refusal, caption);
        if (!guard.MayReopen(result)) {
            parts_.diagnostics.WriteMaintLog(std::string(caption) + " closed after repeated refused entries");
            return std::nullopt;
        }
    }
}

void VehicleEntryDialog::FillEntered(core::RailVehicleRecord& record, const VehicleEntry& entry) const {
    const bool locomotive = entry.equipmentGroup == tags::kGroupLocomotive;
    record.inUse = 1;
    core::SetText(record.tag.fieldText[0], entry.initial.c_str());
    core::SetText(record.tag.fieldText[1], entry.number.c_str());
    record.manual = 1;
    record.recordTime = platform::LocalStamp32(parts_.clock);
    record.tag.formatCode = tags::kFormatCodeStandard;
    record.tag.equipmentGroup = static_cast<std::int8_t>(entry.equipmentGroup);
    record.tag.fieldCount = static_cast<std::uint8_t>(locomotive ? kLocomotiveFieldCount : kRailcarFieldCount);
    // The format of a railcar or a locomotive tag, so that the vehicle shows with that format's field names.
    const int kind = parts_.formats.FindTagFormat(tags::kFormatCodeStandard, entry.equipmentGroup);
    record.tag.kind = static_cast<std::uint8_t>(kind < 0 ? 0 : kind);
}

void VehicleEntryDialog::LogEntered(const core::RailVehicleRecord& record) const {
    std::string line = Format("%d,%d,", record.tag.formatCode, record.tag.equipmentGroup);
    const int count = record.tag.fieldCount;
    for (int i = 0; i < count && i < core::kTagFieldCount; ++i) {
        line += core::TextOf(record.tag.fieldText[i]);
        line += i + 1 == count ? "\r\n" : ", ";
    }
    parts_.diagnostics.WriteTagDataLog(line);
}

bool VehicleEntryDialog::AddRailcar() {
    core::FunctionTrace trace(parts_.diagnostics, "AddRailcar");
    const std::optional<VehicleEntry> entry = Ask(Use::AddRailcar);
    if (!entry) return false;
    core::Store& store = parts_.store;
    const core::SaveBatch batch(store.GetStoreFiles());
    store.GetSettings().Memorized().AddMemorizedInitial(entry->initial);
    store.GetStoreFiles().SaveOptionFile();  // the memorized initials
    core::RailVehicleRecord record;
    core::RailVehicles::InitRailCarRecord(record);
    FillEntered(record, *entry);
    LogEntered(record);
    state_.selectedVehicle = store.GetVehicles().AddRailCarData(record, false);
    store.GetStoreFiles().SaveRailCarFile();
    return true;
}

void VehicleEntryDialog::ManualTagEntry() {
    core::FunctionTrace trace(parts_.diagnostics, "ManualTagEntry");
    const std::optional<VehicleEntry> entry = Ask(Use::ManualEntry);
    if (!entry) return;
    core::Store& store = parts_.store;
    core::RailVehicles& vehicles = store.GetVehicles();
    core::SerialFileRecords& serials = store.GetSerialRecords();
    const core::SaveBatch batch(store.GetStoreFiles());
    store.GetSettings().Memorized().AddMemorizedInitial(entry->initial);
    store.GetStoreFiles().SaveOptionFile();  // the memorized initials

    // An earlier record of the vehicle on a track gives way to this one: the vehicle keeps its user fields,
    // comments, history, yard and serial numbers.
    core::RailVehicleRecord work;
    core::SerialFileRecord serial{};
    const int earlier = tags::FindEarlierRailCar(vehicles, parts_.formats, parts_.diagnostics, parts_.clock,
                                                 entry->initial + entry->number, -1, true);
    if (earlier != -1) work = vehicles.GetRailCarData(earlier);
    if (earlier != -1 && vehicles.DeleteRailCarData(earlier, false) == 0) {
        // The serial numbers move with the vehicle to its new record.
        serial = serials.GetSerialFileRecord(earlier);
        serials.UpdateSerialFileRecord(earlier, core::SerialFileRecord{});
        work.prevAdded = -1;
        work.nextAdded = -1;
        work.prevOnTrack = -1;
        work.nextOnTrack = -1;
    } else {
        // None, or a delete the store refused (a damaged list, reported): the old record stays and this one is
        // new, so that the two never share comments.
        core::RailVehicles::InitRailCarRecord(work);
    }
    FillEntered(work, *entry);
    work.flags[core::kFlagFromTagRead] = 1;

    // The active track: the one named when only one is; with both, the one not used last.
    inventory::ActiveTracks active = parts_.inventory.GetActiveTracks();
    int slot = inventory::kNoSlot;
    const bool first = inventory::SlotActive(active, 0);
    const bool second = inventory::SlotActive(active, 1);
    if (first && second) {
        slot = active.lastTrackUsed == 0 ? 1 : 0;
    } else if (first || second) {
        slot = first ? 0 : 1;
    }
    std::memset(work.track, 0, sizeof work.track);
    work.spot = inventory::kNoSpot;
    if (slot != inventory::kNoSlot) {
        const std::string name(inventory::SlotName(active, slot));
        core::SetText(work.track, name.c_str());
        work.orientation = active.orientation[slot];
        const core::SetupRecord setup = store.GetSettings().GetSetupRecord();
        core::SetText(work.yard, std::string(core::TextOf(setup.CurrentYard)).c_str());
        active.lastTrackUsed = slot;
        if (active.useSpots[slot] == 1) {
            if (active.nextSpot[slot] != inventory::kNoSpot) {
                work.spot = active.nextSpot[slot];
                active.nextSpot[slot] = inventory::kNoSpot;
            } else {
                work.spot = vehicles.NextSpotIndex(name, active.orientation[slot]);
            }
        }
        parts_.inventory.SetActiveTracks(active);
    }
    LogEntered(work);

    const int index = vehicles.AddRailCarData(work, true);
    serials.UpdateSerialFileRecord(index, serial);
    store.GetStoreFiles().SaveSerialFile();
    vehicles.LastVehicleId().Clear();
    core::RailVehicleRecord stored = vehicles.GetRailCarData(index);
    stored.ownIndex = index;
    vehicles.UpdateRailCarData(index, stored);
    vehicles.Displayed().SetDisplayedVehicle(stored, true);
    store.GetStoreFiles().SaveRailCarFile();
}

}  // namespace ui
