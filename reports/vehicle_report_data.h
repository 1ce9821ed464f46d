#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/rail_vehicle_record.h"
#include "core/records/track_records.h"
#include "reports/report_sources.h"

namespace reports {

// One vehicle of a track as the reports print it.
struct VehicleReportData {
    int index = -1;  // table index
    core::RailVehicleRecord record{};
    std::string initial;     // as its format gives it, trailing blanks kept
    std::string numberText;  // the number as text
    long long number = 0;    // the number text's leading digits
    int group = 0;           // equipment group

    bool IsLocomotive() const { return group == 5; }
    bool IsRailcar() const { return group == 19 || group == 14; }
    bool Manual() const { return record.manual == 1; }
};

// The vehicles of a working track (0-99) in track order, through a bounded walk (see TrackVehicles).
std::vector<VehicleReportData> TrackReportData(const ReportSources& sources, int track, std::string_view operation);

// The time recorded of the last vehicle that the track status names; nothing when the status names no
// vehicle of the table.
std::optional<std::uint32_t> LastVehicleTime(const ReportSources& sources, const core::TrackStatusRecord& status);

}  // namespace reports
