#include "ui/dialogs/find_vehicle_dialog.h"

#include <algorithm>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "tags/find_earlier_rail_car.h"
#include "tags/tag_format.h"
#include "tags/vehicle_record_identity.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/screens/screen_text.h"

namespace ui {

namespace {

namespace f = find_dialog;
using Kind = platform::DialogControl::Kind;

constexpr std::size_t kTitleIdLength = 90;

}  // namespace

int FindVehicleDialog::HistoryRecord(const std::string& id) const {
    const core::RailVehicles& vehicles = parts_.vehicles;
    const int found =
        tags::FindEarlierRailCar(vehicles, parts_.formats, parts_.diagnostics, parts_.clock, id, -1, true);
    if (found != -1) return found;
    // The search counts only records older than the current second and only vehicles on a track: a vehicle
    // read this second, or kept on no track, still has its history. The newest record of the ID is shown,
    // one on a track first.
    int best = -1;
    bool bestOnTrack = false;
    std::uint32_t bestTime = 0;
    const int slots = std::min(vehicles.GetRailCarSlotsUsed(), core::kRailVehicleCount);
    for (int i = 0; i < slots; ++i) {
        const core::RailVehicleRecord record = vehicles.GetRailCarData(i);
        if (record.inUse != 1 || tags::GetCarID(parts_.formats, parts_.diagnostics, record) != id) continue;
        const bool onTrack = record.track[0] != '\0';
        if (best == -1 || (onTrack && !bestOnTrack) || (onTrack == bestOnTrack && record.recordTime > bestTime)) {
            best = i;
            bestOnTrack = onTrack;
            bestTime = record.recordTime;
        }
    }
    return best;
}

void FindVehicleDialog::FindRailVehicle() {
    core::FunctionTrace trace(parts_.diagnostics, "FindRailVehicle");
    platform::Shell& shell = parts_.shell;
    for (;;) {
        const core::RailVehicles& vehicles = parts_.vehicles;
        std::vector<std::string> ids;
        const int slots = std::min(vehicles.GetRailCarSlotsUsed(), core::kRailVehicleCount);
        for (int i = 0; i < slots; ++i) {
            const core::RailVehicleRecord record = vehicles.GetRailCarData(i);
            if (record.inUse != 1) continue;
            std::string id = tags::GetCarID(parts_.formats, parts_.diagnostics, record);
            // A record without a vehicle identity (a tag of no vehicle) has nothing to find.
            if (!id.empty()) ids.push_back(std::move(id));
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

        platform::DialogControl list{f::kVehicles, Kind::List, "", ids};
        list.listBox = true;
        list.answersOnChoice = true;
        platform::DialogRequest request;
        request.name = kFindVehicleDialogName;
        request.controls = {list};
        request.buttons = {f::kReturn};
        request.closeButton = f::kReturn;
        const platform::DialogResult result = shell.RunDialog(request);
        if (result.button != f::kVehicles) return;
        const std::string id = result.Value(f::kVehicles);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) return;
        state_.historyVehicle = HistoryRecord(id);
        ShowHistory();
        shell.Repaint();
    }
}

platform::DialogRequest FindVehicleDialog::HistoryRequest(int vehicle) {
    core::RailVehicles& vehicles = parts_.vehicles;
    const core::RailVehicleRecord record = vehicles.GetRailCarData(vehicle);
    const std::string id = tags::GetCarID(parts_.formats, parts_.diagnostics, record);
    const bool yards = parts_.options.YardsEnabled == 1;
    std::vector<std::string> rows;
    for (const core::TrackHistoryEntry& entry : record.history) {
        if (entry.used != 1) continue;
        std::string track(core::TextOf(entry.track));
        std::string position;
        if (rows.empty()) {
            if (yards) track = std::string(core::TextOf(record.yard)) + "/" + track;
            if (record.track[0] != '\0') position = Format("%03d", vehicles.CalculatePositionOnTrack(vehicle));
        }
        rows.push_back(track + "\t" + position + "\t" + StampMinutesText(entry.time));
    }
    platform::DialogControl table{f::kHistory, Kind::List, "", rows};
    table.columns = {yards ? "Yard/Track" : "Track", "Pos", "Date/Time Read"};
    table.columnWidths = {80, 35, 115};

    platform::DialogRequest request;
    request.name = kVehicleHistoryDialogName;
    request.title = "Rail Vehicle History - " + std::string(Cut(id, kTitleIdLength));
    request.controls = {{f::kVehicle, Kind::Label, id, {}}, table};
    request.buttons = {f::kReturn};
    request.closeButton = f::kReturn;
    return request;
}

void FindVehicleDialog::ShowHistory() {
    const int vehicle = state_.historyVehicle;
    if (vehicle < 0 || vehicle >= core::kRailVehicleCount) return;
    (void)parts_.shell.RunDialog(HistoryRequest(vehicle));  // "Return" is its only button
}

}  // namespace ui
