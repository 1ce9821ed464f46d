#include "inventory/vehicle_placement.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "core/tables/rail_vehicles.h"
#include "inventory/vehicle_tags.h"
#include "tags/find_earlier_rail_car.h"
#include "tags/tag_bits.h"
#include "tags/vehicle_identity.h"

namespace inventory {

ReadVehicle VehicleOfRead(InventoryContext& context, const core::DecodedTagRecord& tag, std::uint32_t recordTime) {
    ReadVehicle read;
    core::RailVehicleRecord& work = read.record;
    const std::string id = tags::GetCarID(context.formats, context.diagnostics, tag);
    read.earlier =
        tags::FindEarlierRailCar(context.vehicles, context.formats, context.diagnostics, context.clock, id, -1, false);
    if (read.earlier != -1) {
        work = context.vehicles.GetRailCarData(read.earlier);
        read.serials = context.serials.GetSerialNumberData(read.earlier);
        // A fault (a damaged list) is reported by the delete itself; what it left is looked at below.
        (void)context.vehicles.DeleteRailCarData(read.earlier, false);
        // A refused delete keeps the earlier record, and its serial numbers with it.
        if (context.vehicles.GetRailCarData(read.earlier).inUse != 1 &&
            context.serials.AreThereSerialNumbers(read.earlier) == 1) {
            context.serials.ClearSerialNumberData(read.earlier);
        }
        if (tags::IsTwoFrameFormatCode(tag.formatCode) && tag.kind < tags::kFormatSlots) {
            MergeDynamicTag(work.tag, tag, context.formats);
        } else {
            work.tag = tag;
        }
    } else {
        core::RailVehicles::InitRailCarRecord(work);
        work.tag = tag;
    }
    work.inUse = 1;
    work.recordTime = recordTime;
    work.manual = 0;
    std::memset(work.track, 0, sizeof work.track);
    work.spot = kNoSpot;
    work.flags[core::kFlagFromTagRead] = 1;
    work.prevAdded = -1;
    work.nextAdded = -1;
    work.prevOnTrack = -1;
    work.nextOnTrack = -1;
    return read;
}

int PlaceOnActiveTrack(InventoryContext& context, ActiveTracks& active, const PendingSpot& pending, bool spotPending,
                       int slot, core::RailVehicleRecord& vehicle) {
    // A pending spot names its track, which decides the slot when it is active.
    bool spotTaken = false;
    if (spotPending) {
        const std::string_view spotTrack = core::TextOf(pending.trackName);
        if (SlotActive(active, 0) && SlotName(active, 0) == spotTrack) slot = 0;
        if (SlotActive(active, 1) && SlotName(active, 1) == spotTrack) slot = 1;
        spotTaken = slot != kNoSlot && SlotName(active, slot) == spotTrack;
    }
    if (slot == kNoSlot) return kNoSlot;
    core::SetText(vehicle.track, std::string(SlotName(active, slot)).c_str());
    vehicle.orientation = active.orientation[slot];
    if (spotTaken) {
        vehicle.spot = pending.spotIndex;
        active.nextSpot[slot] = kNoSpot;
    } else {
        vehicle.spot = SpotOfSlot(context, active, slot);
    }
    return slot;
}

std::int32_t SpotOfSlot(InventoryContext& context, ActiveTracks& active, int slot) {
    if (active.useSpots[slot] != 1) return kNoSpot;
    if (active.nextSpot[slot] != kNoSpot) {
        const std::int32_t spot = active.nextSpot[slot];
        active.nextSpot[slot] = kNoSpot;
        return spot;
    }
    return context.vehicles.NextSpotIndex(SlotName(active, slot), active.orientation[slot]);
}

int StoreAndShowVehicle(InventoryContext& context, const core::RailVehicleRecord& vehicle,
                        const core::SerialNumberRecord* serials) {
    const int index = context.vehicles.AddRailCarData(vehicle, true);
    // The add has emptied the record's serial numbers; a vehicle read again brings its own.
    if (serials != nullptr && std::any_of(std::begin(serials->slotUsed), std::end(serials->slotUsed),
                                          [](std::uint8_t used) { return used != core::kSerialSlotFree; })) {
        context.serials.UpdateSerialNumberData(index, *serials);
    }
    core::RailVehicleRecord stored = context.vehicles.GetRailCarData(index);
    stored.ownIndex = index;
    // Writes the vehicle file, so no separate save is needed.
    context.vehicles.UpdateRailCarData(index, stored);
    context.vehicles.Displayed().SetDisplayedVehicle(stored, true);
    return index;
}

}  // namespace inventory
