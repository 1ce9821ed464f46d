/*
 * Collects names and settings for the two track slots in a dialog, stores them in the track tables
 * and makes those tracks active. Control runs in three stages: the dialog loop, which repeats
 * until the entries pass the check; the filling of the free slots from the stored records; and the
 * questions about vehicles already standing on a newly started track. A copy of the active tracks
 * taken at the beginning tells which slots were running, and their settings are left as they are.
 * With yards in use the dialog offers a yard list and leaves out the spot check boxes.
 */
#include "inventory/start_track.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/records/record_layout.h"
#include "core/text/ascii_text.h"
#include "core/text/text_helpers.h"
#include "inventory/dialog_reopen_guard.h"
#include "inventory/tag_text.h"

namespace inventory {

namespace {

constexpr char kCaption[] = "Start Track Inventory";

// Walks the codes from first to last, both included, so the orientation codes must stay
// consecutive.
std::vector<std::string> OrientationChoices() {
    std::vector<std::string> texts;
    for (int code = core::kNorthSouth; code <= core::kEastWest; ++code) texts.emplace_back(core::OrientationText(code));
    return texts;
}

// A list entry may carry a description after " - ": the track's name is what stands before the last one.
std::string EntryName(std::string text) {
    // Searching from the end keeps an earlier " - " in the name: "EAST - LEAD - north end" gives
    // "EAST - LEAD".
    const std::size_t cut = text.rfind(" - ");
    if (cut != std::string::npos) text.resize(cut);
    // The same limit as the list's maxLength, applied after the description is gone.
    if (text.size() > core::kTrackNameSize - 1) text.resize(core::kTrackNameSize - 1);
    return text;
}

// Both forms mean that the slot stays free: a cleared field and the list's own entry for no track.
bool NoTrack(const std::string& name) { return name.empty() || name == kNoTrackName; }

// The vehicles of a track, first to last, following its list at most once around the table.
std::vector<int> VehiclesOnTrack(const core::TrackTables& tracks, const core::RailVehicles& vehicles, int track) {
    std::vector<int> order;
    // Marks the vehicles already visited, so that a damaged list which points back to itself still
    // ends: 4, 9, 4 gives 4 and 9. An index outside the table, such as -1, ends the walk too.
    std::vector<bool> seen(core::kRailVehicleCount, false);
    int i = tracks.GetTrackStatus(track).firstVehicle;
    while (i >= 0 && i < core::kRailVehicleCount && !seen[static_cast<std::size_t>(i)]) {
        seen[static_cast<std::size_t>(i)] = true;
        order.push_back(i);
        i = vehicles.GetRailCarData(i).nextOnTrack;
    }
    return order;
}

}  // namespace

StartTrackDialog::StartTrackDialog(InventoryContext& context) : context_(context) {}

// Read from the options at each call. It decides the dialog's layout, whether the phantom track is
// listed and whether StoreTrack takes over the use of spots.
bool StartTrackDialog::YardsInUse() const { return context_.settings.GetOptionsRecord().YardsEnabled == 1; }

std::vector<std::string> StartTrackDialog::TrackChoices() const {
    std::vector<std::string> names;
    // Stops before the phantom track, which is not sorted with the others but added at the end
    // when yards are not in use.
    for (int i = 0; i < core::kPhantomTrack; ++i) {
        const core::TrackRecord track = context_.tracks.GetTrackData(i);
        if (track.inUse == 1) names.emplace_back(core::TextOf(track.name));
    }
    std::sort(names.begin(), names.end());
    // Inserted after sorting, so that the choice of no track stays at the top.
    names.insert(names.begin(), std::string(kNoTrackName));
    if (!YardsInUse()) {
        const core::TrackRecord phantom = context_.tracks.GetTrackData(core::kPhantomTrack);
        if (phantom.inUse == 1) names.emplace_back(core::TextOf(phantom.name));
    }
    return names;
}

// Takes its values from the active tracks and the setup, not from what was typed; StartTrack
// copies the answered controls over the request when entries must be kept.
platform::DialogRequest StartTrackDialog::BuildRequest(const ActiveTracks& active) const {
    using Kind = platform::DialogControl::Kind;
    namespace d = start_dialog;
    const std::vector<std::string> tracks = TrackChoices();
    const std::string defaultOrientation(core::OrientationText(DefaultOrientationCode(context_.settings)));

    platform::DialogRequest request;
    request.name = kStartTrackDialogName;
    const char* const nameLabels[] = {d::kTrack1, d::kTrack2};
    const char* const orientationLabels[] = {d::kTrack1Orientation, d::kTrack2Orientation};
    const char* const spotLabels[] = {d::kTrack1UseSpots, d::kTrack2UseSpots};
    if (YardsInUse()) {
        std::vector<std::string> yards;
        for (int i = 0; i < core::kYardCount; ++i) {
            const core::YardRecord yard = context_.tracks.GetYardData(i);
            if (yard.inUse == 1) yards.emplace_back(core::TextOf(yard.name));
        }
        const core::SetupRecord setup = context_.settings.GetSetupRecord();
        platform::DialogControl yardList{d::kYard, Kind::List, std::string(core::TextOf(setup.CurrentYard)), yards};
        yardList.answersOnChoice = true;  // a yard chosen becomes current and refills the track lists
        request.controls.push_back(yardList);
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        std::string name(kNoTrackName);
        std::string orientation = defaultOrientation;
        std::string spots = "0";
        if (SlotActive(active, slot)) {
            // A running slot is shown as it is (its controls are disabled on the device).
            name = std::string(SlotName(active, slot));
            const int track = context_.tracks.FindTrackIndex(name);
            // A running track that is no longer in the tables is shown with the default
            // orientation.
            if (track != -1) orientation = core::OrientationText(context_.tracks.GetTrackData(track).orientation);
            spots = active.useSpots[slot] == 1 ? "1" : "0";
        }
        const bool running = SlotActive(active, slot);
        platform::DialogControl trackList{nameLabels[slot], Kind::List, name, tracks};
        trackList.editable = true;  // a new track's name may be typed
        trackList.maxLength = core::kTrackNameSize - 1;
        // Choosing a track shows its "Use track spots" below it.
        trackList.answersOnChoice = !YardsInUse();
        // A running slot is shown but cannot be edited; StartTrack also ignores its answered
        // values, so the rule does not rest on the dialog alone.
        trackList.enabled = !running;
        platform::DialogControl orientationList{orientationLabels[slot], Kind::List, orientation, OrientationChoices()};
        orientationList.enabled = !running;
        request.controls.push_back(trackList);
        request.controls.push_back(orientationList);
        if (!YardsInUse()) {
            platform::DialogControl useSpots{spotLabels[slot], Kind::Check, spots, {}};
            useSpots.enabled = !running;
            request.controls.push_back(useSpots);
        }
    }
    request.buttons = {d::kOkButton, d::kCancelButton};
    return request;
}

// An empty result means accepted. Track 1 must be named while track 2 may stay free; "EAST" in
// both is refused. Names of running slots take part as well, so a new track cannot repeat a
// running one.
std::string StartTrackDialog::Check(const Entry& track1, const Entry& track2) {
    if (core::IsBlankText(track1.name) == 1 || track1.name == kNoTrackName) {
        return "Valid name was not entered in track 1 field";
    }
    if (!NoTrack(track2.name) && track2.name == track1.name)
        return "Track 1 and Track 2 fields cannot have the same name.";
    return {};
}

// Finds the track by name or adds it, then writes the entered settings. Returns its index, or -1
// when it could not be added, which the caller reports.
int StartTrackDialog::StoreTrack(const Entry& entry) {
    int index = context_.tracks.FindTrackIndex(entry.name);
    if (index == -1) {
        core::TrackRecord track;
        // Clears the whole record, so that the fields not set below start as zero instead of
        // holding leftover memory.
        std::memset(&track, 0, sizeof track);
        core::SetText(track.name, entry.name.c_str());
        // An orientation of 0 means none was chosen: a new track takes the default, while an
        // existing one keeps its own further down.
        track.orientation = entry.orientation != 0 ? entry.orientation : DefaultOrientationCode(context_.settings);
        track.useSpots = entry.useSpots;
        track.sendT94 = 1;
        core::TrackStatusRecord status;
        std::memset(&status, 0, sizeof status);
        // An empty list is marked by -1, because 0 is a valid vehicle index. A status left at zero
        // would claim that vehicle 0 stands on the track.
        status.firstVehicle = -1;
        status.lastVehicle = -1;
        index = context_.tracks.AddTrackData(track, status);
        if (index == -1) return -1;
        context_.storeFiles.SaveRailCarFile();
    }
    core::TrackRecord track = context_.tracks.GetTrackData(index);
    if (entry.orientation != 0) track.orientation = entry.orientation;
    // With yards in use the dialog has no spot check box, so the entry says nothing about spots
    // and must not overwrite the stored setting.
    if (!YardsInUse()) track.useSpots = entry.useSpots;
    context_.tracks.UpdateTrackData(index, track, true);
    return index;
}

// Leaving the dialog by any button other than OK returns before a track is stored or made active.
// A yard chosen on the way remains chosen.
void StartTrackDialog::StartTrack() {
    core::FunctionTrace trace(context_.diagnostics, "StartTrack");
    namespace d = start_dialog;
    // The slots as they were when the dialog opened. Later steps compare with this copy to tell
    // running slots from newly started ones.
    const ActiveTracks kept = context_.state.GetActiveTracks();

    platform::DialogRequest request = BuildRequest(kept);
    DialogReopenGuard guard;
    // Declared outside the loop because the accepted entries are used after it ends.
    Entry entries[kSlotCount];
    for (;;) {
        const platform::DialogResult result = context_.shell.RunDialog(request);
        if (result.button == d::kTrack1 || result.button == d::kTrack2) {
            // A track chosen in a list: the check box below it shows that track's use of spots; everything
            // else stays as entered.
            const bool first = result.button == d::kTrack1;
            // Carries over what was entered so far; building the request anew here would lose it.
            request.controls = result.controls;
            const int track = context_.tracks.FindTrackIndex(EntryName(result.Value(result.button)));
            // A typed name that is not in the tables yet has no stored setting, so the check box
            // stays as it is.
            if (track != -1) {
                const bool uses = context_.tracks.GetTrackData(track).useSpots == 1;
                for (platform::DialogControl& control : request.controls) {
                    if (control.label == (first ? d::kTrack1UseSpots : d::kTrack2UseSpots))
                        control.value = uses ? "1" : "0";
                }
            }
            continue;
        }
        if (result.button == d::kYard) {
            if (!ChooseYard(result.Value(d::kYard), kept)) {
                if (!guard.MayReopen(result)) return;
            }
            // Needed in both cases: after a change it lists the tracks anew, after a refusal it
            // puts the current yard back on display.
            request = BuildRequest(kept);
            continue;
        }
        if (result.button != d::kOkButton) return;

        if (YardsInUse()) {
            const std::string yard = result.Value(d::kYard);
            const core::SetupRecord setup = context_.settings.GetSetupRecord();
            // Covers a yard that arrives together with OK. It is chosen before the tracks are
            // looked up or stored, so that this happens under the new yard. An unchanged yard
            // skips the step.
            if (!yard.empty() && !core::EqualIgnoringCase(yard, core::TextOf(setup.CurrentYard)) &&
                !ChooseYard(yard, kept)) {
                if (!guard.MayReopen(result)) return;
                request = BuildRequest(kept);
                continue;
            }
        }

        const char* const nameLabels[] = {d::kTrack1, d::kTrack2};
        const char* const orientationLabels[] = {d::kTrack1Orientation, d::kTrack2Orientation};
        const char* const spotLabels[] = {d::kTrack1UseSpots, d::kTrack2UseSpots};
        for (int slot = 0; slot < kSlotCount; ++slot) {
            Entry& entry = entries[slot];
            if (SlotActive(kept, slot)) {
                // For a running slot the name alone is filled in, because Check needs it to find
                // duplicates; the slot is skipped when the entries are stored.
                entry.name = std::string(SlotName(kept, slot));  // a running slot cannot be changed here
                continue;
            }
            entry.name = EntryName(result.Value(nameLabels[slot]));
            entry.orientation = OrientationChoice(result.Value(orientationLabels[slot]));
            entry.useSpots = result.Value(spotLabels[slot]) == "1" ? 1 : 0;
        }
        const std::string refusal = Check(entries[0], entries[1]);
        if (refusal.empty()) break;
        context_.shell.MessageBox(refusal, kCaption, platform::BoxButtons::Ok, platform::BoxIcon::Error);
        if (!guard.MayReopen(result)) {
            context_.diagnostics.WriteMaintLog("Start Track Inventory closed after repeated refused entries");
            return;
        }
        // Shows the refused entries again for correction instead of starting from the defaults.
        request.controls = result.controls;
    }

    // Starting from the kept copy carries running slots over unchanged; the free slots are filled
    // in below.
    ActiveTracks active = kept;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (SlotActive(kept, slot)) continue;  // running: orientation, heading and start number stay
        const Entry& entry = entries[slot];
        if (NoTrack(entry.name)) {
            // Clearing the name leaves the slot without a track. This is the normal result when
            // track 2 is not used.
            std::memset(active.trackName[slot], 0, sizeof active.trackName[slot]);
            continue;
        }
        const int track = StoreTrack(entry);
        if (track == -1) {
            context_.diagnostics.DataTrap(
                slot == 0 ? "Could not find track 1 - StartTrack" : "Could not find track 2 - StartTrack", -1, 0);
            // Leaves before SetActiveTracks, so the slots stay as they were before the command.
            return;
        }
        // The slot is filled from the stored record and not from the entry, whose orientation may
        // be 0 for no choice and which lacks the spot setting when yards are in use.
        const core::TrackRecord stored = context_.tracks.GetTrackData(track);
        core::SetText(active.trackName[slot], entry.name.c_str());
        active.orientation[slot] = stored.orientation;
        active.useSpots[slot] = stored.useSpots;
        active.heading[slot] = kNoHeading;
        active.nextSpot[slot] = kNoSpot;
        active.startNumber[slot] = kStartedFromMenu;
    }
    const bool twoTracks = SlotActive(active, 1);
    // Slot 1 counts as last used when it holds a track, otherwise slot 0.
    active.lastTrackUsed = twoTracks ? 1 : 0;
    // The new tracks become active before the vehicle questions below, whose answers do not undo
    // the start.
    context_.state.SetActiveTracks(active);
    if (twoTracks) context_.compass.CompassOn();

    // The vehicles already on a newly started track.
    const char* const faults[] = {"Could not find track 1 - StartTrack", "Could not find track 2 - StartTrack"};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string name(SlotName(active, slot));
        // With "EAST" running in slot 0 and "WEST" newly started in slot 1, the first name is
        // unchanged and skipped, and the second may lead to a question.
        const bool changed = name != SlotName(kept, slot);
        if (!changed || NoTrack(name)) continue;
        const int track = context_.tracks.FindTrackIndex(name);
        if (track == -1) {
            context_.diagnostics.DataTrap(faults[slot], -1, 0);
            return;
        }
        // An empty track, marked by -1, needs no question.
        if (context_.tracks.GetTrackStatus(track).firstVehicle != -1) AskAboutVehicles(track, name);
    }
    context_.shell.Repaint();
}

// False means refused because a track is active. True means the dialog may go on, which includes
// an empty name, the yard already current and a name that is not found; none of these changes the
// yard.
bool StartTrackDialog::ChooseYard(const std::string& yard, const ActiveTracks& active) {
    const core::SetupRecord setup = context_.settings.GetSetupRecord();
    if (yard.empty() || core::EqualIgnoringCase(yard, core::TextOf(setup.CurrentYard))) return true;
    if (SlotActive(active, 0) || SlotActive(active, 1)) {
        context_.shell.MessageBox("You cannot change the yardd if there is an active track.", kCaption,
                                  platform::BoxButtons::Ok, platform::BoxIcon::Error);
        return false;
    }
    const int index = context_.tracks.FindYardIndex(yard);
    if (index != -1) {
        // The batch needs a name: a nameless temporary would be destroyed before SelectYard runs,
        // while this one lasts to the end of the block.
        const core::SaveBatch batch(context_.storeFiles);
        (void)context_.tracks.SelectYard(index);  // an existing yard: always 0
    }
    return true;
}

// Two questions give three outcomes: Yes to the first leaves the vehicles in place for new ones to
// follow, otherwise the second decides between moving and deleting them.
void StartTrackDialog::AskAboutVehicles(int track, const std::string& name) {
    char text[240];
    std::snprintf(text, sizeof text,
                  "There are railcars on the %s track.  Do you want to append the new cars to the end of the track?",
                  name.c_str());
    if (context_.shell.MessageBox(text, kCaption, platform::BoxButtons::YesNo, platform::BoxIcon::Question) ==
        platform::BoxResult::Yes) {
        return;
    }
    std::snprintf(text, sizeof text,
                  "Do you want the rail cars currently on the %s track moved to the phantom track?  If not, they "
                  "will be deleted.",
                  name.c_str());
    // Any answer but Yes means delete.
    const bool move = context_.shell.MessageBox(text, kCaption, platform::BoxButtons::YesNo,
                                                platform::BoxIcon::Question) == platform::BoxResult::Yes;
    // The list is collected in full before the first change, because moving or deleting a vehicle
    // alters the links the walk follows.
    const std::vector<int> vehicles = VehiclesOnTrack(context_.tracks, context_.vehicles, track);
    for (const int vehicle : vehicles) {
        if (move) {
            // The vehicle is taken off its present track first and then put on the phantom track.
            context_.vehicles.DeleteRailCarFromTrack(vehicle);
            context_.vehicles.MoveToPhantomTrack(vehicle);
        } else {
            // A vehicle whose delete is refused (a damaged track list, reported) stays on the track: nothing
            // is lost, and the list is mended at the next start.
            (void)context_.vehicles.DeleteRailCarData(vehicle, true);
        }
    }
    if (move) {
        std::snprintf(text, sizeof text, "The old railcars on the %s track were moved to the Phantom track.",
                      name.c_str());
    } else {
        std::snprintf(text, sizeof text, "The old railcars on the %s track have been deleted.", name.c_str());
    }
    context_.shell.MessageBox(text, kCaption, platform::BoxButtons::Ok, platform::BoxIcon::Information);
}

}  // namespace inventory
