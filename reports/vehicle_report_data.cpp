#include "reports/vehicle_report_data.h"

#include "core/tables/rail_vehicles.h"
#include "reports/report_text.h"
#include "tags/vehicle_record_identity.h"

namespace reports {

std::vector<VehicleReportData> TrackReportData(const ReportSources& sources, int track, std::string_view operation) {
    std::vector<VehicleReportData> list;
    for (const int index : TrackVehicles(sources.tracks, sources.vehicles, sources.diagnostics, track, operation)) {
        VehicleReportData v;
        v.index = index;
        v.record = sources.vehicles.GetRailCarData(index);
        const tags::CarInitialAndNumber identity =
            tags::GetCarInitialandNumber(sources.formats, sources.diagnostics, v.record);
        v.initial = identity.initial;
        v.numberText = identity.number;
        v.number = NumberOfText(identity.number);
        v.group = v.record.tag.equipmentGroup;
        list.push_back(std::move(v));
    }
    return list;
}

std::optional<std::uint32_t> LastVehicleTime(const ReportSources& sources, const core::TrackStatusRecord& status) {
    // Both ends are tested before the table is asked: 0 is the first valid index and
    // kRailVehicleCount the first invalid one.
    if (status.lastVehicle < 0 || status.lastVehicle >= core::kRailVehicleCount) return std::nullopt;
    return sources.vehicles.GetRailCarData(status.lastVehicle).recordTime;
}

}  // namespace reports
