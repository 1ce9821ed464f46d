#include "ui/dialogs/start_track_dialog.h"

#include <optional>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/text/text_helpers.h"
#include "inventory/tag_text.h"
#include "inventory/track_start.h"
#include "platform/shell.h"
#include "ui/dialogs/dialog_reopen_guard.h"

namespace ui {

namespace {

namespace d = start_dialog;

constexpr char kCaption[] = "Start Track Inventory";
const char* const kNameLabels[] = {d::kTrack1, d::kTrack2};
const char* const kOrientationLabels[] = {d::kTrack1Orientation, d::kTrack2Orientation};
const char* const kSpotLabels[] = {d::kTrack1UseSpots, d::kTrack2UseSpots};

std::vector<std::string> OrientationChoices() {
    std::vector<std::string> texts;
    for (int code = core::kNorthSouth; code <= core::kEastWest; ++code) texts.emplace_back(core::OrientationText(code));
    return texts;
}

// A list entry may carry a description after " - ": the track's name is what stands before the last one.
std::string EntryName(std::string text) {
    const std::size_t cut = text.rfind(" - ");
    if (cut != std::string::npos) text.resize(cut);
    if (text.size() > core::kTrackNameSize - 1) text.resize(core::kTrackNameSize - 1);
    return text;
}

platform::DialogRequest BuildRequest(const inventory::TrackStart& start, const inventory::ActiveTracks& running) {
    using Kind = platform::DialogControl::Kind;
    const bool yards = start.YardsInUse();
    const std::vector<std::string> tracks = start.TrackChoices();

    platform::DialogRequest request;
    request.name = kStartTrackDialogName;
    if (yards) {
        platform::DialogControl yardList{d::kYard, Kind::List, start.CurrentYard(), start.YardChoices()};
        yardList.answersOnChoice = true;  // a yard chosen becomes current and refills the track lists
        request.controls.push_back(yardList);
    }
    for (int slot = 0; slot < inventory::kSlotCount; ++slot) {
        const inventory::TrackStartSlot shown = start.Slot(running, slot);
        platform::DialogControl trackList{kNameLabels[slot], Kind::List, shown.name, tracks};
        trackList.editable = true;  // a new track's name may be typed
        trackList.maxLength = core::kTrackNameSize - 1;
        // Choosing a track shows its "Use track spots" below it.
        trackList.answersOnChoice = !yards;
        trackList.enabled = !shown.running;
        platform::DialogControl orientationList{kOrientationLabels[slot], Kind::List,
                                                std::string(core::OrientationText(shown.orientation)),
                                                OrientationChoices()};
        orientationList.enabled = !shown.running;
        request.controls.push_back(trackList);
        request.controls.push_back(orientationList);
        if (!yards) {
            platform::DialogControl useSpots{kSpotLabels[slot], Kind::Check, shown.useSpots ? "1" : "0", {}};
            useSpots.enabled = !shown.running;
            request.controls.push_back(useSpots);
        }
    }
    request.buttons = {d::kOkButton, d::kCancelButton};
    return request;
}

inventory::TrackStartEntries Entries(const platform::DialogResult& result) {
    inventory::TrackStartEntries entries;
    for (int slot = 0; slot < inventory::kSlotCount; ++slot) {
        entries[slot].name = EntryName(result.Value(kNameLabels[slot]));
        entries[slot].orientation = inventory::OrientationChoice(result.Value(kOrientationLabels[slot]));
        entries[slot].useSpots = result.Value(kSpotLabels[slot]) == "1" ? 1 : 0;
    }
    return entries;
}

}  // namespace

void StartTrackDialog::Run(inventory::TrackStart& start) {
    const inventory::ActiveTracks running = start.Running();
    platform::DialogRequest request = BuildRequest(start, running);
    DialogReopenGuard guard;
    inventory::TrackStartEntries entries;
    for (;;) {
        const platform::DialogResult result = shell_.RunDialog(request);
        if (result.button == d::kTrack1 || result.button == d::kTrack2) {
            // A track chosen in a list: the check box below it shows that track's use of spots; everything
            // else stays as entered.
            const bool first = result.button == d::kTrack1;
            request.controls = result.controls;
            if (const std::optional<bool> uses = start.UsesSpots(EntryName(result.Value(result.button)))) {
                for (platform::DialogControl& control : request.controls) {
                    if (control.label == (first ? d::kTrack1UseSpots : d::kTrack2UseSpots))
                        control.value = *uses ? "1" : "0";
                }
            }
            continue;
        }
        if (result.button == d::kYard || (result.button == d::kOkButton && start.YardsInUse())) {
            const platform::Status chosen = start.ChooseYard(result.Value(d::kYard), running);
            if (!chosen.ok()) {
                shell_.MessageBox(std::string(chosen.message()), kCaption, platform::BoxButtons::Ok,
                                  platform::BoxIcon::Error);
                if (!guard.MayReopen(result)) return;
            }
            if (result.button == d::kYard || !chosen.ok()) {
                request = BuildRequest(start, running);
                continue;
            }
        }
        if (result.button != d::kOkButton) return;

        entries = Entries(result);
        const platform::Status checked = inventory::TrackStart::Check(running, entries);
        if (checked.ok()) break;
        shell_.MessageBox(std::string(checked.message()), kCaption, platform::BoxButtons::Ok, platform::BoxIcon::Error);
        if (!guard.MayReopen(result)) {
            start.ClosedAfterRefusals();
            return;
        }
        request.controls = result.controls;
    }
    start.Start(running, entries);
}

}  // namespace ui
