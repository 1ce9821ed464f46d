#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/records/rail_vehicle_record.h"
#include "core/records/track_records.h"

namespace core {

// The tables that the links of the vehicle file point into, as loaded.
struct InventoryLinks {
    std::span<RailVehicleRecord, kRailVehicleCount> vehicles;
    std::span<const std::uint8_t, kCommentsPoolSize> pool;
    int poolLength = 0;
    // The working track statuses: their lists are walked and mended.
    std::span<TrackStatusRecord, kTrackCount> statuses;
    // The yard track statuses: only their first and last vehicle are checked (their lists are the stored
    // copies of other yards and may lag behind the working tables).
    std::vector<std::span<TrackStatusRecord, kTrackCount>> yardStatuses;
    // The newest vehicle of the read order (a field of the setup record).
    std::int32_t lastVehicleIndex = -1;
};

// Mends what a damaged vehicle file could make the store index with, so that no later operation indexes
// outside a table or walks a list forever:
// - an in-use byte other than 0 and 1 becomes 0 (free);
// - an in-use vehicle's ownIndex becomes its index; a link (prevAdded, nextAdded, prevOnTrack, nextOnTrack)
//   that leaves the table, names the vehicle itself or a free record becomes -1; a comments offset that
//   does not lead to a terminated text inside the pool's used length becomes -1; a spot outside 0-99
//   becomes -1;
// - a track status whose first or last vehicle is not an in-use vehicle gets -1; each working track's list
//   is walked from its first vehicle: a link back to a vehicle already passed (a loop) is cut, each
//   vehicle's prevOnTrack is set to the one before it, and the status's last vehicle to the list's tail;
// - lastVehicleIndex becomes the tail of the read order: a value that is not an in-use vehicle (reported)
//   or -1 becomes the in-use vehicle without nextAdded of the latest recordTime (or stays -1 when there is
//   none); a vehicle that has a successor (the settings file is saved less often than the vehicle file) is
//   followed along nextAdded to the tail. The read order is then walked back from it, a loop cut and each
//   nextAdded set to the vehicle after it.
// Returns one line per repair for the maintenance log (after 20 lines, one line counts the rest).
std::vector<std::string> RepairInventoryLinks(InventoryLinks& links);

}  // namespace core
