#pragma once

#include <string>
#include <string_view>

#include "core/records/rail_vehicle_record.h"
#include "ui/screens/screen_sources.h"

// Texts the vehicle screens share.
namespace ui::screens {

// The tag format of the record's tag: its format slot, or for a kind that is no slot the format found by
// code and group; an all-empty format when there is none.
tags::TagFormat FormatOfRecord(const ScreenSources& s, const core::RailVehicleRecord& record);

// Field text i of the tag (empty outside 0-19).
std::string_view FieldText(const core::RailVehicleRecord& record, int field);

// Initial and number joined, as the vehicle ID; empty for a tag kind that is no format slot.
std::string VehicleId(const ScreenSources& s, const core::RailVehicleRecord& record);

// The barcode field of the record: the 21-byte text that follows the track history.
std::string VehicleBarcode(const core::RailVehicleRecord& record);

// "Track: %s / Position: %d", or "Track: none assigned" for a vehicle on no track.
std::string TrackLine(const ScreenSources& s, const core::RailVehicleRecord& record);

// The orientation text followed by " / Spot: %s - %d" when the vehicle's track uses spots and the vehicle
// has one; empty otherwise.
std::string SpotLine(const ScreenSources& s, const core::RailVehicleRecord& record);

// The track the record names, -1 for none.
int TrackOfRecord(const ScreenSources& s, const core::RailVehicleRecord& record);

}  // namespace ui::screens
