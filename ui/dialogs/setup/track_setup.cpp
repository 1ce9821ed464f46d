#include "ui/dialogs/setup/track_setup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/records/track_records.h"
#include "core/saves/store_files.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "core/text/text_helpers.h"
#include "inventory/active_tracks.h"
#include "inventory/inventory.h"
#include "ui/dialogs/setup/setup_form.h"
#include "ui/dialogs/setup/spot_setup.h"
#include "ui/dialogs/setup/track_options.h"

namespace ui::setup {

namespace {

constexpr char kCaption[] = "Track Setup";
constexpr char kTracks[] = "Tracks";
constexpr char kTrackName[] = "Track Name";
// One less than the size of the field, which leaves room for the terminator.
constexpr int kNameLength = core::kTrackNameSize - 1;

std::vector<std::string> SortedTrackNames(const core::TrackTables& tracks) {
    std::vector<std::string> names;
    for (int i = 0; i < core::kTrackCount; ++i) {
        const core::TrackRecord track = tracks.GetTrackData(i);
        // Entries not in use are left out, so a deleted track's place in the table does not show.
        if (track.inUse == 1) names.emplace_back(core::TextOf(track.name));
    }
    // Compares character codes, so a name starting with a capital letter comes before one starting
    // with a small letter.
    std::sort(names.begin(), names.end());
    return names;
}

bool InventoryRunning(const TrackSetupParts& parts, std::string_view name) {
    return inventory::SlotOfTrack(parts.inventory.GetActiveTracks(), name) != -1;
}

// The name of "Add Track" or "Rename Track": checked, then the setup lock. Empty when the dialog was closed.
std::string AskTrackName(const TrackSetupParts& parts, const char* dialog, const std::string& current, int self) {
    core::TrackTables& tracks = parts.tracks;
    platform::DialogRequest request;
    request.name = dialog;
    request.controls = {TextField(kTrackName, current, kNameLength)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, parts.settings, request);
    const platform::DialogResult result = form.Run([&](const platform::DialogResult& r) -> std::optional<Refusal> {
        const std::string name = FieldText(r, kTrackName);
        if (core::IsBlankText(name) == 1) return Refusal{"Name was not entered in track field", kCaption};
        const int existing = tracks.FindTrackIndex(name);
        if (existing != -1 && existing != self) return Refusal{"Track already exists.", kCaption};
        return std::nullopt;
    });
    return result.button == kOk ? FieldText(result, kTrackName) : std::string();
}

// "Add Track": a new track with the default setup and the default orientation. The selection it leaves.
std::string AddTrack(const TrackSetupParts& parts) {
    const std::string name = AskTrackName(parts, "Add Track", "", -1);
    if (name.empty()) return {};
    core::TrackRecord track = core::TrackTables::DefaultTrack();
    core::SetText(track.name, name.c_str());
    track.orientation = inventory::DefaultOrientationCode(parts.settings);
    const core::SaveBatch batch(parts.storeFiles);
    if (parts.tracks.AddTrackData(track, core::TrackTables::EmptyStatus()) == -1) {
        ShowError(parts.shell, "Cannot add another track.  The maximum number of tracks has been entered.", kCaption);
        return {};
    }
    parts.storeFiles.SaveOptionFile();
    parts.storeFiles.SaveRailCarFile();
    return name;
}

void DeleteTrack(const TrackSetupParts& parts, int index) {
    core::TrackTables& tracks = parts.tracks;
    if (index == core::kPhantomTrack)
        return ShowError(parts.shell, "You cannot delete the \"Phantom\" track.", kCaption);
    if (tracks.GetTrackStatus(index).firstVehicle != -1) {
        return ShowError(parts.shell, "You cannot delete a track that has rail vehicles on it.", kCaption);
    }
    const std::string name(core::TextOf(tracks.GetTrackData(index).name));
    if (InventoryRunning(parts, name)) {
        return ShowError(parts.shell, "You cannot delete a track whose inventory is running.", kCaption);
    }
    if (!SetupUnlocked(parts.shell, parts.settings)) return;
    // Nothing of the old track stays for the next track added in its place.
    const core::SaveBatch batch(parts.storeFiles);
    tracks.UpdateTrackData(index, core::TrackTables::DefaultTrack(), core::Saving::Now);
    tracks.UpdateTrackStatus(index, core::TrackTables::EmptyStatus(), core::Saving::Now);
    tracks.UpdateSpotCodeData(index, core::TrackTables::DefaultSpots());
}

// "Rename Track": the vehicles on the track name their track, so they take the new name with it, and so do
// the running inventory and a spot tag waiting for its vehicle.
std::string RenameTrack(const TrackSetupParts& parts, int index) {
    core::TrackTables& tracks = parts.tracks;
    if (index == core::kPhantomTrack) {
        ShowError(parts.shell, "You cannot rename the \"Phantom\" track.", kCaption);
        return {};
    }
    core::TrackRecord track = tracks.GetTrackData(index);
    const std::string old(core::TextOf(track.name));
    const std::string name = AskTrackName(parts, "Rename Track", old, index);
    if (name.empty() || name == old) return old;

    const core::SaveBatch batch(parts.storeFiles);
    core::SetText(track.name, name.c_str());
    tracks.UpdateTrackData(index, track, core::Saving::Now);
    parts.vehicles.RenameTrackOfVehicles(index, name);
    inventory::Inventory& inventory = parts.inventory;
    inventory::ActiveTracks active = inventory.GetActiveTracks();
    for (int slot = 0; slot < inventory::kSlotCount; ++slot) {
        if (inventory::SlotActive(active, slot) && inventory::SlotName(active, slot) == old) {
            core::SetText(active.trackName[slot], name.c_str());
        }
    }
    inventory.SetActiveTracks(active);
    inventory::PendingSpot spot = inventory.GetPendingSpot();
    if (core::TextOf(spot.trackName) == old) {
        core::SetText(spot.trackName, name.c_str());
        inventory.SetPendingSpot(spot);
    }
    return name;
}

}  // namespace

void TrackSetupDialog(const TrackSetupParts& parts) {
    core::TrackTables& tracks = parts.tracks;
    platform::Shell& shell = parts.shell;
    std::string selected;
    for (;;) {
        platform::DialogRequest request;
        request.name = "Track Setup";
        const std::vector<std::string> names = SortedTrackNames(tracks);
        if (std::find(names.begin(), names.end(), selected) == names.end()) selected.clear();
        request.controls = {ChoiceList(kTracks, selected, names)};
        request.buttons = {"Add",       "Delete",     "Rename",   "Type", "Spot Names",
                           "T94 Setup", "Send Setup", "Comments", kFinish};
        request.defaultButton = static_cast<int>(request.buttons.size()) - 1;
        const platform::DialogResult result = shell.RunDialog(request);
        const std::string& button = result.button;
        selected = result.Value(kTracks);
        if (button == "Add") {
            const std::string added = AddTrack(parts);
            if (!added.empty()) selected = added;
            continue;
        }
        const bool known =
            std::find(request.buttons.begin(), request.buttons.end() - 1, button) != request.buttons.end() - 1;
        if (!known) return;  // Finish, or the window closed
        const int index = selected.empty() ? -1 : tracks.FindTrackIndex(selected);
        if (index == -1) {
            ShowError(shell, "You must select a track.", kCaption);
            continue;
        }
        if (button == "Delete") {
            DeleteTrack(parts, index);
        } else if (button == "Rename") {
            selected = RenameTrack(parts, index);
        } else if (button == "Type") {
            if (index == core::kPhantomTrack) {
                ShowError(shell, "You cannot change the \"Phantom\" track type.", kCaption);
            } else {
                TrackTypeDialog(parts.OfTrack(), index);
            }
        } else if (button == "Spot Names") {
            SpotNameSetupDialog(parts.OfTrack(), index);
        } else if (button == "T94 Setup") {
            T94TrackDataDialog(parts.OfTrack(), index);
        } else if (button == "Send Setup") {
            SendTrackSetupDialog(parts.OfTrack(), index);
        } else if (button == "Comments") {
            EmailCommentsDialog(parts.OfTrack(), index);
        }
    }
}

}  // namespace ui::setup
