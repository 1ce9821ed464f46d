#include "tags/find_earlier_rail_car.h"

#include <algorithm>
#include <string>

#include "tags/vehicle_identity.h"

namespace tags {

int FindEarlierRailCar(const core::RailVehicles& vehicles, const TagFormatTable& formats,
                       core::Diagnostics& diagnostics, const platform::Clock& clock, std::string_view vehicleId,
                       int skip, bool onTrackOnly) {
    std::string wanted(vehicleId);
    for (char& c : wanted) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const std::uint32_t reference =
        skip != -1 ? vehicles.GetRailCarData(skip).recordTime : platform::LocalStamp32(clock);

    const auto table = vehicles.RailCarTable();
    const int slots = std::clamp(vehicles.GetRailCarSlotsUsed(), 0, core::kRailVehicleCount);
    CarIdMatcher matcher(formats);
    bool traced = false;
    int found = -1;
    for (int i = 0; i < slots; ++i) {
        const core::RailVehicleRecord& r = table[i];
        if (r.inUse != 1 || i == skip) continue;
        if (onTrackOnly && r.track[0] == '\0') continue;
        // Against the present time a record of this very second is an earlier record too: a vehicle read
        // again within the second it was stored must replace its record, not be stored a second time.
        if (skip != -1 ? r.recordTime >= reference : r.recordTime > reference) continue;
        if (found != -1 && r.recordTime <= table[found].recordTime) continue;
        if (!traced) {
            // Each vehicle's ID is GetCarID's. Its trace leaves the recent functions the same after one call as
            // after any number of calls in a row, so the search traces it once instead of once per vehicle.
            traced = true;
            core::FunctionTrace trace(diagnostics, "GetCarID");
        }
        if (!matcher.IdIs(r.tag, wanted)) continue;
        found = i;
    }
    return found;
}

}  // namespace tags
