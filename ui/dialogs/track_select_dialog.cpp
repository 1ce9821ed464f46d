#include "ui/dialogs/track_select_dialog.h"

#include <algorithm>

#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/settings/settings.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/track_tables.h"
#include "platform/shell.h"
#include "ui/dialogs/dialog_reopen_guard.h"
#include "ui/dialogs/dialog_support.h"

namespace ui {

namespace {

using Kind = platform::DialogControl::Kind;
namespace s = select_dialog;

// Yard slot 39 is never offered.
constexpr int kSelectableYards = core::kYardCount - 1;

// A choice answers with the list's own label as the button, which is why the callers compare
// result.button with that label and treat other answers as closing.
platform::DialogControl TappedList(const char* label, std::string value, std::vector<std::string> lines) {
    platform::DialogControl list{label, Kind::List, std::move(value), std::move(lines)};
    list.listBox = true;
    list.answersOnChoice = true;
    return list;
}

}  // namespace

int TrackSelectDialog::ChooseTrack(const char* dialogName, int leaveOut) {
    DialogReopenGuard guard;
    for (;;) {
        // Read afresh at every showing: the counts change while vehicles are read or moved.
        std::vector<int> order = TracksByName(parts_.tracks, core::kPhantomTrack);
        if (parts_.options.YardsEnabled == 0 && parts_.tracks.GetTrackData(core::kPhantomTrack).inUse == 1)
            order.push_back(core::kPhantomTrack);
        order.erase(std::remove(order.begin(), order.end(), leaveOut), order.end());
        std::vector<std::string> lines;
        for (const int track : order) lines.push_back(TrackCountLine(parts_.tracks, parts_.vehicles, track));

        platform::DialogRequest request;
        request.name = dialogName;
        request.title = kTrackSelectDialogName;
        request.controls = {TappedList(s::kTrack, "", lines)};
        request.buttons = {s::kReturn};
        request.closeButton = s::kReturn;
        const platform::DialogResult result = parts_.shell.RunDialog(request);
        if (result.button != s::kTrack) return -1;
        const std::string chosen = result.Value(s::kTrack);
        if (std::find(lines.begin(), lines.end(), chosen) != lines.end()) {
            const int track = parts_.tracks.FindTrackIndex(TrackNameOfLine(chosen));
            if (track != -1 && track != leaveOut) return track;
        }
        // A line that is not (or no longer) a track: the list is shown again.
        if (!guard.MayReopen(result)) return -1;
    }
}

void TrackSelectDialog::SelectYardFirst() {
    if (parts_.options.YardsEnabled != 1) return;
    core::TrackTables& tracks = parts_.tracks;
    std::vector<std::string> names;
    for (int i = 0; i < kSelectableYards; ++i) {
        const core::YardRecord yard = tracks.GetYardData(i);
        if (yard.inUse == 1) names.emplace_back(core::TextOf(yard.name));
    }
    std::stable_sort(names.begin(), names.end());
    const std::string current(core::TextOf(parts_.settings.GetSetupRecord().CurrentYard));

    platform::DialogRequest request;
    request.name = kYardSelectDialogName;
    request.controls = {TappedList(s::kYard, current, names)};
    request.buttons = {s::kNext, s::kReturn};
    request.closeButton = s::kReturn;
    const platform::DialogResult result = parts_.shell.RunDialog(request);
    if (result.button != s::kYard) return;
    const int yard = tracks.FindYardIndex(result.Value(s::kYard));
    if (yard == -1 || yard >= kSelectableYards) return;
    const core::SaveBatch batch(parts_.storeFiles);
    (void)tracks.SelectYard(yard);  // an existing yard: 0, or its own index when it is already current
    parts_.shell.Repaint();
}

}  // namespace ui
