#pragma once

#include <string>

#include "core/logs/diagnostics.h"
#include "core/records/rail_vehicle_record.h"
#include "tags/tag_format.h"
#include "tags/vehicle_identity.h"

namespace tags {

// The identity of a stored vehicle: that of its decoded tag (a manual entry carries its initial and number
// in the first two field texts of its railcar format).
CarInitialAndNumber GetCarInitialandNumber(const TagFormatTable& formats, core::Diagnostics& diagnostics,
                                           const core::RailVehicleRecord& record);
std::string GetCarID(const TagFormatTable& formats, core::Diagnostics& diagnostics,
                     const core::RailVehicleRecord& record);

}  // namespace tags
