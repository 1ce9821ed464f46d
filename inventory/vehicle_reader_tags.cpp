/*
 * Handles the decoded tags of the vehicle-mounted reader. Track and spot tags are passed on to
 * TrackTags and SpotTags, while vehicle tags and all others become vehicle records that
 * StoreAndShow adds and displays. LastVehicleId holds the report line by which a repeated report
 * is told from a new read, which is why track and spot tags change it too. For a vehicle tag the
 * slot is settled before the spot, and the changed ActiveTracks is written back only after the
 * record is stored.
 */
#include "inventory/vehicle_reader_tags.h"

#include <cstring>
#include <span>
#include <string>

#include "core/records/record_layout.h"
#include "inventory/vehicle_tags.h"
#include "tags/find_earlier_rail_car.h"
#include "tags/tag_bits.h"
#include "tags/vehicle_identity.h"

namespace inventory {

namespace {

bool BeginsWith(const char (&text)[core::kTagFieldTextSize], const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The report line as the repeat reference holds it: its bytes up to the first zero.
std::span<const std::uint8_t> LineBytes(const core::ReceiveQueueEntry& line) {
    const std::string_view text = core::DataText(line);
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The slot other than the last one used; none when no slot was used yet.
int Alternate(int lastTrackUsed) {
    if (lastTrackUsed == 1) return 0;
    if (lastTrackUsed == 0) return 1;
    return kNoSlot;
}

}  // namespace

VehicleReaderTags::VehicleReaderTags(InventoryContext& context, TrackTags& trackTags, SpotTags& spotTags,
                                     AfterReadPrompts& prompts)
    : context_(context), trackTags_(trackTags), spotTags_(spotTags), prompts_(prompts) {}

// The index is known only after the add, so the record is read back, given its ownIndex and
// updated before it is displayed.
int VehicleReaderTags::StoreAndShow(const core::RailVehicleRecord& record) {
    const int index = context_.vehicles.AddRailCarData(record, true);
    core::RailVehicleRecord stored = context_.vehicles.GetRailCarData(index);
    stored.ownIndex = index;
    // Writes the vehicle file, so no separate save is needed.
    context_.vehicles.UpdateRailCarData(index, stored);
    context_.vehicles.SetDisplayedVehicle(stored, true);
    return index;
}

// A stored next spot serves once and is then cleared; after that the spot is worked out from the
// track's name and orientation. The clearing is done in the caller's record, so the caller must
// store ActiveTracks afterwards.
std::int32_t VehicleReaderTags::SpotOfSlot(ActiveTracks& active, int slot) {
    if (active.useSpots[slot] != 1) return kNoSpot;
    if (active.nextSpot[slot] != kNoSpot) {
        const std::int32_t spot = active.nextSpot[slot];
        active.nextSpot[slot] = kNoSpot;
        return spot;
    }
    return context_.vehicles.NextSpotIndex(SlotName(active, slot), active.orientation[slot]);
}

void VehicleReaderTags::TessaroNewTrackTagRead(const core::DecodedTagRecord& tag) {
    trackTags_.NewTrackTagRead(tag, CompassUse::Leave);
}

void VehicleReaderTags::TessaroNewSpotTagRead(const core::DecodedTagRecord& tag) { spotTags_.NewSpotTagRead(tag); }

void VehicleReaderTags::TessaroNewNotCarTagRead(const core::DecodedTagRecord& tag,
                                                const core::ReceiveQueueEntry& line) {
    core::FunctionTrace trace(context_.diagnostics, "TessaroNewNotCarTagRead");
    const std::uint32_t now = platform::LocalStamp32(context_.clock);
    if (BeginsWith(tag.fieldText[0], "TRK")) {
        // With the reference cleared, a vehicle line that was read before the track tag counts as
        // a new read after it.
        context_.vehicles.LastVehicleId().Clear();
        TessaroNewTrackTagRead(tag);
        return;
    }
    if (BeginsWith(tag.fieldText[0], "SPOT")) {
        context_.vehicles.LastVehicleId().Set(LineBytes(line));
        TessaroNewSpotTagRead(tag);
        return;
    }
    context_.sound.PlaySync(platform::kOtherTagSound);
    // The reader reports a tag again for as long as it stays in its field: the same line once more is
    // no new read.
    if (context_.vehicles.LastVehicleId().Equals(LineBytes(line))) return;
    context_.vehicles.LastVehicleId().Set(LineBytes(line));

    core::RailVehicleRecord record;
    core::RailVehicles::InitRailCarRecord(record);
    record.inUse = 1;
    record.tag = tag;
    record.recordTime = now;
    record.manual = 0;
    record.flags[core::kFlagFromTagRead] = 0;
    StoreAndShow(record);

    ShowScreen(context_.shell, kTagScreen);
}

void VehicleReaderTags::TessaroNewCarTagRead(const core::DecodedTagRecord& tag, const core::ReceiveQueueEntry& line) {
    core::FunctionTrace trace(context_.diagnostics, "TessaroNewCarTagRead");
    const std::uint32_t now = platform::LocalStamp32(context_.clock);
    context_.sound.PlaySync(platform::kReadSound);

    // A spot tag serves one vehicle only.
    PendingSpot pending = context_.state.GetPendingSpot();
    // The local copy keeps the spot's track and index for this vehicle, although the stored flag
    // is cleared even when the read turns out to be a repeat.
    const bool spotPending = pending.pending == 1;
    pending.pending = 0;
    context_.state.SetPendingSpot(pending);

    ActiveTracks active = context_.state.GetActiveTracks();
    const bool twoTracks = TwoTrackMode(active);
    const bool repeat = context_.vehicles.LastVehicleId().Equals(LineBytes(line));

    // No compass on the vehicle: two tracks take the vehicles in turn.
    int slot = kNoSlot;
    if (twoTracks) {
        slot = Alternate(active.lastTrackUsed);
    } else {
        slot = active.lastTrackUsed == 0 || active.lastTrackUsed == 1 ? active.lastTrackUsed : kNoSlot;
    }

    // Without two tracks a repeat is only displayed again. With two it goes on as a full read: if
    // slot 0 was used last, the vehicle now takes slot 1, and the earlier record found for it is
    // replaced.
    if (repeat && !twoTracks) {
        context_.vehicles.SetDisplayedVehicle(context_.vehicles.GetDisplayedVehicle(), true);
        ShowScreen(context_.shell, kTagScreen);
        prompts_.RunAfterReadPrompts();
        return;
    }

    core::RailVehicleRecord work;
    const std::string id = tags::GetCarID(context_.formats, context_.diagnostics, tag);
    // The earlier record is copied into work before it is deleted, and it is gone before
    // SpotOfSlot asks for the next spot.
    const int earlier = tags::FindEarlierRailCar(context_.vehicles, context_.formats, context_.diagnostics,
                                                 context_.clock, id, -1, false);
    if (earlier != -1) {
        // The vehicle keeps its user fields, comments, history, yard and heading; its old record goes.
        work = context_.vehicles.GetRailCarData(earlier);
        (void)context_.vehicles.DeleteRailCarData(earlier, false);
        if (tags::IsTwoFrameFormatCode(tag.formatCode) && tag.kind < tags::kFormatSlots) {
            MergeDynamicTag(work.tag, tag, context_.formats);
        } else {
            work.tag = tag;
        }
    } else {
        core::RailVehicles::InitRailCarRecord(work);
        work.tag = tag;
    }
    work.inUse = 1;
    work.recordTime = now;
    work.manual = 0;
    // A record taken over from an earlier read still carries its old track, spot and links, so
    // these must be reset before StoreAndShow adds it as a new entry.
    std::memset(work.track, 0, sizeof work.track);
    work.spot = kNoSpot;
    work.flags[core::kFlagFromTagRead] = 1;
    work.prevAdded = -1;
    work.nextAdded = -1;
    work.prevOnTrack = -1;
    work.nextOnTrack = -1;

    if (slot != kNoSlot || spotPending) {
        // A pending spot names its track, which decides the slot when it is active.
        bool spotTaken = false;
        if (spotPending) {
            const std::string_view spotTrack = core::TextOf(pending.trackName);
            // A running track named by the spot overrides the slot chosen above. If that track is
            // not running, the slot stays as it was and the pending spot is not used.
            if (SlotActive(active, 0) && SlotName(active, 0) == spotTrack) slot = 0;
            if (SlotActive(active, 1) && SlotName(active, 1) == spotTrack) slot = 1;
            spotTaken = slot != kNoSlot && SlotName(active, slot) == spotTrack;
        }
        if (slot != kNoSlot) {
            if (earlier != -1) context_.vehicles.LastVehicleId().Set(LineBytes(line));
            core::SetText(work.track, std::string(SlotName(active, slot)).c_str());
            work.orientation = active.orientation[slot];
            if (spotTaken) {
                work.spot = pending.spotIndex;
                // A next spot left in the slot would otherwise go to the following vehicle instead
                // of one worked out from the track.
                active.nextSpot[slot] = kNoSpot;
            } else {
                work.spot = SpotOfSlot(active, slot);
            }
        }
    }

    StoreAndShow(work);

    // Sets the turn for the next vehicle, and the store below also keeps the nextSpot changes made
    // above.
    active.lastTrackUsed = slot;
    context_.state.SetActiveTracks(active);

    // A repeat with two tracks only puts the vehicle in the other slot, so the prompts are not run
    // again for it.
    if (!(repeat && twoTracks)) prompts_.RunAfterReadPrompts();
}

}  // namespace inventory
