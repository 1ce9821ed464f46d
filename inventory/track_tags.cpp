#include "inventory/track_tags.h"

#include <cstdio>
#include <cstring>

#include "core/records/record_layout.h"
#include "inventory/tag_text.h"

namespace inventory {

namespace {

constexpr int kReversingNumber = 50;

std::uint8_t OrientationOfLetter(char letter) {
    switch (letter) {
        case 'N':
            return core::kNorthSouth;
        case 'S':
            return core::kSouthNorth;
        case 'W':
            return core::kWestEast;
        case 'E':
            return core::kEastWest;
        default:
            return 0;
    }
}

// The log's text of an orientation letter ("none" for any other character).
const char* LetterText(char letter) {
    switch (letter) {
        case 'N':
            return "North-South";
        case 'S':
            return "South-North";
        case 'W':
            return "West-East";
        case 'E':
            return "East-West";
        default:
            return "none";
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Relies on the four codes being consecutive, with kNorthSouth the lowest and kEastWest the
// highest.
bool ValidOrientation(std::uint8_t code) { return code >= core::kNorthSouth && code <= core::kEastWest; }

}  // namespace

TrackTag ParseTrackTag(const core::DecodedTagRecord& record) {
    TrackTag tag;
    // The filled text has 20 characters, so the fixed positions read below exist even for a short
    // tag. For example, "TRKN07MAIN      YS" gives North-South, number 7, name "MAIN" and spots
    // numbered from the South/East end.
    const std::string text = TwentyCharacterText(record);
    if (text.compare(0, 3, "TRK") != 0) return tag;
    tag.isTrackTag = true;
    tag.orientationLetter = text[3];
    tag.orientation = OrientationOfLetter(text[3]);
    tag.number = IsDigit(text[4]) && IsDigit(text[5]) ? (text[4] - '0') * 10 + (text[5] - '0') : 0;
    tag.name = TrimTrailingBlanksKeepFirst(std::string_view(text).substr(6, 10));
    tag.useSpots = text[16] == 'Y' ? 1 : 0;
    tag.numberingLetter = text[17];
    if (tag.useSpots == 1) {
        if (text[17] == 'N' || text[17] == 'W') tag.numbering = core::kSpotsFromNorthWest;
        if (text[17] == 'S' || text[17] == 'E') tag.numbering = core::kSpotsFromSouthEast;
    }
    return tag;
}

std::uint8_t ReversedOrientation(std::uint8_t code) {
    switch (code) {
        case core::kNorthSouth:
            return core::kSouthNorth;
        case core::kSouthNorth:
            return core::kNorthSouth;
        case core::kWestEast:
            return core::kEastWest;
        case core::kEastWest:
            return core::kWestEast;
        default:
            return code;
    }
}

std::uint8_t EffectiveOrientation(const TrackTag& tag) {
    return tag.number >= kReversingNumber ? ReversedOrientation(tag.orientation) : tag.orientation;
}

// Going up in number keeps the end tag's letter and going down reverses it. With the letter "N",
// start 10 and end 60 give North-South, while start 60 and end 10 give South-North. Equal numbers,
// as when the same tag is read twice, give the same result as EffectiveOrientation: North-South
// for 10, South-North for 60.
std::uint8_t EndOrientation(int startNumber, const TrackTag& endTag) {
    const int e = endTag.number;
    if (startNumber < e) return endTag.orientation;
    if (startNumber > e) return ReversedOrientation(endTag.orientation);
    return e < kReversingNumber ? endTag.orientation : ReversedOrientation(endTag.orientation);
}

TrackTags::TrackTags(InventoryContext& context, TrackSending& sending) : context_(context), sending_(sending) {}

// An existing track is returned as it is stored; applying the tag's values to it is left to the
// caller. A new track is saved to both files at once, but only when the table has taken it.
int TrackTags::FindOrCreateTrack(const TrackTag& tag) {
    const int existing = context_.tracks.FindTrackIndex(tag.name);
    if (existing != -1) return existing;

    core::TrackRecord track;
    std::memset(&track, 0, sizeof track);
    core::SetText(track.name, tag.name.c_str());
    // A tag without an orientation letter creates the track with the setup's default orientation: a track
    // never holds an orientation that is none of the four.
    track.orientation = ValidOrientation(tag.orientation) ? tag.orientation : DefaultOrientationCode(context_.settings);
    track.useSpots = tag.useSpots;
    track.sendT94 = 1;
    core::TrackStatusRecord status;
    std::memset(&status, 0, sizeof status);
    // Zero would pass for a vehicle, because EndTrackInventory takes every value but -1 as a track
    // that has vehicles.
    status.firstVehicle = -1;
    status.lastVehicle = -1;
    const int added = context_.tracks.AddTrackData(track, status);
    if (added == -1) return -1;
    context_.storeFiles.SaveOptionFile();
    context_.storeFiles.SaveRailCarFile();
    return added;
}

void TrackTags::NewTrackTagRead(const core::DecodedTagRecord& currentTag, CompassUse compass) {
    core::FunctionTrace trace(context_.diagnostics, "NewTrackTagRead");
    context_.sound.PlaySync(platform::kOtherTagSound);

    const TrackTag tag = ParseTrackTag(currentTag);
    if (!tag.isTrackTag) return;

    char line[160];
    std::snprintf(line, sizeof line, "TRK,\"%s\",\"%s\",\"%02d\",\"%s\",\"%s\"\r\n", tag.name.c_str(),
                  LetterText(tag.orientationLetter), tag.number, tag.useSpots == 1 ? "spots" : "no spots",
                  LetterText(tag.numberingLetter));
    context_.diagnostics.WriteTagDataLog(line);

    const int trackIndex = FindOrCreateTrack(tag);
    if (trackIndex == -1) {
        context_.diagnostics.WriteMaintLog("Track table full - track tag " + tag.name + " not started");
        return;
    }

    core::TrackRecord track = context_.tracks.GetTrackData(trackIndex);
    const std::uint8_t storedUseSpots = track.useSpots;
    track.useSpots = tag.useSpots;

    // The spot numbering belongs to the spot table of the track the tag names.
    core::SpotCodeRecord spots = context_.tracks.GetSpotCodeData(trackIndex);
    spots.numbering = tag.numbering;
    context_.tracks.UpdateSpotCodeData(trackIndex, spots);

    ActiveTracks active = context_.state.GetActiveTracks();
    const bool slot1Free = !SlotActive(active, 0);
    const bool slot2Free = !SlotActive(active, 1);
    const int slot = SlotOfTrack(active, tag.name);

    // Without an orientation letter the track keeps its orientation and the inventory takes it.
    const bool lettered = ValidOrientation(tag.orientation);
    const std::uint8_t effective = lettered ? EffectiveOrientation(tag) : track.orientation;

    if (slot == kNoSlot) {
        int start = kNoSlot;
        if (slot1Free) {
            start = 0;
            active.lastTrackUsed = slot2Free ? 0 : 1;
        } else if (slot2Free) {
            start = 1;
            active.lastTrackUsed = 1;
        } else {
            context_.shell.MessageBox(
                "You must end taking inventory on one of the two active tracks before you can start taking "
                "inventory on a new track.",
                "Track Tag Read", platform::BoxButtons::Ok, platform::BoxIcon::Error);
            return;
        }
        core::SetText(active.trackName[start], tag.name.c_str());
        active.heading[start] = kNoHeading;
        active.nextSpot[start] = kNoSpot;
        active.orientation[start] = effective;
        active.useSpots[start] = tag.useSpots;
        active.startNumber[start] = tag.number;
        if (lettered) track.orientation = tag.orientation;
        context_.tracks.UpdateTrackData(trackIndex, track, core::Saving::Now);
        context_.state.SetActiveTracks(active);
        if (TwoTrackMode(active) && compass == CompassUse::Switch) context_.compass.CompassOn();
    } else {
        track.useSpots = storedUseSpots;
        if (active.startNumber[slot] != kStartedFromMenu && lettered) {
            track.orientation = EndOrientation(active.startNumber[slot], tag);
        }
        context_.tracks.UpdateTrackData(trackIndex, track, core::Saving::Now);
        std::memset(active.trackName[slot], 0, sizeof active.trackName[slot]);
        const int other = 1 - slot;
        active.lastTrackUsed = SlotActive(active, other) ? other : kNoSlot;
        context_.state.SetActiveTracks(active);
        if (!TwoTrackMode(active) && compass == CompassUse::Switch) context_.compass.CompassOff();

        OfferTransmission(trackIndex, SendOwner::None);

        PendingSpot pending = context_.state.GetPendingSpot();
        pending.pending = 0;
        context_.state.SetPendingSpot(pending);
    }
    ShowScreen(context_.shell, kActiveTracksScreen);
}

void TrackTags::OfferTransmission(int trackIndex, SendOwner owner) {
    const core::TrackRecord track = context_.tracks.GetTrackData(trackIndex);
    if (track.autoSend == 1) {
        context_.transmission.SendTrackInventory(trackIndex, owner, AfterSending::MayDeleteVehicles);
        return;
    }
    char question[96];
    std::snprintf(question, sizeof question, "Do you want to transmit %s track's inventory?",
                  std::string(core::TextOf(track.name)).c_str());
    const platform::BoxResult answer = context_.shell.MessageBox(
        question, "End Track Inventory", platform::BoxButtons::YesNo, platform::BoxIcon::Question);
    // Whether the dialog sent is for the menu's caller; the end of the inventory is done either way.
    if (answer == platform::BoxResult::Yes) (void)sending_.OpenDialog(trackIndex);
}

void TrackTags::EndTrackInventory(int slot) {
    core::FunctionTrace trace(context_.diagnostics, "EndTrackInventory");
    if (slot < 0 || slot >= kSlotCount) {
        context_.diagnostics.DataTrap("Track slot error - EndTrackInventory", slot, 0);
        return;
    }
    ActiveTracks active = context_.state.GetActiveTracks();
    if (!SlotActive(active, slot)) return;  // the menu offers the command only for an active slot
    const int other = 1 - slot;
    const bool otherActive = SlotActive(active, other);
    const int trackIndex = context_.tracks.FindTrackIndex(SlotName(active, slot));

    std::memset(active.trackName[slot], 0, sizeof active.trackName[slot]);
    active.lastTrackUsed = otherActive ? other : kNoSlot;
    context_.state.SetActiveTracks(active);
    if (!TwoTrackMode(active)) context_.compass.CompassOff();

    if (trackIndex != -1) {
        const core::TrackRecord track = context_.tracks.GetTrackData(trackIndex);
        const core::TrackStatusRecord status = context_.tracks.GetTrackStatus(trackIndex);
        if (status.firstVehicle != -1 || track.sendEmptyTrack == 1) OfferTransmission(trackIndex, SendOwner::Window);
    }
    context_.shell.Repaint();
}

}  // namespace inventory
