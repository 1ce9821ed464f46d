#include "inventory/vehicle_reader_tags.h"

#include <cstring>
#include <span>
#include <string>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/vehicle_placement.h"
#include "inventory/vehicle_tags.h"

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

void VehicleReaderTags::TessaroNewTrackTagRead(const core::DecodedTagRecord& tag) {
    trackTags_.NewTrackTagRead(tag, CompassUse::Leave);
}

void VehicleReaderTags::TessaroNewSpotTagRead(const core::DecodedTagRecord& tag) { spotTags_.NewSpotTagRead(tag); }

void VehicleReaderTags::TessaroNewNotCarTagRead(const core::DecodedTagRecord& tag,
                                                const core::ReceiveQueueEntry& line) {
    core::FunctionTrace trace(context_.diagnostics, "TessaroNewNotCarTagRead");
    const std::uint32_t now = platform::LocalStamp32(context_.clock);
    if (BeginsWith(tag.fieldText[0], "TRK")) {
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
    StoreAndShowVehicle(context_, record);

    ShowScreen(context_.shell, kTagScreen);
}

void VehicleReaderTags::TessaroNewCarTagRead(const core::DecodedTagRecord& tag, const core::ReceiveQueueEntry& line) {
    core::FunctionTrace trace(context_.diagnostics, "TessaroNewCarTagRead");
    const std::uint32_t now = platform::LocalStamp32(context_.clock);
    context_.sound.PlaySync(platform::kReadSound);

    // A spot tag serves one vehicle only.
    PendingSpot pending = context_.state.GetPendingSpot();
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

    if (repeat && !twoTracks) {
        context_.vehicles.Displayed().SetDisplayedVehicle(context_.vehicles.Displayed().GetDisplayedVehicle(), true);
        ShowScreen(context_.shell, kTagScreen);
        prompts_.RunAfterReadPrompts();
        return;
    }

    ReadVehicle work = VehicleOfRead(context_, tag, now);
    slot = PlaceOnActiveTrack(context_, active, pending, spotPending, slot, work.record);
    if (slot != kNoSlot && work.earlier != -1) context_.vehicles.LastVehicleId().Set(LineBytes(line));

    StoreAndShowVehicle(context_, work.record, &work.serials);

    active.lastTrackUsed = slot;
    context_.state.SetActiveTracks(active);

    if (!(repeat && twoTracks)) prompts_.RunAfterReadPrompts();
}

}  // namespace inventory
