#include "reports/t94_report.h"

#include "reports/report_text.h"
#include "reports/track_report_file.h"
#include "reports/vehicle_report_data.h"

namespace reports {

namespace {

constexpr int kCodeWithoutTrackRecord = 9;

// The printf width is only a minimum, so the cut to `width` keeps the field length fixed: with
// "%03lld" and width 3, 7 gives "007" and 1234 gives "123".
std::string Number(const char* format, long long value, int width) { return FirstChars(Printf(format, value), width); }

// Orientations other than the three named here, unknown values included, give 'N', so this
// one-character field is never missing.
char DirectionLetter(int orientation) {
    switch (orientation) {
        case core::kSouthNorth:
            return 'S';
        case core::kWestEast:
            return 'W';
        case core::kEastWest:
            return 'E';
        default:
            return 'N';
    }
}

std::string HeaderRecord(const core::TrackRecord& t, const core::TrackStatusRecord& status,
                         const platform::LocalTime& first, const platform::LocalTime& last, int timeZoneBias,
                         int daylightBias, int locomotives, int railcars) {
    std::string r = "AEM";
    r += "99999";
    r += FixedText(core::TextOf(t.aemSite), 7, LetterCase::Upper);
    r += Number("%02lld", first.year % 100, 2);
    r += Number("%02lld", first.month, 2);
    r += Number("%02lld", first.day, 2);
    r += Number("%02lld", first.hour, 2);
    r += Number("%02lld", first.minute, 2);
    r += Number("%02lld", last.hour, 2);
    r += Number("%02lld", last.minute, 2);
    // Whole hours, truncated toward zero: a zone east of Greenwich prints as "-05".
    r += Number("%03lld", timeZoneBias / 60, 3);
    r += daylightBias != 0 ? "Y" : "N";
    r += "100";
    r += Number("%04lld", status.t94Counter, 4);
    r += "GG";
    r += DirectionLetter(t.orientation);
    r += "0E000000000BNFN00000G";
    r += Number("%02lld", locomotives, 2);
    r += Number("%02lld", locomotives, 2);
    r += Number("%03lld", railcars, 3);
    r += Number("%03lld", railcars, 3);
    r += "0000";
    return r;
}

std::string TrackRecordLine(const core::TrackRecord& t) {
    std::string r = "TRK";
    r += FixedText(core::TextOf(t.location), 10, LetterCase::Upper);
    r += FixedText(core::TextOf(t.yard), 2, LetterCase::Upper);
    r += FixedText(core::TextOf(t.trackCode), 4, LetterCase::Upper);
    r += FixedText(core::TextOf(t.zone), 2, LetterCase::Upper);
    r += FixedText(core::TextOf(t.spotCode), 2, LetterCase::Upper);
    r += "G";
    r += FixedText(core::TextOf(t.t94Comment), 40);
    return r;
}

std::string VehicleRecord(int position, const VehicleReportData& v) {
    std::string r = "RRE";
    r += Number("%03lld", position, 3);
    // Whatever is not a railcar is marked 'D', while the header's locomotive count takes only
    // vehicles for which IsLocomotive holds.
    r += v.IsRailcar() ? "R" : "D";
    r += FixedText(v.initial, 4);
    r += Number("%010lld", v.number, 10);
    r += " G";
    r += v.Manual() ? "N" : "G";
    r += "K9999000000001";
    return r;
}

}  // namespace

std::string BuildT94Image(const ReportSources& sources, int track) {
    core::FunctionTrace trace(sources.diagnostics, "WriteT94File");
    const core::TrackRecord t = sources.tracks.GetTrackData(track);
    const core::TrackStatusRecord status = sources.tracks.GetTrackStatus(track);
    const int customerCode = sources.settings.GetOptionsRecord().CustomerCode;
    const int timeZoneBias = sources.clock.TimeZoneBiasMinutes();
    const int daylightBias = sources.clock.DaylightBiasMinutes();

    const std::vector<VehicleReportData> list = TrackReportData(sources, track, "WriteT94File");
    int locomotives = 0;
    int railcars = 0;
    for (const VehicleReportData& v : list) {
        if (v.IsLocomotive()) ++locomotives;
        if (v.IsRailcar()) ++railcars;
    }

    // The clock is read once, so a track without vehicles gets the same time as first and last.
    platform::LocalTime first = sources.clock.NowLocal();
    platform::LocalTime last = first;
    if (!list.empty()) {
        first = TimeOfRecord(list.front().record.recordTime);
        last = TimeOfRecord(LastVehicleTime(sources, status).value_or(list.back().record.recordTime));
    }

    std::string image;
    std::size_t counted = 0;
    auto add = [&](const std::string& record) {
        image += record;
        image += "\r\n";
        // The line end is appended but not counted: a record of 64 characters adds 66 to the image
        // and 64 to the total.
        counted += record.size();
    };
    add(HeaderRecord(t, status, first, last, timeZoneBias, daylightBias, locomotives, railcars));
    if (customerCode != kCodeWithoutTrackRecord) add(TrackRecordLine(t));
    int position = 0;
    for (const VehicleReportData& v : list) add(VehicleRecord(++position, v));
    // The argument is built before `add` runs, so the trailer's own length is not in the number it
    // prints.
    add("EOC" + Number("%010lld", static_cast<long long>(counted), 10));
    return image;
}

platform::Status WriteT94File(const ReportSources& sources, std::string_view fileName, int track) {
    return WriteTrackReportFile(sources, fileName, track, BuildT94Image(sources, track), "T94 file");
}

}  // namespace reports
