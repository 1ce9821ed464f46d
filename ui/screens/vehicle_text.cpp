#include "ui/screens/vehicle_text.h"

#include <cstddef>
#include <cstring>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "tags/vehicle_record_identity.h"
#include "ui/screens/screen_text.h"

namespace ui::screens {

tags::TagFormat FormatOfRecord(const ScreenSources& s, const core::RailVehicleRecord& record) {
    int slot = record.tag.kind;
    // A kind below kFormatSlots is itself the slot; a larger one needs the lookup by code and
    // group.
    if (slot >= tags::kFormatSlots) slot = s.formats.FindTagFormat(record.tag.formatCode, record.tag.equipmentGroup);
    if (slot < 0 || slot >= tags::kFormatSlots) {
        tags::TagFormat none;
        // Zeroed so that its names are empty and the screens' field loops end at the first one.
        std::memset(&none, 0, sizeof none);
        return none;
    }
    return s.formats.GetTagFormatData(slot);
}

std::string_view FieldText(const core::RailVehicleRecord& record, int field) {
    // Callers that join two fields ask for i + 1, so an index past the end gives an empty text and
    // not a read outside the array.
    if (field < 0 || field >= core::kTagFieldCount) return {};
    return core::TextOf(record.tag.fieldText[field]);
}

std::string VehicleId(const ScreenSources& s, const core::RailVehicleRecord& record) {
    if (record.tag.kind >= tags::kFormatSlots) return {};
    return tags::GetCarID(s.formats, s.diagnostics, record);
}

std::string VehicleBarcode(const core::RailVehicleRecord& record) {
    // Stops at the first zero byte or one byte short of the field's size, so a text without a
    // terminator cannot run into the next member.
    return std::string(record.barcode, strnlen(record.barcode, sizeof record.barcode - 1));
}

int TrackOfRecord(const ScreenSources& s, const core::RailVehicleRecord& record) {
    const std::string_view name = core::TextOf(record.track);
    if (name.empty()) return -1;
    return s.tracks.FindTrackIndex(name);
}

std::string TrackLine(const ScreenSources& s, const core::RailVehicleRecord& record) {
    const std::string_view name = core::TextOf(record.track);
    if (name.empty()) return "Track: none assigned";
    const int position = s.vehicles.CalculatePositionOnTrack(record.ownIndex);
    return "Track: " + std::string(name) + Format(" / Position: %d", position);
}

std::string SpotLine(const ScreenSources& s, const core::RailVehicleRecord& record) {
    const int track = TrackOfRecord(s, record);
    // Rejects both indices before either is used for a table lookup.
    if (track < 0 || record.spot < 0 || record.spot >= core::kSpotCount) return {};
    if (s.tracks.GetTrackData(track).useSpots == 0) return {};
    const core::SpotCodeRecord spots = s.tracks.GetSpotCodeData(track);
    // The spot number is counted from 1 on the screen: spot 0 ends in " - 1".
    return std::string(ScreenOrientationText(record.orientation)) +
           " / Spot: " + std::string(core::TextOf(spots.names[record.spot])) + Format(" - %d", record.spot + 1);
}

}  // namespace ui::screens
