#include "inventory/track_start.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "core/text/ascii_text.h"
#include "core/text/text_helpers.h"

namespace inventory {

namespace {

constexpr char kCaption[] = "Start Track Inventory";

bool NoTrack(const std::string& name) { return name.empty() || name == kNoTrackName; }

// The vehicles of a track, first to last, following its list at most once around the table.
std::vector<int> VehiclesOnTrack(const core::TrackTables& tracks, const core::RailVehicles& vehicles, int track) {
    std::vector<int> order;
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

TrackStart::TrackStart(InventoryContext& context) : context_(context) {}

void TrackStart::OpenDialog() {
    core::FunctionTrace trace(context_.diagnostics, "StartTrack");
    context_.forms.StartTrack(*this);
}

bool TrackStart::YardsInUse() const { return context_.settings.GetOptionsRecord().YardsEnabled == 1; }

std::vector<std::string> TrackStart::TrackChoices() const {
    std::vector<std::string> names;
    for (int i = 0; i < core::kPhantomTrack; ++i) {
        const core::TrackRecord track = context_.tracks.GetTrackData(i);
        if (track.inUse == 1) names.emplace_back(core::TextOf(track.name));
    }
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), std::string(kNoTrackName));
    if (!YardsInUse()) {
        const core::TrackRecord phantom = context_.tracks.GetTrackData(core::kPhantomTrack);
        if (phantom.inUse == 1) names.emplace_back(core::TextOf(phantom.name));
    }
    return names;
}

std::vector<std::string> TrackStart::YardChoices() const {
    std::vector<std::string> yards;
    for (int i = 0; i < core::kYardCount; ++i) {
        const core::YardRecord yard = context_.tracks.GetYardData(i);
        if (yard.inUse == 1) yards.emplace_back(core::TextOf(yard.name));
    }
    return yards;
}

std::string TrackStart::CurrentYard() const {
    return std::string(core::TextOf(context_.settings.GetSetupRecord().CurrentYard));
}

ActiveTracks TrackStart::Running() const { return context_.state.GetActiveTracks(); }

TrackStartSlot TrackStart::Slot(const ActiveTracks& running, int slot) const {
    TrackStartSlot shown{std::string(kNoTrackName), DefaultOrientationCode(context_.settings), false, false};
    if (!SlotActive(running, slot)) return shown;
    shown.running = true;
    shown.name = std::string(SlotName(running, slot));
    const int track = context_.tracks.FindTrackIndex(shown.name);
    if (track != -1) shown.orientation = context_.tracks.GetTrackData(track).orientation;
    shown.useSpots = running.useSpots[slot] == 1;
    return shown;
}

std::optional<bool> TrackStart::UsesSpots(const std::string& name) const {
    const int track = context_.tracks.FindTrackIndex(name);
    if (track == -1) return std::nullopt;
    return context_.tracks.GetTrackData(track).useSpots == 1;
}

platform::Status TrackStart::Check(const ActiveTracks& running, TrackStartEntries& entries) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (SlotActive(running, slot)) entries[slot] = {std::string(SlotName(running, slot)), 0, 0};
    }
    const TrackStartEntry& track1 = entries[0];
    const TrackStartEntry& track2 = entries[1];
    if (core::IsBlankText(track1.name) == 1 || track1.name == kNoTrackName) {
        return platform::Status::Refused("Valid name was not entered in track 1 field");
    }
    if (!NoTrack(track2.name) && track2.name == track1.name) {
        return platform::Status::Refused("Track 1 and Track 2 fields cannot have the same name.");
    }
    return platform::Status::Ok();
}

int TrackStart::StoreTrack(const TrackStartEntry& entry) {
    int index = context_.tracks.FindTrackIndex(entry.name);
    if (index == -1) {
        core::TrackRecord track;
        std::memset(&track, 0, sizeof track);
        core::SetText(track.name, entry.name.c_str());
        track.orientation = entry.orientation != 0 ? entry.orientation : DefaultOrientationCode(context_.settings);
        track.useSpots = entry.useSpots;
        track.sendT94 = 1;
        core::TrackStatusRecord status;
        std::memset(&status, 0, sizeof status);
        status.firstVehicle = -1;
        status.lastVehicle = -1;
        index = context_.tracks.AddTrackData(track, status);
        if (index == -1) return -1;
        context_.storeFiles.SaveRailCarFile();
    }
    core::TrackRecord track = context_.tracks.GetTrackData(index);
    if (entry.orientation != 0) track.orientation = entry.orientation;
    if (!YardsInUse()) track.useSpots = entry.useSpots;
    context_.tracks.UpdateTrackData(index, track, core::Saving::Now);
    return index;
}

void TrackStart::Start(const ActiveTracks& running, const TrackStartEntries& entries) {
    ActiveTracks active = running;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (SlotActive(running, slot)) continue;  // running: orientation, heading and start number stay
        const TrackStartEntry& entry = entries[slot];
        if (NoTrack(entry.name)) {
            std::memset(active.trackName[slot], 0, sizeof active.trackName[slot]);
            continue;
        }
        const int track = StoreTrack(entry);
        if (track == -1) {
            context_.diagnostics.DataTrap(
                slot == 0 ? "Could not find track 1 - StartTrack" : "Could not find track 2 - StartTrack", -1, 0);
            return;
        }
        const core::TrackRecord stored = context_.tracks.GetTrackData(track);
        core::SetText(active.trackName[slot], entry.name.c_str());
        active.orientation[slot] = stored.orientation;
        active.useSpots[slot] = stored.useSpots;
        active.heading[slot] = kNoHeading;
        active.nextSpot[slot] = kNoSpot;
        active.startNumber[slot] = kStartedFromMenu;
    }
    const bool twoTracks = SlotActive(active, 1);
    active.lastTrackUsed = twoTracks ? 1 : 0;
    context_.state.SetActiveTracks(active);
    if (twoTracks) context_.compass.CompassOn();

    // The vehicles already on a newly started track.
    const char* const faults[] = {"Could not find track 1 - StartTrack", "Could not find track 2 - StartTrack"};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string name(SlotName(active, slot));
        const bool changed = name != SlotName(running, slot);
        if (!changed || NoTrack(name)) continue;
        const int track = context_.tracks.FindTrackIndex(name);
        if (track == -1) {
            context_.diagnostics.DataTrap(faults[slot], -1, 0);
            return;
        }
        if (context_.tracks.GetTrackStatus(track).firstVehicle != -1) AskAboutVehicles(track, name);
    }
    context_.shell.Repaint();
}

void TrackStart::ClosedAfterRefusals() {
    context_.diagnostics.WriteMaintLog("Start Track Inventory closed after repeated refused entries");
}

platform::Status TrackStart::ChooseYard(const std::string& yard, const ActiveTracks& running) {
    if (yard.empty() || core::EqualIgnoringCase(yard, CurrentYard())) return platform::Status::Ok();
    if (SlotActive(running, 0) || SlotActive(running, 1)) {
        return platform::Status::Refused("You cannot change the yardd if there is an active track.");
    }
    const int index = context_.tracks.FindYardIndex(yard);
    if (index != -1) {
        const core::SaveBatch batch(context_.storeFiles);
        (void)context_.tracks.SelectYard(index);  // an existing yard: always 0
    }
    return platform::Status::Ok();
}

void TrackStart::AskAboutVehicles(int track, const std::string& name) {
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
    const bool move = context_.shell.MessageBox(text, kCaption, platform::BoxButtons::YesNo,
                                                platform::BoxIcon::Question) == platform::BoxResult::Yes;
    const std::vector<int> vehicles = VehiclesOnTrack(context_.tracks, context_.vehicles, track);
    for (const int vehicle : vehicles) {
        if (move) {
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
