#include "ui/dialogs/track_view_dialog.h"

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "inventory/inventory.h"
#include "platform/shell.h"
#include "tags/tag_format.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/screens/screen_text.h"

namespace ui {

namespace {

namespace t = track_view;
using Kind = platform::DialogControl::Kind;

}  // namespace

void TrackViewDialog::Show() {
    core::FunctionTrace trace(parts_.diagnostics, "TrackView");
    platform::Shell& shell = parts_.shell;
    int keepSelected = -1;  // the vehicle that stays chosen after "Advance"
    for (;;) {
        const int track = state_.viewedTrack;
        if (track < 0 || track >= core::kTrackCount) return;
        std::vector<int> vehicles = TrackVehicles(parts_.tracks, parts_.vehicles, track);
        std::vector<std::string> lines = VehicleLines(parts_.vehicles, parts_.formats, parts_.diagnostics, vehicles);
        platform::DialogControl list{t::kVehicles, Kind::List, "", lines};
        list.listBox = true;
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            if (vehicles[i] == keepSelected) list.value = lines[i];
        }
        keepSelected = -1;
        platform::DialogRequest request;
        request.name = kTrackViewDialogName;
        request.controls = {
            {t::kTrack, Kind::Label, "Track: " + TrackCountLine(parts_.tracks, parts_.vehicles, track), {}},
            {t::kOrientation,
             Kind::Label,
             std::string(ScreenOrientationText(parts_.tracks.GetTrackData(track).orientation)),
             {}},
            list,
        };
        request.buttons = {t::kReturn, t::kAdd,     t::kDelete,   t::kDeleteAll, t::kAdvance,
                           t::kView,   t::kReverse, t::kComments, t::kSend};
        request.closeButton = t::kReturn;
        // A car read while the list is up joins it; the lines a button answers to are the ones shown.
        request.refresh = [this, track, &vehicles, &lines](platform::DialogRequest& shown) {
            std::vector<int> now = TrackVehicles(parts_.tracks, parts_.vehicles, track);
            std::vector<std::string> nowLines = VehicleLines(parts_.vehicles, parts_.formats, parts_.diagnostics, now);
            if (now == vehicles && nowLines == lines) return false;
            vehicles = std::move(now);
            lines = std::move(nowLines);
            shown.controls[0].value = "Track: " + TrackCountLine(parts_.tracks, parts_.vehicles, track);
            shown.controls[2].choices = lines;
            return true;
        };
        const platform::DialogResult result = shell.RunDialog(request);
        const std::string& button = result.button;
        if (button == t::kReturn) return;

        state_.selectedVehicle = -1;
        const std::vector<std::size_t> chosen = ChosenLines(lines, result.Value(t::kVehicles), false);
        int selected = chosen.empty() ? -1 : vehicles[chosen.front()];
        // A vehicle that left the track while the dialog was open counts as not chosen.
        if (selected != -1 && !commands_.OnTrack(selected, track)) selected = -1;

        if (button == t::kAdd) {
            if (selected == -1 && vehicles.size() > 1) {
                Refuse(shell, "You must select a position to insert the rail vehicle.", "Add Rail Vehicle");
            } else {
                commands_.AddRailcar(track, selected != -1 ? selected : (vehicles.empty() ? -1 : vehicles.front()));
            }
        } else if (button == t::kDelete) {
            if (selected == -1) {
                Refuse(shell, "You must select a rail vehicle.", "Delete Rail Vehicle");
            } else {
                commands_.DeleteVehicles({selected}, "Are you sure you want to delete this railcar?");
            }
        } else if (button == t::kDeleteAll) {
            commands_.DeleteAll(track);
        } else if (button == t::kAdvance) {
            if (selected == -1) {
                Refuse(shell, "You must select a rail vehicle.", "Advance Rail vehicle");
            } else {
                commands_.Advance(track, selected);
                keepSelected = selected;
            }
        } else if (button == t::kView) {
            if (selected == -1) {
                Refuse(shell, "You must select a rail vehicle.", "Add Rail vehicle");
            } else {
                commands_.View(selected);
            }
        } else if (button == t::kReverse) {
            commands_.Reverse(track);
        } else if (button == t::kComments) {
            comments_.Edit(track);
        } else if (button == t::kSend) {
            Send(track, vehicles);
        } else {
            return;  // no button of this dialog: closed
        }
        shell.Repaint();
    }
}

void TrackViewDialog::Send(int track, const std::vector<int>& listed) {
    state_.sendTrack = track;
    const inventory::SendDialogOutcome outcome = parts_.inventory.SendTrackInventoryDialog(track);
    state_.sendTrack = outcome.sendTrack;
    // The question concerns the track on view, sent as it was listed; the send itself has already deleted
    // its vehicles when every request was queued, so only those still on it are asked about.
    if (!outcome.sent || outcome.sendTrack != track) return;
    if (parts_.tracks.GetTrackData(track).deleteAfterSending != 1) return;
    std::vector<int> remaining;
    for (const int vehicle : listed) {
        if (commands_.OnTrack(vehicle, track)) remaining.push_back(vehicle);
    }
    if (remaining.empty()) return;
    commands_.DeleteVehicles(remaining, "Are you sure you want to delete all these railcars from the track?");
}

}  // namespace ui
