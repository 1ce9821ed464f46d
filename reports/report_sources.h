#pragma once

#include "core/logs/diagnostics.h"
#include "core/records/serial_file_records.h"
#include "core/settings/settings.h"
#include "core/tables/track_tables.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "tags/tag_format.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace reports {

// What the report writers read. The writers only read the store: no record is changed and no data file is
// saved by them (the diagnostics is written to for the maintenance log and the function trace only).
// Everything referenced must outlive the writers that use it; user-interface thread only, like the store.
struct ReportSources {
    core::Diagnostics& diagnostics;
    const platform::DataFolder& folder;  // where the report files are written
    const platform::Clock& clock;
    const core::Settings& settings;
    const core::TrackTables& tracks;
    const core::RailVehicles& vehicles;
    const tags::TagFormatTable& formats;
    const core::SerialRecordSource& serials;
};

}  // namespace reports
