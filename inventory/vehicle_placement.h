#pragma once

#include <cstdint>

#include "core/records/decoded_tag_record.h"
#include "core/records/rail_vehicle_record.h"
#include "inventory/active_tracks.h"
#include "inventory/inventory_context.h"

namespace inventory {

// How a car tag read becomes a vehicle on an active track, the same for the handheld's own reads and the
// vehicle-mounted reader's. User-interface thread only.

// The record a car tag read makes, on no track yet. A vehicle the table already has keeps its user fields,
// comments, history, yard and heading, and its earlier record is deleted (a refused delete, a damaged track
// list that is reported, keeps the old record as well: the read is still stored, as losing it would lose the
// vehicle, and the list is mended at the next start); a two-frame dynamic tag keeps the earlier fields this
// frame lacks.
// The earlier record's serial numbers go with the vehicle (StoreAndShowVehicle stores them at its new index).
struct ReadVehicle {
    core::RailVehicleRecord record;
    int earlier = -1;  // the index of the vehicle's earlier record, -1 when it is new
    core::SerialNumberRecord serials{};
};
ReadVehicle VehicleOfRead(InventoryContext& context, const core::DecodedTagRecord& tag, std::uint32_t recordTime);

// Puts the vehicle on the active track of the slot, or, when a spot is pending, on the spot of the track the
// spot tag named where that track is active (the pending spot is then used up). Returns the slot the vehicle
// went to, kNoSlot when none.
int PlaceOnActiveTrack(InventoryContext& context, ActiveTracks& active, const PendingSpot& pending, bool spotPending,
                       int slot, core::RailVehicleRecord& vehicle);

// The spot the next vehicle of the slot takes: the one a spot tag named, else the next free one; kNoSpot when
// the track does not use spots.
std::int32_t SpotOfSlot(InventoryContext& context, ActiveTracks& active, int slot);

// Adds the vehicle to the table (which writes the vehicle file) and shows it; returns its index. The vehicle
// gets the serial numbers given (those of its earlier record), or none: the index may have belonged to a
// vehicle deleted since, whose serial numbers must not pass to this one.
int StoreAndShowVehicle(InventoryContext& context, const core::RailVehicleRecord& vehicle,
                        const core::SerialNumberRecord* serials = nullptr);

}  // namespace inventory
