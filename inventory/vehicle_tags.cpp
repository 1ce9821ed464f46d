#include "inventory/vehicle_tags.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/vehicle_placement.h"
#include "tags/find_earlier_rail_car.h"
#include "tags/tag_bits.h"
#include "tags/vehicle_identity.h"

namespace inventory {

namespace {

constexpr int kNoDecision = 45;  // closer headings than this leave the choice to alternation
constexpr int kNearEnough = 90;  // a track's heading must be within this of the reading
// Larger than any real difference, so a slot without a heading is never near enough and loses to a
// slot that has one.
constexpr int kNoAngle = 1000;

bool InTable(int index) { return index >= 0 && index < core::kRailVehicleCount; }

bool BeginsWith(const char (&text)[core::kTagFieldTextSize], const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The slot other than the last one used; none when no slot was used yet.
int Alternate(int lastTrackUsed) {
    if (lastTrackUsed == 1) return 0;
    if (lastTrackUsed == 0) return 1;
    return kNoSlot;
}

}  // namespace

// Only texts whose format entry names the current frame are copied. A frame number other than 1 or
// 2 therefore leaves all stored texts as they were.
void MergeDynamicTag(core::DecodedTagRecord& stored, const core::DecodedTagRecord& current,
                     const tags::TagFormatTable& formats) {
    stored.equipmentGroup = current.equipmentGroup;
    stored.fieldCount = current.fieldCount;
    stored.kind = current.kind;
    stored.formatCode = current.formatCode;
    stored.frameNumber = current.frameNumber;
    // The raw data are six-bit values in which 0 is common: copied whole, never as a text.
    std::memcpy(stored.rawData, current.rawData, sizeof stored.rawData);
    stored.valid = 1;
    const tags::TagFormat format = formats.GetTagFormatData(current.kind);
    // The count comes with the tag and is clamped so that the loop cannot run past the field
    // table; zero or less copies no text.
    const int count = std::clamp<int>(current.fieldCount, 0, core::kTagFieldCount);
    for (int i = 0; i < count; ++i) {
        const int frame = format.frame[i];
        // On frame 2 a field marked kFirstFrame is skipped, so the text that an earlier frame 1
        // left there survives.
        const bool carried = (current.frameNumber == 1 && (frame == tags::kFirstFrame || frame == tags::kBothFrames)) ||
                             (current.frameNumber == 2 && (frame == tags::kSecondFrame || frame == tags::kBothFrames));
        if (carried) std::memcpy(stored.fieldText[i], current.fieldText[i], sizeof stored.fieldText[i]);
    }
}

// Takes the shorter way round the circle: 350 and 10 are 340 apart by subtraction, which becomes
// 360 - 340 = 20.
int AngleDifference(int a, int b) {
    if (a == kNoHeading || b == kNoHeading) return kNoAngle;
    const int d = std::abs(a - b);
    if (d <= 180) return d;
    if (d < 360) return 360 - d;
    return d - 360;
}

VehicleTags::VehicleTags(InventoryContext& context, TrackTags& trackTags, SpotTags& spotTags, AfterReadPrompts& prompts)
    : context_(context), trackTags_(trackTags), spotTags_(spotTags), prompts_(prompts) {}

// Blocks the calling thread while there is no heading, for 100 pauses of 10 ms or about a second
// at most, and then returns kNoHeading.
int VehicleTags::ReadHeadingWithRetries() {
    int heading = context_.compass.ReadCompassHeading();
    for (int retry = 0; heading == kNoHeading && retry < kHeadingRetries; ++retry) {
        context_.clock.SleepMs(kHeadingRetryMs);
        heading = context_.compass.ReadCompassHeading();
    }
    return heading;
}

void VehicleTags::NewCarTagRead(const tags::TagRead& read) {
    core::FunctionTrace trace(context_.diagnostics, "NewCarTagRead");
    context_.sound.PlaySync(platform::kReadSound);

    // A spot tag serves one vehicle only.
    PendingSpot pending = context_.state.GetPendingSpot();
    const bool spotPending = pending.pending == 1;
    pending.pending = 0;
    context_.state.SetPendingSpot(pending);

    ActiveTracks active = context_.state.GetActiveTracks();
    const bool twoTracks = TwoTrackMode(active);
    // The whole raw data with its length: two vehicles whose data agree up to a 0 value are different.
    const bool repeat = context_.vehicles.LastVehicleId().Equals(read.RawBytes());

    int slot = kNoSlot;
    int heading = kNoHeading;
    if (twoTracks) {
        heading = ReadHeadingWithRetries();
        int compassSlot = kNoSlot;
        if (!repeat && heading != kNoHeading) {
            const int d1 = AngleDifference(active.heading[0], heading);
            const int d2 = AngleDifference(active.heading[1], heading);
            if (std::abs(d2 - d1) >= kNoDecision) {
                if (d1 < d2 && d1 < kNearEnough) compassSlot = 0;
                if (d2 < d1 && d2 < kNearEnough) compassSlot = 1;
            }
            char line[160];
            std::snprintf(line, sizeof line,
                          "Compass Heading %d  Track Headings %d %d  Differences %d %d  Compass Track %d", heading,
                          active.heading[0], active.heading[1], d1, d2, compassSlot);
            context_.diagnostics.WriteMaintLog(line);
        }
        slot = compassSlot != kNoSlot ? compassSlot : Alternate(active.lastTrackUsed);
    } else {
        slot = active.lastTrackUsed == 0 || active.lastTrackUsed == 1 ? active.lastTrackUsed : kNoSlot;
    }

    if (repeat && !twoTracks) {
        context_.vehicles.Displayed().SetDisplayedVehicle(context_.vehicles.Displayed().GetDisplayedVehicle(), true);
        ShowScreen(context_.shell, kTagScreen);
        prompts_.RunAfterReadPrompts();
        return;
    }

    ReadVehicle work = VehicleOfRead(context_, read.tag, read.tagReadTime);
    work.record.tag.kind = static_cast<std::uint8_t>(read.result);
    work.record.heading = heading;
    slot = PlaceOnActiveTrack(context_, active, pending, spotPending, slot, work.record);
    if (slot != kNoSlot) {
        if (work.earlier != -1) context_.vehicles.LastVehicleId().Set(read.RawBytes());
        // The handheld's reads are made in the current yard.
        const core::SetupRecord setup = context_.settings.GetSetupRecord();
        core::SetText(work.record.yard, std::string(core::TextOf(setup.CurrentYard)).c_str());
    }

    StoreAndShowVehicle(context_, work.record, &work.serials);

    active.lastTrackUsed = slot;
    context_.shell.Repaint();
    if (twoTracks && heading != kNoHeading && slot != kNoSlot) active.heading[slot] = heading;
    context_.state.SetActiveTracks(active);

    if (!(repeat && twoTracks)) prompts_.RunAfterReadPrompts();
}

void VehicleTags::NewNotCarTagRead(const tags::TagRead& read) {
    core::FunctionTrace trace(context_.diagnostics, "NewNotCarTagRead");
    if (BeginsWith(read.tag.fieldText[0], "TRK")) {
        context_.vehicles.LastVehicleId().Clear();
        trackTags_.NewTrackTagRead(read.tag);
        return;
    }
    if (BeginsWith(read.tag.fieldText[0], "SPOT")) {
        context_.vehicles.LastVehicleId().Set(read.RawBytes());
        spotTags_.NewSpotTagRead(read.tag);
        return;
    }
    context_.sound.PlaySync(platform::kOtherTagSound);
    context_.vehicles.LastVehicleId().Set(read.RawBytes());

    core::RailVehicleRecord record;
    core::RailVehicles::InitRailCarRecord(record);
    record.inUse = 1;
    record.tag = read.tag;
    record.tag.kind = static_cast<std::uint8_t>(read.result);
    record.recordTime = read.tagReadTime;
    record.manual = 0;
    record.flags[core::kFlagFromTagRead] = 0;
    StoreAndShowVehicle(context_, record);

    ShowScreen(context_.shell, kTagScreen);
}

void VehicleTags::MoveToOtherActiveTrack() {
    core::FunctionTrace trace(context_.diagnostics, "MoveToOtherActiveTrack");
    const int index = context_.vehicles.Displayed().GetDisplayedVehicle().ownIndex;
    if (!InTable(index)) return;
    core::RailVehicleRecord record = context_.vehicles.GetRailCarData(index);
    if (record.inUse != 1) return;
    ActiveTracks active = context_.state.GetActiveTracks();
    const std::string_view track = core::TextOf(record.track);
    int target = kNoSlot;
    if (!track.empty() && SlotActive(active, 0) && track == SlotName(active, 0) && SlotActive(active, 1))
        target = 1;
    else if (!track.empty() && SlotActive(active, 1) && track == SlotName(active, 1) && SlotActive(active, 0))
        target = 0;
    if (target == kNoSlot) return;

    // A refused delete would leave the vehicle twice in the table.
    const core::SerialNumberRecord serials = context_.serials.GetSerialNumberData(index);
    if (context_.vehicles.DeleteRailCarData(index, false) != 0) return;
    if (context_.serials.AreThereSerialNumbers(index) == 1) context_.serials.ClearSerialNumberData(index);
    core::SetText(record.track, std::string(SlotName(active, target)).c_str());
    record.orientation = active.orientation[target];
    record.spot = SpotOfSlot(context_, active, target);
    record.prevAdded = -1;
    record.nextAdded = -1;
    record.prevOnTrack = -1;
    record.nextOnTrack = -1;
    StoreAndShowVehicle(context_, record, &serials);

    active.lastTrackUsed = target;
    context_.state.SetActiveTracks(active);
    context_.shell.Repaint();
}

void VehicleTags::AssignNextSpot() {
    core::FunctionTrace trace(context_.diagnostics, "AssignNextSpot");
    const int index = context_.vehicles.Displayed().GetDisplayedVehicle().ownIndex;
    if (!InTable(index)) return;
    core::RailVehicleRecord record = context_.vehicles.GetRailCarData(index);
    if (record.inUse != 1) return;
    record.spot = context_.vehicles.NextSpotIndex(core::TextOf(record.track), record.orientation);
    context_.vehicles.UpdateRailCarData(index, record);
    context_.vehicles.Displayed().SetDisplayedVehicle(record, true);
    context_.shell.Repaint();
}

}  // namespace inventory
