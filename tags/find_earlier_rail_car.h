#pragma once

#include <string_view>

#include "core/logs/diagnostics.h"
#include "platform/clock.h"
#include "tags/tag_format.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace tags {

// The table index of the latest earlier record of a vehicle, or -1. The ID is compared upper-cased with the
// IDs of the in-use vehicles below the slots used, except `skip` (-1 for none) and, with onTrackOnly, the
// vehicles on no track; only records strictly earlier than the reference time count (the skipped vehicle's
// recordTime, else the clock's stamp). Among equal times the lowest index wins. A vehicle without an
// identity never matches. User-interface thread only, like the table.
int FindEarlierRailCar(const core::RailVehicles& vehicles, const TagFormatTable& formats,
                       core::Diagnostics& diagnostics, const platform::Clock& clock, std::string_view vehicleId,
                       int skip, bool onTrackOnly);

}  // namespace tags
