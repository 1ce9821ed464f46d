#include "reports/body_text_report.h"

#include "reports/report_text.h"
#include "reports/vehicle_report_data.h"

namespace reports {

namespace {

// North to South is also the answer for any value without a case of its own, so the sentence
// always has a direction.
const char* OrientationWords(int orientation) {
    switch (orientation) {
        case core::kSouthNorth:
            return "South to North";
        case core::kWestEast:
            return "West to East";
        case core::kEastWest:
            return "East to West";
        default:
            return "North to South";
    }
}

const char* TypeLetter(const VehicleReportData& v) {
    if (v.IsLocomotive()) return "L";
    if (v.IsRailcar()) return "R";
    return "U";
}

}  // namespace

std::string BuildBodyTextImage(const ReportSources& sources, int track) {
    core::FunctionTrace trace(sources.diagnostics, "WriteBodyTextFile");
    const core::TrackRecord t = sources.tracks.GetTrackData(track);
    const core::TrackStatusRecord status = sources.tracks.GetTrackStatus(track);
    const core::SpotCodeRecord spots = sources.tracks.GetSpotCodeData(track);
    const std::string name(core::TextOf(t.name));
    const std::vector<VehicleReportData> list = TrackReportData(sources, track, "WriteBodyTextFile");

    // Returning here also protects list.front() below, which needs at least one vehicle.
    if (list.empty()) {
        return Printf("There are no rail vehicles on track %s at %s.\r\n\r\n", name.c_str(),
                      DateTimeMinutes(sources.clock.NowLocal()).c_str());
    }

    const std::string first = DateTimeMinutes(TimeOfRecord(list.front().record.recordTime));
    // The end time is derived from the track status, not from the last list entry, and may be
    // absent.
    const std::optional<std::uint32_t> lastTime = LastVehicleTime(sources, status);
    const std::string last = lastTime ? DateTimeMinutes(TimeOfRecord(*lastTime)) : "unknown time";
    std::string image = Printf(
        "The following is a list of rail vehicles on track %s from %s.  These were recorded between %s and "
        "%s.\r\n\r\n",
        name.c_str(), OrientationWords(t.orientation), first.c_str(), last.c_str());

    int position = 0;
    for (const VehicleReportData& v : list) {
        const platform::LocalTime time = TimeOfRecord(v.record.recordTime);
        std::string initial = v.initial;
        // Short initials are padded to four characters to keep the columns aligned; longer ones
        // are not cut. Initial "AB" with number 1234, first in the list and a railcar, starts its
        // line with "001 R AB  001234".
        if (initial.size() < 4) initial.resize(4, ' ');
        image += Printf("%03d %s %s%06lld %02d/%02d/%04d %02d:%02d", ++position, TypeLetter(v), initial.c_str(),
                        v.number, time.month, time.day, time.year, time.hour, time.minute);
        // The spot column appears only when useSpots is exactly 1; otherwise the line ends after
        // the time.
        if (t.useSpots == 1) image += " " + FixedText(SpotNameOf(spots, v.record.spot), 5);
        image += "\r\n";
    }
    return image;
}

platform::Status WriteBodyTextFile(const ReportSources& sources, const std::string& path, int track) {
    const std::string image = BuildBodyTextImage(sources, track);
    if (!ReplaceReportFile(path, image).ok()) {
        const core::TrackRecord t = sources.tracks.GetTrackData(track);
        const std::string line = Printf("Could not open body text file \"%s\" for track \"%s\"", path.c_str(),
                                        std::string(core::TextOf(t.name)).c_str());
        sources.diagnostics.WriteMaintLog(line);
        return platform::Status::IoError(line);
    }
    return platform::Status::Ok();
}

}  // namespace reports
