#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "reports/report_sources.h"

namespace reports {

// The e-mail body text of a working track (0-99): one sentence naming the track, its direction and the
// times of its first and last vehicle (or that it is empty), then one line per vehicle. Reads the store
// only.
std::string BuildBodyTextImage(const ReportSources& sources, int track);

// Writes the body text of the track at `path` (a whole path, the data folder included), replacing any
// file there. Ok when written; an IO error when the file could not be created, with
// "Could not open body text file \"%s\" for track \"%s\"" in the maintenance log.
platform::Status WriteBodyTextFile(const ReportSources& sources, const std::string& path, int track);

}  // namespace reports
