#include "core/records/record_layout.h"
#include "inventory/active_tracks.h"
#include "ui/screens/screen_parts.h"
#include "ui/screens/screen_text.h"

namespace ui::screens {

void ActiveTracks(const ScreenSources& s, ScreenWriter& out) {
    const inventory::ActiveTracks& active = s.activeTracks;
    static constexpr const char* kTitles[] = {"Active Track 1", "Active Track 2"};
    for (int slot = 0; slot < inventory::kSlotCount; ++slot) {
        const int top = slot == 0 ? 5 : out.Y() + 10;
        out.Band(kTitles[slot], top, top + 30, Blue(32, Weight::Bold));
        const std::string_view name = core::TextOf(active.trackName[slot]);
        if (name.empty()) {
            out.Next("Name: Not assigned", 20, Black(24));
            continue;
        }
        out.Next("Name: " + std::string(name), 20, Black(24));
        out.Next("Orientation: " + std::string(ScreenOrientationText(active.orientation[slot])), 20, Black(24));
        out.Next(active.useSpots[slot] != 0 ? "Uses spot positions: Yes" : "Uses spot positions: No", 20, Black(24));
    }
    out.MenuButton();
}

void Spot(const ScreenSources& s, ScreenWriter& out) {
    out.Band("Current Spot Tag", 5, 35, Blue(32, Weight::Bold));
    const inventory::PendingSpot& spot = s.pendingSpot;
    out.Space(8);
    if (spot.pending != 1) {
        out.Next("No Active Spot Tag", 22, Black(24));
        out.MenuButton();
        return;
    }
    const std::string_view trackName = core::TextOf(spot.trackName);
    const int track = s.tracks.FindTrackIndex(trackName);
    const int orientation = track >= 0 ? s.tracks.GetTrackData(track).orientation : 0;
    std::string spotName(core::TextOf(spot.spotText));
    if (track >= 0 && spot.spotIndex >= 0 && spot.spotIndex < core::kSpotCount) {
        spotName = std::string(core::TextOf(s.tracks.GetSpotCodeData(track).names[spot.spotIndex]));
    }
    out.Next("Track Name: " + std::string(trackName), 22, Black(24));
    out.Space(8);
    out.Next("Orientation: " + std::string(ScreenOrientationText(orientation)), 22, Black(24));
    out.Space(8);
    out.Next("Spot Name: " + spotName + Format(" - %d", static_cast<int>(spot.spotIndex) + 1), 22, Black(24));
    out.MenuButton();
}

}  // namespace ui::screens
