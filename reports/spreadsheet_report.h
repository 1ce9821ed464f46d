#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "reports/report_sources.h"

namespace reports {

// The spreadsheet text of one working track (0-99): a header line of column titles (a bare line end under
// customer code 17), then one quoted, comma-separated row per vehicle. When any vehicle in use has serial
// numbers, the header gets 40 more titles and every row 40 serial fields. Reads the store only.
std::string BuildSpreadsheetImage(const ReportSources& sources, int track);

// The spreadsheet text of every track in use under one header (none under customer code 17), the tracks
// ordered by name (byte order; equal names keep their index order).
std::string BuildAllTracksSpreadsheetImage(const ReportSources& sources);

// The indexes of the tracks in use, in the order the all-tracks file lists them.
std::vector<int> AllTracksOrder(const core::TrackTables& tracks);

// Write the images above as the data folder's file `fileName`, replacing any file of that name. 0 when
// written; an IO error when the file could not be created or the name is not a plain file name, with
// "Could not open Excel text file \"%s\" for track \"%s\"" or
// "Could not open Excel text file \"%s\" for all tracks" in the maintenance log.
platform::Status WriteSpreadsheetFile(const ReportSources& sources, std::string_view fileName, int track);
platform::Status WriteAllTracksSpreadsheetFile(const ReportSources& sources, std::string_view fileName);

}  // namespace reports
