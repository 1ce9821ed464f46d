#include "ui/dialogs/setup/yard_setup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/records/track_records.h"
#include "core/saves/store_files.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "core/text/ascii_text.h"
#include "core/text/text_helpers.h"
#include "inventory/active_tracks.h"
#include "inventory/inventory.h"
#include "ui/dialogs/setup/setup_form.h"
#include "ui/dialogs/setup/track_setup.h"

namespace ui::setup {

namespace {

constexpr char kCaption[] = "Yard Setup";
constexpr char kYards[] = "Yards";
constexpr char kYardName[] = "Yard Name";
// The current yard's text holds 10 characters, so a longer name could never be made current again.
constexpr int kNameLength = sizeof(core::SetupRecord{}.CurrentYard) - 1;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Orders by lower-cased characters, folding only A to Z: "alpha" comes before "Beta", although a
// plain comparison would put the capital B first. When one name starts with the other, the shorter
// comes first, so "North" precedes "North 2".
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

std::vector<std::string> SortedYardNames(const core::TrackTables& tracks) {
    std::vector<std::string> names;
    for (int i = 0; i < core::kYardCount; ++i) {
        const core::YardRecord yard = tracks.GetYardData(i);
        // Unused slots are skipped, so a position in the returned list is not a yard index.
        if (yard.inUse == 1) names.emplace_back(core::TextOf(yard.name));
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

bool InventoryRunning(const TrackSetupParts& parts) {
    const inventory::ActiveTracks active = parts.inventory.GetActiveTracks();
    return inventory::SlotActive(active, 0) || inventory::SlotActive(active, 1);
}

// The current yard's tracks are read from the working tables and another yard's from that yard's
// own slot. A first vehicle of -1 means an empty track, so the first other value settles the
// answer.
bool YardHasVehicles(core::TrackTables& tracks, int yard) {
    const bool current = tracks.CurrentYardIndex() == yard;
    for (int t = 0; t < core::kTrackCount; ++t) {
        const core::TrackStatusRecord status = current ? tracks.GetTrackStatus(t) : tracks.GetYardTrackStatus(yard, t);
        if (status.firstVehicle != -1) return true;
    }
    return false;
}

// The name of "Add Yard" or "Rename Yard", checked and past the setup lock; empty when closed.
std::string AskYardName(const TrackSetupParts& parts, const char* dialog, const std::string& current, int self) {
    core::TrackTables& tracks = parts.tracks;
    platform::DialogRequest request;
    request.name = dialog;
    request.controls = {TextField(kYardName, current, kNameLength)};
    request.buttons = {kOk, kCancel};
    SetupForm form(parts.shell, parts.settings, request);
    const platform::DialogResult result = form.Run([&](const platform::DialogResult& r) -> std::optional<Refusal> {
        const std::string name = FieldText(r, kYardName);
        if (core::IsBlankText(name) == 1) return Refusal{"A yard name was not entered.", kCaption};
        const int existing = tracks.FindYardIndex(name);
        if (existing != -1 && existing != self) return Refusal{"The yard name already exists.", kCaption};
        return std::nullopt;
    });
    return result.button == kOk ? FieldText(result, kYardName) : std::string();
}

std::string AddYard(const TrackSetupParts& parts) {
    const std::string name = AskYardName(parts, "Add Yard", "", -1);
    if (name.empty()) return {};
    core::TrackTables& tracks = parts.tracks;
    core::YardRecord yard{};
    yard.inUse = 1;
    core::SetText(yard.name, name.c_str());
    const int index = tracks.AddYardData(yard);
    if (index == -1) {
        ShowError(parts.shell, "Cannot add another yard.  The maximum number of yards has been entered.", kCaption);
        return {};
    }
    tracks.ResetYardTrackSlot(index);  // a new yard starts without tracks
    tracks.UpdateYardData(index, tracks.GetYardData(index), core::Saving::Now);
    return name;
}

std::string RenameYard(const TrackSetupParts& parts, int index) {
    core::TrackTables& tracks = parts.tracks;
    core::YardRecord yard = tracks.GetYardData(index);
    const std::string old(core::TextOf(yard.name));
    const std::string name = AskYardName(parts, "Rename Yard", old, index);
    if (name.empty() || name == old) return old;
    const core::SaveBatch batch(parts.storeFiles);
    const bool current = tracks.CurrentYardIndex() == index;
    core::SetText(yard.name, name.c_str());
    tracks.UpdateYardData(index, yard, core::Saving::Now);
    if (current) {
        core::SetupRecord setup = parts.settings.GetSetupRecord();
        core::SetText(setup.CurrentYard, name.c_str());
        parts.settings.UpdateSetupRecord(setup);
    }
    // The vehicles find their track list through their yard's name.
    parts.vehicles.RenameYardOfVehicles(old, name);
    return name;
}

void DeleteYard(const TrackSetupParts& parts, int index) {
    core::TrackTables& tracks = parts.tracks;
    platform::Shell& shell = parts.shell;
    const std::string name(core::TextOf(tracks.GetYardData(index).name));
    const bool current = tracks.CurrentYardIndex() == index;
    if (YardHasVehicles(tracks, index)) {
        return ShowError(shell, "You cannot delete a yard that has rail vehicles on its tracks.", kCaption);
    }
    if (current && InventoryRunning(parts)) {
        return ShowError(shell, "You cannot change the yardd if there is an active track.", kCaption);
    }
    if (shell.MessageBox("Do you want to delete the " + name + " yard and all of its tracks?", kCaption,
                         platform::BoxButtons::YesNo, platform::BoxIcon::Question) != platform::BoxResult::Yes) {
        return;
    }
    if (!SetupUnlocked(shell, parts.settings)) return;
    const core::SaveBatch batch(parts.storeFiles);
    if (current) {
        tracks.StoreYardTracks(index);  // the home tracks come back into the working tables
        core::SetupRecord setup = parts.settings.GetSetupRecord();
        core::SetText(setup.CurrentYard, "");
        parts.settings.UpdateSetupRecord(setup);
        parts.storeFiles.SaveRailCarFile();
    }
    tracks.ResetYardTrackSlot(index);
    core::YardRecord yard = tracks.GetYardData(index);
    yard.inUse = 0;
    core::SetText(yard.name, "");
    tracks.UpdateYardData(index, yard, core::Saving::Now);
}

}  // namespace

void YardSetupDialog(const TrackSetupParts& parts) {
    core::TrackTables& tracks = parts.tracks;
    platform::Shell& shell = parts.shell;
    std::string selected(core::TextOf(parts.settings.GetSetupRecord().CurrentYard));
    for (;;) {
        platform::DialogRequest request;
        request.name = "Yard Setup";
        const std::vector<std::string> names = SortedYardNames(tracks);
        const auto found = std::find_if(names.begin(), names.end(),
                                        [&](const std::string& n) { return core::EqualIgnoringCase(n, selected); });
        selected = found == names.end() ? std::string() : *found;
        request.controls = {ChoiceList(kYards, selected, names)};
        request.buttons = {"Track Setup", "Add", "Delete", "Rename", kFinish};
        request.defaultButton = static_cast<int>(request.buttons.size()) - 1;
        const platform::DialogResult result = shell.RunDialog(request);
        const std::string& button = result.button;
        selected = result.Value(kYards);
        if (button == "Add") {
            const std::string added = AddYard(parts);
            if (!added.empty()) selected = added;
            continue;
        }
        if (button != "Track Setup" && button != "Delete" && button != "Rename") return;  // Finish, or closed
        const int index = selected.empty() ? -1 : tracks.FindYardIndex(selected);
        if (index == -1) {
            ShowError(shell, "You must select a yard.", kCaption);
            continue;
        }
        if (button == "Delete") {
            DeleteYard(parts, index);
        } else if (button == "Rename") {
            selected = RenameYard(parts, index);
        } else if (tracks.CurrentYardIndex() != index && InventoryRunning(parts)) {
            ShowError(shell, "You cannot change the yardd if there is an active track.", kCaption);
        } else {
            (void)tracks.SelectYard(index);  // an existing yard: it becomes (or stays) the current one
            TrackSetupDialog(parts);
        }
    }
}

}  // namespace ui::setup
