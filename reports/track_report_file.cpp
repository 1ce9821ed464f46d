#include "reports/track_report_file.h"

#include <string>

#include "reports/report_text.h"

namespace reports {

platform::Status WriteTrackReportFile(const ReportSources& sources, std::string_view fileName, int track,
                                      std::string_view image, const char* kind) {
    if (IsPlainReportName(fileName) && ReplaceReportFile(sources.folder.PathOf(fileName), image).ok()) {
        return platform::Status::Ok();
    }
    const core::TrackRecord t = sources.tracks.GetTrackData(track);
    const std::string line =
        Printf("Could not open %s \"%.*s\" for track \"%s\"", kind, static_cast<int>(fileName.size()), fileName.data(),
               std::string(core::TextOf(t.name)).c_str());
    sources.diagnostics.WriteMaintLog(line);
    return platform::Status::IoError(line);
}

}  // namespace reports
