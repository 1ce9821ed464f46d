#pragma once

#include <string_view>

#include "platform/status.h"
#include "reports/report_sources.h"

namespace reports {

// Writes a track's report file whole into the data folder (ReplaceReportFile). A name that would leave the
// folder, or a file that cannot be written, gives the maintenance line "Could not open <kind> "<name>" for
// track "<track>"" and an IO error holding that line.
platform::Status WriteTrackReportFile(const ReportSources& sources, std::string_view fileName, int track,
                                      std::string_view image, const char* kind);

}  // namespace reports
