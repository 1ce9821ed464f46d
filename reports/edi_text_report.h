#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "reports/report_sources.h"

namespace reports {

// The EDI text of a working track (0-99): "START", "TRACK" and "USER" lines, then per vehicle "RAIL1",
// "RAIL2", "RAIL3" (comments) and "RAIL4" (serial numbers), and "END" with the number of lines before it.
// Fields are quoted and comma-separated, lines end with "\r\n". Reads the store only; the text message
// counter is advanced by the callers.
std::string BuildEdiTextImage(const ReportSources& sources, int track);

// Writes the EDI text of the track as the data folder's file `fileName`, replacing any file of that name.
// Ok when written; an IO error when the file could not be created or the name is not a plain file name, with
// "Could not open text file \"%s\" for track \"%s\"" in the maintenance log.
platform::Status WriteEdiTextFile(const ReportSources& sources, std::string_view fileName, int track);

}  // namespace reports
