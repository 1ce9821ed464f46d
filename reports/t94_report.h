#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "reports/report_sources.h"

namespace reports {

// The T94 report of a working track (0-99): the "AEM" header, the "TRK" track record (left out under
// customer code 9), one "RRE" record per vehicle in track order and the "EOC" trailer, each a fixed-width
// ASCII record followed by "\r\n". The trailer counts the characters of every record before it, line ends
// not counted. Reads the store only; the T94 message counter is advanced by the callers.
std::string BuildT94Image(const ReportSources& sources, int track);

// Writes the T94 report of the track as the data folder's file `fileName`, replacing any file of that
// name. Ok when written; an IO error when the file could not be created or the name is not a plain file name, with
// "Could not open T94 file \"%s\" for track \"%s\"" in the maintenance log.
platform::Status WriteT94File(const ReportSources& sources, std::string_view fileName, int track);

}  // namespace reports
