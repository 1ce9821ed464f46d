#include "ui/dialogs/displayed_tag_commands.h"

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/tables/rail_vehicles.h"
#include "platform/shell.h"

namespace ui {

namespace {

bool InTable(int index) { return index >= 0 && index < core::kRailVehicleCount; }

}  // namespace

int DisplayedTagCommands::DisplayedIndex() const {
    const core::RailVehicles& vehicles = parts_.vehicles;
    const core::RailVehicleRecord shown = vehicles.Displayed().GetDisplayedVehicle();
    if (shown.inUse != 1 || !InTable(shown.ownIndex)) return -1;
    return vehicles.GetRailCarData(shown.ownIndex).inUse == 1 ? shown.ownIndex : -1;
}

void DisplayedTagCommands::Step(bool previous) {
    core::RailVehicles& vehicles = parts_.vehicles;
    const int shown = DisplayedIndex();
    if (shown == -1) return;
    const core::RailVehicleRecord record = vehicles.GetRailCarData(shown);
    const int next = previous ? record.prevAdded : record.nextAdded;
    if (!InTable(next) || vehicles.GetRailCarData(next).inUse != 1) {
        parts_.shell.MessageBox(previous ? "There is no previous rail car." : "There is no next rail car.",
                                previous ? "Previous Tag" : "Next Tag", platform::BoxButtons::Ok,
                                platform::BoxIcon::Warning);
        return;
    }
    vehicles.Displayed().SetDisplayedVehicle(vehicles.GetRailCarData(next), true);
}

void DisplayedTagCommands::ShowPreviousTag() { Step(true); }

void DisplayedTagCommands::ShowNextTag() { Step(false); }

void DisplayedTagCommands::DeleteDisplayedTag() {
    core::FunctionTrace trace(parts_.diagnostics, "DeleteDisplayedTag");
    platform::Shell& shell = parts_.shell;
    core::RailVehicles& vehicles = parts_.vehicles;
    const int shown = DisplayedIndex();
    if (shown == -1) return;
    if (shell.MessageBox("Are you sure you want to delete this tag?", "Delete Tag Information",
                         platform::BoxButtons::YesNo, platform::BoxIcon::Question) == platform::BoxResult::No) {
        return;
    }
    const core::RailVehicleRecord deleted = vehicles.GetRailCarData(shown);
    {
        const core::SaveBatch batch(parts_.storeFiles);
        // A refused delete (a damaged list) is reported by the store; the vehicle is then still there.
        if (vehicles.DeleteRailCarData(shown, true) != 0) return;
    }
    shell.MessageBox("Tag information has been deleted.", "Previous Tag", platform::BoxButtons::Ok,
                     platform::BoxIcon::Warning);
    auto usable = [&](int index) { return InTable(index) && vehicles.GetRailCarData(index).inUse == 1; };
    if (usable(deleted.nextAdded)) {
        vehicles.Displayed().SetDisplayedVehicle(vehicles.GetRailCarData(deleted.nextAdded), true);
        return;
    }
    vehicles.LastVehicleId().Clear();
    if (usable(deleted.prevAdded)) {
        vehicles.Displayed().SetDisplayedVehicle(vehicles.GetRailCarData(deleted.prevAdded), true);
        return;
    }
    core::RailVehicleRecord empty;
    core::RailVehicles::InitRailCarRecord(empty);
    vehicles.Displayed().SetDisplayedVehicle(empty, true);
}

}  // namespace ui
