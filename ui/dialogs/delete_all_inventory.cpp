#include "ui/dialogs/delete_all_inventory.h"

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "platform/shell.h"
#include "ui/dialogs/dialog_support.h"

namespace ui {

bool DeleteAllInventory::DeleteAllTrackInventory() {
    core::FunctionTrace trace(parts_.diagnostics, "DeleteAllTrackInventory");
    platform::Shell& shell = parts_.shell;
    if (!Confirm(shell, "Are you sure you want to delete all railcars in the inventory?", "Clear Inventory")) {
        return false;
    }
    core::Store& store = parts_.store;
    core::TrackTables& tracks = store.GetTracks();
    core::RailVehicles& vehicles = store.GetVehicles();
    {
        const core::SaveBatch batch(store.GetStoreFiles());
        for (int i = 0; i < core::kTrackCount; ++i) {
            core::TrackStatusRecord status = tracks.GetTrackStatus(i);
            status.firstVehicle = -1;
            status.lastVehicle = -1;
            // The report counters go on from where they are, so that a new report never takes the file name of
            // one still waiting to be sent.
            for (std::int32_t& counter : status.counters) counter = 0;
            tracks.UpdateTrackStatus(i, status, core::Saving::Now);
        }
        vehicles.ClearRailCarTable();
        // Nothing stored is the last tag now: reading it again must store it, not only show it.
        vehicles.LastVehicleId().Clear();
        store.GetSerialRecords().Clear();
        tracks.ClearYardTrackLinks();
        core::SetupRecord setup = store.GetSettings().GetSetupRecord();
        setup.LastVehicleIndex = -1;
        store.GetSettings().UpdateSetupRecord(setup);

        core::RailVehicleRecord empty;
        core::RailVehicles::InitRailCarRecord(empty);
        vehicles.Displayed().SetDisplayedVehicle(empty, true);
        store.GetStoreFiles().SaveRailCarFile();
        store.GetStoreFiles().SaveSerialFile();
        if (parts_.options.YardsEnabled == 1) store.GetStoreFiles().SaveYardFiles();
    }
    Report(shell, "Inventory deleted.", "Delete All Inventory");
    return true;
}

}  // namespace ui
