#include "ui/dialogs/vehicle_field_dialogs.h"

#include <algorithm>

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "platform/shell.h"
#include "tags/tag_format.h"
#include "tags/vehicle_record_identity.h"
#include "ui/dialogs/dialog_support.h"

namespace ui {

namespace {

namespace f = field_dialogs;
using Kind = platform::DialogControl::Kind;

// Limits both the typing in the box and the text taken from the answer, so the two cannot drift
// apart.
constexpr std::size_t kFieldLength = 20;
constexpr std::size_t kCommentsLength = 200;
constexpr int kMemorizedEntries = 100;
constexpr int kUserFields = 7;
constexpr int kStatusList = 7;  // the memorized lists of Status and Consist follow the seven user fields
constexpr int kConsistList = 8;

// An editable list: the user may pick a memorized value or type a new one.
platform::DialogControl FieldBox(std::string label, std::string value, std::vector<std::string> choices) {
    platform::DialogControl box{std::move(label), Kind::List, std::move(value), std::move(choices)};
    box.editable = true;
    box.maxLength = static_cast<int>(kFieldLength);
    return box;
}

// Collects values by entry number and stops at the first empty one or after kMemorizedEntries, so
// entries behind a gap are not offered.
template <typename Get>
std::vector<std::string> Memorized(Get get) {
    std::vector<std::string> values;
    for (int entry = 0; entry < kMemorizedEntries; ++entry) {
        std::string value = get(entry);
        if (value.empty()) break;
        values.push_back(std::move(value));
    }
    return values;
}

}  // namespace

int VehicleFieldDialogs::EditedVehicle() const {
    const core::RailVehicles& vehicles = parts_.vehicles;
    const int index =
        state_.editedVehicle != -1 ? state_.editedVehicle : vehicles.Displayed().GetDisplayedVehicle().ownIndex;
    if (index < 0 || index >= core::kRailVehicleCount) return -1;
    if (state_.editedVehicle == -1 && vehicles.Displayed().GetDisplayedVehicle().inUse != 1) return -1;
    return vehicles.GetRailCarData(index).inUse == 1 ? index : -1;
}

std::string VehicleFieldDialogs::Shown(std::string_view value) const {
    if (const auto translation = parts_.settings.Barcodes().TranslateBarcode(value)) return translation->value;
    return std::string(value);
}

void VehicleFieldDialogs::Store(int vehicle, const core::RailVehicleRecord& record) {
    core::RailVehicles& vehicles = parts_.vehicles;
    vehicles.UpdateRailCarData(vehicle, record);
    const core::RailVehicleRecord shown = vehicles.Displayed().GetDisplayedVehicle();
    if (shown.inUse == 1 && shown.ownIndex == vehicle)
        vehicles.Displayed().SetDisplayedVehicle(vehicles.GetRailCarData(vehicle), true);
}

void VehicleFieldDialogs::EditUserFields() {
    core::FunctionTrace trace(parts_.diagnostics, "EditUserFields");
    const int vehicle = EditedVehicle();
    if (vehicle == -1) return;
    core::Settings& settings = parts_.settings;
    const core::RailVehicleRecord record = parts_.vehicles.GetRailCarData(vehicle);

    std::vector<std::string> labels;
    for (int i = 0; i < kUserFields; ++i) {
        std::string name = settings.GetUserName(i);
        labels.push_back(name.empty() ? f::kNotAssigned : name);
    }
    labels = DistinctLines(labels);  // each box is addressed by its label
    platform::DialogRequest request;
    request.name = kUserFieldsDialogName;
    request.title = "User Fields - " + tags::GetCarID(parts_.formats, parts_.diagnostics, record);
    for (int i = 0; i < kUserFields; ++i) {
        request.controls.push_back(
            FieldBox(labels[i], Shown(core::TextOf(record.fields[core::kFieldUser1 + i])),
                     Memorized([&](int e) { return settings.Memorized().GetUserMemorized(i, e); })));
    }
    request.buttons = {f::kOk, f::kCancel};
    request.closeButton = f::kCancel;
    const platform::DialogResult result = parts_.shell.RunDialog(request);
    if (result.button != f::kOk) return;

    const core::SaveBatch batch(parts_.storeFiles);
    core::RailVehicleRecord changed = parts_.vehicles.GetRailCarData(vehicle);
    for (int i = 0; i < kUserFields; ++i) {
        const std::string text = FieldEntry(result.Value(labels[i]), kFieldLength);
        core::SetText(changed.fields[core::kFieldUser1 + i], text.c_str());
        settings.Memorized().AddMemorizedUser(i, text);
    }
    parts_.storeFiles.SaveOptionFile();  // the memorized lists
    Store(vehicle, changed);
}

void VehicleFieldDialogs::EditSystemFields() {
    core::FunctionTrace trace(parts_.diagnostics, "EditSystemFields");
    const int vehicle = EditedVehicle();
    if (vehicle == -1) return;
    core::Settings& settings = parts_.settings;
    const core::RailVehicleRecord record = parts_.vehicles.GetRailCarData(vehicle);

    platform::DialogRequest request;
    request.name = kSystemFieldsDialogName;
    request.title = "System Defined Data - " + tags::GetCarID(parts_.formats, parts_.diagnostics, record);
    request.controls = {
        FieldBox(f::kStatus, Shown(core::TextOf(record.fields[core::kFieldStatus])),
                 Memorized([&](int e) { return settings.Memorized().GetUserMemorized(kStatusList, e); })),
        FieldBox(f::kConsist, Shown(core::TextOf(record.fields[core::kFieldConsist])),
                 Memorized([&](int e) { return settings.Memorized().GetUserMemorized(kConsistList, e); })),
        FieldBox(f::kMaint1, Shown(core::TextOf(record.fields[core::kFieldMaint1])),
                 Memorized([&](int e) { return settings.Memorized().GetMaintMemorized(0, e); })),
        FieldBox(f::kMaint2, Shown(core::TextOf(record.fields[core::kFieldMaint2])),
                 Memorized([&](int e) { return settings.Memorized().GetMaintMemorized(1, e); })),
    };
    request.buttons = {f::kOk, f::kCancel};
    request.closeButton = f::kCancel;
    const platform::DialogResult result = parts_.shell.RunDialog(request);
    if (result.button != f::kOk) return;

    const core::SaveBatch batch(parts_.storeFiles);
    core::RailVehicleRecord changed = parts_.vehicles.GetRailCarData(vehicle);
    const std::string status = FieldEntry(result.Value(f::kStatus), kFieldLength);
    const std::string consist = FieldEntry(result.Value(f::kConsist), kFieldLength);
    const std::string maint1 = FieldEntry(result.Value(f::kMaint1), kFieldLength);
    const std::string maint2 = FieldEntry(result.Value(f::kMaint2), kFieldLength);
    core::SetText(changed.fields[core::kFieldStatus], status.c_str());
    core::SetText(changed.fields[core::kFieldConsist], consist.c_str());
    core::SetText(changed.fields[core::kFieldMaint1], maint1.c_str());
    core::SetText(changed.fields[core::kFieldMaint2], maint2.c_str());
    settings.Memorized().AddMemorizedMaint(0, maint1);
    settings.Memorized().AddMemorizedMaint(1, maint2);
    settings.Memorized().AddMemorizedUser(kStatusList, status);
    settings.Memorized().AddMemorizedUser(kConsistList, consist);
    parts_.storeFiles.SaveOptionFile();  // the memorized lists
    Store(vehicle, changed);
}

void VehicleFieldDialogs::EditComments() {
    core::FunctionTrace trace(parts_.diagnostics, "EditComments");
    const int vehicle = EditedVehicle();
    if (vehicle == -1) return;
    core::RailVehicles& vehicles = parts_.vehicles;
    const core::RailVehicleRecord record = vehicles.GetRailCarData(vehicle);
    const bool hadComments = vehicles.AreCarComments(vehicle) == 1;
    const std::string old = hadComments ? vehicles.GetCarComments(vehicle) : std::string();

    platform::DialogRequest request;
    request.name = kVehicleCommentsDialogName;
    request.title = "Vehicle Comments - " + tags::GetCarID(parts_.formats, parts_.diagnostics, record);
    platform::DialogControl text{f::kComments, Kind::Text, old, {}};
    text.maxLength = static_cast<int>(kCommentsLength);
    request.controls = {text};
    request.buttons = {f::kOk, f::kCancel};
    request.closeButton = f::kCancel;
    request.focus = f::kComments;
    const platform::DialogResult result = parts_.shell.RunDialog(request);
    if (result.button != f::kOk) return;
    const std::string entered = FieldEntry(result.Value(f::kComments), kCommentsLength);
    if (entered == old) return;

    const core::SaveBatch batch(parts_.storeFiles);
    // A full comments pool keeps the old comments rather than losing both.
    if (vehicles.ReplaceCarComments(vehicle, entered) == 0) {
        parts_.diagnostics.WriteMaintLog("Comments pool full - EditComments");
        Refuse(parts_.shell, "There is no room left for more comments.", "Vehicle Comments");
    }
    parts_.storeFiles.SaveRailCarFile();
    const core::RailVehicleRecord shown = vehicles.Displayed().GetDisplayedVehicle();
    if (shown.inUse == 1 && shown.ownIndex == vehicle)
        vehicles.Displayed().SetDisplayedVehicle(vehicles.GetRailCarData(vehicle), true);
}

void VehicleFieldDialogs::AssignSpot() {
    core::FunctionTrace trace(parts_.diagnostics, "AssignSpot");
    core::RailVehicles& vehicles = parts_.vehicles;
    const core::RailVehicleRecord shown = vehicles.Displayed().GetDisplayedVehicle();
    const int vehicle = shown.ownIndex;
    if (shown.inUse != 1 || vehicle < 0 || vehicle >= core::kRailVehicleCount) return;
    const int track = parts_.tracks.FindTrackIndex(core::TextOf(shown.track));
    if (track == -1) {
        Report(parts_.shell, "The rail vehicle is not on a track.", "Assign Track Spot");
        return;
    }
    const core::SpotCodeRecord spots = parts_.tracks.GetSpotCodeData(track);
    const int count = std::clamp<int>(spots.count, 0, core::kSpotCount);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.emplace_back(core::TextOf(spots.names[i]));
    names = DistinctLines(names);
    platform::DialogControl list{f::kSpot, Kind::List, "", names};
    list.listBox = true;
    if (shown.spot >= 0 && shown.spot < count) list.value = names[static_cast<std::size_t>(shown.spot)];

    platform::DialogRequest request;
    request.name = kAssignSpotDialogName;
    request.controls = {list};
    request.buttons = {f::kOk, f::kCancel};
    request.closeButton = f::kCancel;
    const platform::DialogResult result = parts_.shell.RunDialog(request);
    if (result.button != f::kOk) return;
    const std::vector<std::size_t> chosen = ChosenLines(names, result.Value(f::kSpot), false);
    if (chosen.empty()) return;

    const core::SaveBatch batch(parts_.storeFiles);
    const int spot = static_cast<int>(chosen.front());
    core::RailVehicleRecord displayed = vehicles.Displayed().GetDisplayedVehicle();
    displayed.spot = spot;
    vehicles.Displayed().SetDisplayedVehicle(displayed, true);
    core::RailVehicleRecord stored = vehicles.GetRailCarData(vehicle);
    if (stored.inUse != 1) return;
    stored.spot = spot;
    vehicles.UpdateRailCarData(vehicle, stored);
}

}  // namespace ui
