/*
 * Gives the identity of a stored vehicle by handing the record's decoded tag to the overloads for
 * tags, which hold the rules and open the trace.
 */
#include "tags/vehicle_record_identity.h"

namespace tags {

CarInitialAndNumber GetCarInitialandNumber(const TagFormatTable& formats, core::Diagnostics& diagnostics,
                                           const core::RailVehicleRecord& record) {
    return GetCarInitialandNumber(formats, diagnostics, record.tag);
}

std::string GetCarID(const TagFormatTable& formats, core::Diagnostics& diagnostics,
                     const core::RailVehicleRecord& record) {
    return GetCarID(formats, diagnostics, record.tag);
}

}  // namespace tags
