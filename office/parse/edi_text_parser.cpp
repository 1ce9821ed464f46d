#include <string>

#include "office/parse/report_fields.h"
#include "office/parse/report_parser.h"

// The EDI text: "START", "TRACK", "USER", per vehicle "RAIL1" and "RAIL2" (and "RAIL3" with comments,
// "RAIL4" with serial numbers), and "END" with the number of lines before it.
namespace office {

ParsedReport ParseEdiTextReport(std::string_view bytes) {
    ParsedReport report;
    report.kind = kKindEdiText;
    std::vector<std::string_view> lines = SplitLines(bytes);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    bool ended = false;
    std::size_t number = 0;
    for (; number < lines.size(); ++number) {
        const std::string where = "line " + std::to_string(number + 1);
        const std::optional<std::vector<std::string>> split = SplitQuotedFields(lines[number]);
        if (!split || split->empty()) return WithError(report, "the EDI text " + where + " is damaged");
        const std::vector<std::string>& f = *split;
        const std::string& type = f[0];
        if (number == 0 && type != "START") return WithError(report, "the EDI text does not begin with START");
        if (number == 1 && type != "TRACK") return WithError(report, "the EDI text has no TRACK line");
        if (number == 2 && type != "USER") return WithError(report, "the EDI text has no USER line");
        if (type == "START") {
            if (number != 0 || f.size() != 4) return WithError(report, "the EDI text " + where + " is no START line");
            report.createdAt = ParseReportDateTime(f[2]);
            if (const auto sequence = DigitsValue(f[3])) report.sequence = static_cast<int>(*sequence);
        } else if (type == "TRACK") {
            if (number != 1 || f.size() != 4) return WithError(report, "the EDI text " + where + " is no TRACK line");
            report.track = f[1];
            report.orientation = DirectionWord(f[2]);
            report.tracks.push_back(report.track);
        } else if (type == "USER") {
            if (number != 2 || f.size() != 8) return WithError(report, "the EDI text " + where + " is no USER line");
        } else if (type == "RAIL1") {
            // n, group, initial, number, time, spot name, spot number, manual, the tag's fields (their count
            // depends on the tag format), Maint 1, Maint 2, Status, Consist.
            if (f.size() < 13) return WithError(report, "the EDI text " + where + " has too few fields");
            ParsedVehicle vehicle;
            const auto position = DigitsValue(f[1]);
            if (!position) return WithError(report, "the EDI text " + where + " has no position");
            vehicle.position = static_cast<int>(*position);
            vehicle.type = f[2] == "5" ? "Locomotive" : "Railcar";
            vehicle.initial = std::string(Trim(f[3]));
            vehicle.number = std::string(Trim(f[4]));
            if (vehicle.initial.empty() && vehicle.number.empty()) {
                return WithError(report, "the EDI text " + where + " has no equipment initial and number");
            }
            vehicle.readAt = ParseReportDateTime(f[5]);
            if (f[6] != "None") vehicle.spot = f[6];
            vehicle.manual = f[8] == "Yes";
            const std::size_t n = f.size();
            vehicle.maint1 = f[n - 4];
            vehicle.maint2 = f[n - 3];
            vehicle.status = f[n - 2];
            vehicle.consist = f[n - 1];
            vehicle.track = report.track;
            report.vehicles.push_back(std::move(vehicle));
        } else if (type == "RAIL2") {
            if (f.size() != 12 || report.vehicles.empty() || f[1] != std::to_string(report.vehicles.back().position)) {
                return WithError(report, "the EDI text " + where + " does not follow its vehicle's RAIL1 line");
            }
            for (std::size_t u = 0; u < 7; ++u) report.vehicles.back().user[u] = f[5 + u];
        } else if (type == "RAIL3" || type == "RAIL4") {
            if (report.vehicles.empty()) return WithError(report, "the EDI text " + where + " belongs to no vehicle");
        } else if (type == "END") {
            const auto count = f.size() == 2 ? DigitsValue(f[1]) : std::nullopt;
            if (!count) return WithError(report, "the EDI text's END line is damaged");
            if (static_cast<std::size_t>(*count) != number) {
                return WithError(report, "the EDI text's END line counts " + std::to_string(*count) + " lines, but " +
                                             std::to_string(number) + " come before it");
            }
            ended = true;
            break;
        } else {
            return WithError(report, "the EDI text " + where + " is of no known type");
        }
    }
    if (!ended) return WithError(report, "the EDI text has no END line (cut short?)");
    if (number + 1 != lines.size()) return WithError(report, "the EDI text goes on after its END line");
    return report;
}

}  // namespace office
