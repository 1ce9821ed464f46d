#include "inventory/spot_tags.h"

#include <cstdio>

#include "core/records/record_layout.h"
#include "inventory/tag_text.h"

namespace inventory {

namespace {

constexpr int kLowestNumberedSpot = 1;
constexpr int kHighestNumberedSpot = 99;

void RefuseSpot(platform::Shell& shell, const char* text) {
    shell.MessageBox(text, "Spot Tag Read", platform::BoxButtons::Ok, platform::BoxIcon::Error);
}

}  // namespace

// Positions 0-3 hold "SPOT", 4-13 the track and 14-18 the spot; the last character is not used.
// "SPOTYARD7     12   " gives "YARD7" and "12   ". The text must have its full length, since
// substr throws when the start lies past the end.
SpotTag ParseSpotTag(const core::DecodedTagRecord& record) {
    SpotTag tag;
    const std::string text = TwentyCharacterText(record);
    if (text.compare(0, 4, "SPOT") != 0) return tag;
    tag.isSpotTag = true;
    tag.trackName = TrimTrailingBlanksKeepFirst(std::string_view(text).substr(4, 10));
    tag.spotText = text.substr(14, 5);
    return tag;
}

SpotTags::SpotTags(InventoryContext& context) : context_(context) {}

void SpotTags::NewSpotTagRead(const core::DecodedTagRecord& currentTag) {
    core::FunctionTrace trace(context_.diagnostics, "NewSpotTagRead");
    context_.sound.PlaySync(platform::kOtherTagSound);

    const SpotTag tag = ParseSpotTag(currentTag);
    if (!tag.isSpotTag) return;

    ActiveTracks active = context_.state.GetActiveTracks();
    if (SlotOfTrack(active, tag.trackName) == kNoSlot) {
        RefuseSpot(context_.shell,
                   "The track named in the Spot tag is not one of the currently active tracks.  Please read the "
                   "appropriate Track tag before reading the Spot tag.");
        return;
    }
    const int trackIndex = context_.tracks.FindTrackIndex(tag.trackName);
    if (trackIndex == -1) return;

    std::string spotText = tag.spotText;
    int spotIndex = context_.tracks.FindSpotCode(trackIndex, spotText);
    if (spotIndex == -1) {
        // A spot the track has no name for may be given by its number: "12" followed by blanks.
        const std::size_t blank = spotText.find(' ');
        const int number = blank == std::string::npos ? 0 : LeadingNumber(spotText.substr(0, blank));
        if (blank == std::string::npos || number < kLowestNumberedSpot || number > kHighestNumberedSpot) {
            RefuseSpot(context_.shell,
                       "The spot named in the Spot tag is not assignd to this track.  Please assign the spot name to "
                       "this track by goint to the Setup/Track Setup menu item.");
            return;
        }
        spotText.resize(blank);
        spotIndex = number;
    }

    char line[64];
    std::snprintf(line, sizeof line, "SPOT,\"%s\",\"%s\"\r\n", tag.trackName.c_str(), spotText.c_str());
    context_.diagnostics.WriteTagDataLog(line);

    PendingSpot pending{};
    pending.pending = 1;
    core::SetText(pending.trackName, tag.trackName.c_str());
    core::SetText(pending.spotText, spotText.c_str());
    pending.spotIndex = spotIndex;
    context_.state.SetPendingSpot(pending);

    core::TrackRecord track = context_.tracks.GetTrackData(trackIndex);
    track.useSpots = 1;
    context_.tracks.UpdateTrackData(trackIndex, track, core::Saving::Now);

    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!SlotActive(active, slot) || SlotName(active, slot) != tag.trackName) continue;
        active.useSpots[slot] = 1;
        active.nextSpot[slot] = spotIndex;
        active.nextSpot[1 - slot] = kNoSpot;
    }
    context_.state.SetActiveTracks(active);

    ShowScreen(context_.shell, kSpotScreen);
}

}  // namespace inventory
