#include "ui/dialogs/move_dialogs.h"

#include <algorithm>

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "platform/shell.h"
#include "tags/tag_format.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/track_view_dialog.h"
#include "ui/screens/screen_text.h"

namespace ui {

namespace {

namespace t = track_view;
namespace m = move_dialog;
using Kind = platform::DialogControl::Kind;

}  // namespace

platform::DialogRequest MoveDialogs::TrackRequest(const char* name, const std::string& title, int track,
                                                  const std::vector<std::string>& lines) const {
    const core::TrackRecord record = parts_.tracks.GetTrackData(track);
    platform::DialogControl list{t::kVehicles, Kind::List, "", lines};
    list.listBox = true;
    platform::DialogRequest request;
    request.name = name;
    request.title = title + std::string(core::TextOf(record.name));
    request.controls = {
        {t::kTrack, Kind::Label, TrackCountLine(parts_.tracks, parts_.vehicles, track), {}},
        {t::kOrientation, Kind::Label, std::string(ScreenOrientationText(record.orientation)), {}},
        list,
    };
    request.closeButton = t::kReturn;
    return request;
}

void MoveDialogs::MoveFrom() {
    core::FunctionTrace trace(parts_.diagnostics, "MoveFrom");
    platform::Shell& shell = parts_.shell;
    // The vehicles that stay chosen: the one advanced, or the choice of a refused command.
    std::vector<int> keepSelected;
    for (;;) {
        const int track = state_.viewedTrack;
        if (track < 0 || track >= core::kTrackCount) return;
        const std::vector<int> vehicles = TrackVehicles(parts_.tracks, parts_.vehicles, track);
        const std::vector<std::string> lines =
            VehicleLines(parts_.vehicles, parts_.formats, parts_.diagnostics, vehicles);
        platform::DialogRequest request = TrackRequest(kMoveFromDialogName, "Move Rail Vehicle From ", track, lines);
        platform::DialogControl& list = request.controls.back();
        list.multiSelect = true;
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            if (std::find(keepSelected.begin(), keepSelected.end(), vehicles[i]) != keepSelected.end())
                kept.push_back(lines[i]);
        }
        list.value = platform::DialogControl::JoinChoices(kept);
        keepSelected.clear();
        request.buttons = {t::kReturn,    m::kMoveSelected, m::kMoveAll, t::kAdd,    t::kDelete,
                           t::kDeleteAll, t::kAdvance,      t::kView,    t::kReverse};
        const platform::DialogResult result = shell.RunDialog(request);
        const std::string& button = result.button;
        if (button == t::kReturn) return;

        state_.selectedVehicle = -1;
        std::vector<int> selected;
        for (const std::size_t i : ChosenLines(lines, result.Value(t::kVehicles), true)) {
            // A vehicle that left the track while the dialog was open counts as not chosen.
            if (commands_.OnTrack(vehicles[i], track)) selected.push_back(vehicles[i]);
        }

        if (button == m::kMoveSelected || button == t::kDelete) {
            if (selected.empty()) {
                Refuse(shell, "You must select at least one rail vehicle.", "Delete Rail Vehicle");
            } else if (button == m::kMoveSelected) {
                MoveList(selected);
            } else {
                commands_.DeleteVehicles(selected, "Are you sure you want to delete these railcars?");
            }
        } else if (button == m::kMoveAll) {
            MoveList(vehicles);
        } else if (button == t::kAdd) {
            if (selected.size() != 1) {
                Refuse(shell, "You must select one position to insert the rail vehicle.", "Add Rail Vehicle");
                keepSelected = selected;
            } else {
                commands_.AddRailcar(track, selected.front());
            }
        } else if (button == t::kDeleteAll) {
            commands_.DeleteAll(track);
        } else if (button == t::kAdvance || button == t::kView) {
            if (selected.size() != 1) {
                Refuse(shell, "You must select one rail vehicle.",
                       button == t::kAdvance ? "Advance Rail vehicle" : "Add Rail vehicle");
                keepSelected = selected;
            } else if (button == t::kAdvance) {
                commands_.Advance(track, selected.front());
                keepSelected = selected;
            } else {
                commands_.View(selected.front());
            }
        } else if (button == t::kReverse) {
            commands_.Reverse(track);
        } else {
            return;  // no button of this dialog: closed
        }
        shell.Repaint();
    }
}

// Fills the shared move list and opens MoveTo once a destination is chosen. Vehicles 12 and 5
// become the first two entries, and the entries after them keep what FreeMoveList put there. The
// loop also stops at the size of the move list, so it never writes past its end.
void MoveDialogs::MoveList(const std::vector<int>& vehicles) {
    state_.moveList = DialogState::FreeMoveList();
    for (std::size_t i = 0; i < vehicles.size() && i < state_.moveList.size(); ++i) state_.moveList[i] = vehicles[i];
    // Cleared before the question, so that an abandoned choice does not leave an earlier
    // destination in the state.
    state_.moveDestination = -1;
    const int destination = select_.ChooseTrack(kDestinationSelectDialogName, state_.viewedTrack);
    if (destination == -1) return;
    state_.moveDestination = destination;
    MoveTo();
}

void MoveDialogs::MoveTo() {
    core::FunctionTrace trace(parts_.diagnostics, "MoveTo");
    platform::Shell& shell = parts_.shell;
    bool moved = false;  // the three moves are done once per opening
    for (;;) {
        const int track = state_.moveDestination;
        if (track < 0 || track >= core::kTrackCount) return;
        const std::vector<int> vehicles = TrackVehicles(parts_.tracks, parts_.vehicles, track);
        platform::DialogRequest request =
            TrackRequest(kMoveToDialogName, "Move Rail Vehicle To ", track,
                         VehicleLines(parts_.vehicles, parts_.formats, parts_.diagnostics, vehicles));
        request.buttons = {t::kReturn, m::kAddToTop, m::kAddToBottom, m::kReplaceCars, t::kReverse};
        if (moved) request.disabledButtons = {m::kAddToTop, m::kAddToBottom, m::kReplaceCars};
        const platform::DialogResult result = shell.RunDialog(request);
        const std::string& button = result.button;
        if (button == t::kReturn) return;

        using Placement = TrackListEdits::Placement;
        const bool move = button == m::kAddToTop || button == m::kAddToBottom || button == m::kReplaceCars;
        if (move && !moved) {
            std::vector<int> list;
            for (const int vehicle : state_.moveList) {
                if (vehicle == -1) break;
                list.push_back(vehicle);
            }
            bool ownToPhantom = false;
            if (button == m::kReplaceCars && track != core::kPhantomTrack && !vehicles.empty() &&
                parts_.tracks.GetTrackData(core::kPhantomTrack).inUse == 1) {
                ownToPhantom = Confirm(
                    shell, "Do you want to move the rail vehicles already on the track to the \"Phantom\" track?",
                    "Move Rail Vehicle");
            }
            const Placement placement = button == m::kAddToTop      ? Placement::Top
                                        : button == m::kAddToBottom ? Placement::Bottom
                                                                    : Placement::Replace;
            const core::SaveBatch batch(parts_.storeFiles);
            commands_.Edits().MoveVehicles(track, list, placement, ownToPhantom);
            moved = true;
        } else if (button == t::kReverse) {
            commands_.Reverse(track);
        } else if (!move) {
            return;  // no button of this dialog: closed
        }
        shell.Repaint();
    }
}

}  // namespace ui
