#include <string>

#include "office/parse/report_fields.h"
#include "office/parse/report_parser.h"

// The T94 file: fixed-width records "AEM" (78 characters), "TRK" (64, left out by one edition), one "RRE"
// (38) per vehicle and the trailer "EOC" whose count is the characters of all records before it.
namespace office {

namespace {

constexpr std::size_t kHeaderLength = 78;
constexpr std::size_t kTrackLength = 24;  // up to the comment, which may be cut by a trimming transfer
constexpr std::size_t kVehicleLength = 38;
constexpr std::size_t kTrailerLength = 13;

int Two(std::string_view record, std::size_t offset) {
    return static_cast<int>(DigitsValue(record.substr(offset, 2)).value_or(-1));
}

}  // namespace

ParsedReport ParseT94Report(std::string_view bytes) {
    ParsedReport report;
    report.kind = kKindT94;
    bool lastEnded = false;
    std::vector<std::string_view> lines = SplitLines(bytes, &lastEnded);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    if (lines.empty() || !lines[0].starts_with("AEM")) return WithError(report, "the file has no T94 header record");
    // A line that lost its trailing blanks on the way is read as if they were there: every count is of the
    // record as written, so the trailer check below uses the widths the records have.
    const std::string_view header = lines[0];
    if (header.size() < kHeaderLength) {
        return WithError(report, "the T94 header record has " + std::to_string(header.size()) + " characters, not 78");
    }
    report.createdAt =
        CalendarSeconds(2000 + Two(header, 15), Two(header, 17), Two(header, 19), Two(header, 21), Two(header, 23), 0);
    if (const auto sequence = DigitsValue(header.substr(36, 4))) report.sequence = static_cast<int>(*sequence);
    report.orientation = DirectionWord(header.substr(42, 1));
    std::size_t counted = kHeaderLength;

    std::size_t next = 1;
    if (next < lines.size() && lines[next].starts_with("TRK")) {
        const std::string_view trk = lines[next];
        if (trk.size() < kTrackLength) return WithError(report, "the T94 track record is cut short");
        report.location = Columns(trk, 3, 10);
        report.yard = Columns(trk, 13, 2);
        report.track = Columns(trk, 15, 4);
        counted += 64;
        ++next;
    }
    bool trailer = false;
    for (; next < lines.size(); ++next) {
        const std::string_view record = lines[next];
        const std::string where = "record " + std::to_string(next + 1);
        if (record.starts_with("RRE")) {
            if (record.size() < kVehicleLength) return WithError(report, "the T94 vehicle " + where + " is cut short");
            ParsedVehicle vehicle;
            const auto position = DigitsValue(record.substr(3, 3));
            if (!position) return WithError(report, "the T94 vehicle " + where + " has no position");
            vehicle.position = static_cast<int>(*position);
            vehicle.type = record[6] == 'D' ? "Locomotive" : "Railcar";
            vehicle.initial = Columns(record, 7, 4);
            const auto number = DigitsValue(record.substr(11, 10));
            if (vehicle.initial.empty() || !number) {
                return WithError(report, "the T94 vehicle " + where + " has no equipment initial and number");
            }
            vehicle.number = std::to_string(*number);
            vehicle.side = Columns(record, 21, 1);
            vehicle.manual = record.size() > 23 && record[23] == 'N';
            vehicle.track = report.track;
            report.vehicles.push_back(std::move(vehicle));
            counted += kVehicleLength;
            continue;
        }
        if (record.starts_with("EOC")) {
            const auto count = record.size() >= kTrailerLength ? DigitsValue(record.substr(3, 10)) : std::nullopt;
            if (!count) return WithError(report, "the T94 trailer record is damaged");
            if (static_cast<std::size_t>(*count) != counted) {
                return WithError(report, "the T94 trailer counts " + std::to_string(*count) +
                                             " characters but the records before it hold " + std::to_string(counted));
            }
            trailer = true;
            if (next + 1 != lines.size()) return WithError(report, "the T94 file goes on after its trailer record");
            break;
        }
        return WithError(report, "the T94 " + where + " is no TRK, RRE or EOC record");
    }
    if (!trailer) return WithError(report, "the T94 file has no trailer record (cut short?)");
    report.tracks.push_back(report.track);
    return report;
}

}  // namespace office
