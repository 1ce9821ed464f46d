#include <cctype>
#include <string>

#include "office/parse/report_fields.h"
#include "office/parse/report_parser.h"

// The spreadsheet text: a header of 18 column titles ("Vehicle ID", "Track", "Position", ..., "Spot"; 40 serial
// number titles more when any vehicle has serial numbers), then one row per vehicle; the all-tracks file holds
// several tracks under one header. One edition writes the initial and the number as two fields (one more
// than the header); another writes no header and rows of 8 fields (yard, track, position, direction word,
// vehicle ID, time, reader identifier, manual).
namespace office {

namespace {

constexpr std::size_t kColumns = 18;
constexpr std::size_t kSerialColumns = 40;
constexpr std::size_t kHeaderlessColumns = 8;

// "ABCD12345": the letters in front are the initial, the rest the number; "AB  000123" too.
void SplitVehicleId(std::string_view id, ParsedVehicle& vehicle) {
    id = Trim(id);
    std::size_t letters = 0;
    while (letters < id.size() && std::isalpha(static_cast<unsigned char>(id[letters]))) ++letters;
    vehicle.initial = std::string(id.substr(0, letters));
    vehicle.number = std::string(Trim(id.substr(letters)));
}

void NoteTrack(ParsedReport& report, const std::string& track) {
    for (const std::string& known : report.tracks) {
        if (known == track) return;
    }
    report.tracks.push_back(track);
}

void Finish(ParsedReport& report) {
    if (report.tracks.size() == 1) report.track = report.tracks[0];
    for (const ParsedVehicle& v : report.vehicles) {
        if (v.readAt && (!report.createdAt || *v.readAt < *report.createdAt)) report.createdAt = v.readAt;
    }
}

ParsedReport ParseHeaderless(ParsedReport report, const std::vector<std::string_view>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        const std::string where = "row " + std::to_string(i + 1);
        const auto f = SplitQuotedFields(lines[i]);
        if (!f || f->size() != kHeaderlessColumns) {
            return WithError(report, "the spreadsheet " + where + " does not have 8 fields");
        }
        const auto position = DigitsValue((*f)[2]);
        if (!position) return WithError(report, "the spreadsheet " + where + " has no position");
        if (report.yard.empty()) report.yard = (*f)[0];
        report.orientation = DirectionWord((*f)[3]);
        NoteTrack(report, (*f)[1]);
        if ((*f)[4] == "NONE000000") {  // the row of an empty track
            if (const auto at = ParseReportDateTime((*f)[5]); at && !report.createdAt) report.createdAt = at;
            continue;
        }
        ParsedVehicle vehicle;
        vehicle.position = static_cast<int>(*position);
        vehicle.track = (*f)[1];
        SplitVehicleId((*f)[4], vehicle);
        vehicle.type = "Railcar";
        vehicle.readAt = ParseReportDateTime((*f)[5]);
        vehicle.manual = (*f)[7] == "Yes";
        report.vehicles.push_back(std::move(vehicle));
    }
    if (report.tracks.empty()) return WithError(report, "the spreadsheet has no rows");
    Finish(report);
    return report;
}

}  // namespace

ParsedReport ParseSpreadsheetReport(std::string_view bytes) {
    ParsedReport report;
    report.kind = kKindSpreadsheet;
    bool lastEnded = false;
    std::vector<std::string_view> lines = SplitLines(bytes, &lastEnded);
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    if (lines.empty()) return WithError(report, "the spreadsheet is empty");
    const auto header = SplitQuotedFields(lines[0]);
    if (!header) return WithError(report, "the spreadsheet's first line is damaged");
    if (header->empty() || (*header)[0] != "Vehicle ID") {
        if (header->size() == kHeaderlessColumns) return ParseHeaderless(report, lines);
        return WithError(report, "the spreadsheet has no \"Vehicle ID\" header");
    }
    const std::size_t columns = header->size();
    if (columns != kColumns && columns != kColumns + kSerialColumns) {
        return WithError(report, "the spreadsheet header has " + std::to_string(columns) + " columns");
    }
    // Every row of the writer ends with its line end: a last row without one was cut short on the way.
    if (!lastEnded && !Trim(lines.back()).empty()) return WithError(report, "the spreadsheet's last row is cut short");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        const std::string where = "row " + std::to_string(i + 1);
        const auto row = SplitQuotedFields(lines[i]);
        if (!row) return WithError(report, "the spreadsheet " + where + " is damaged");
        std::vector<std::string> f = *row;
        if (f.size() == columns + 1) {  // initial and number in two fields
            f[0] += f[1];
            f.erase(f.begin() + 1);
        }
        // The row of an empty track (sent on purpose) has one field fewer than the header: no spot.
        if (!f.empty() && f[0] == "NONE000000" && f.size() >= 5) {
            const std::string_view position = f[2];
            const std::size_t dash = position.find(" - ");
            report.orientation = DirectionWord(position.substr(0, dash));
            NoteTrack(report, f[1]);
            if (const auto at = ParseReportDateTime(f[4]); at && !report.createdAt) report.createdAt = at;
            continue;
        }
        if (f.size() != columns) {
            return WithError(report, "the spreadsheet " + where + " has " + std::to_string(f.size()) + " fields, not " +
                                         std::to_string(columns));
        }
        // Position: the direction letter, " - " and the number.
        const std::string_view position = f[2];
        const std::size_t dash = position.find(" - ");
        const auto n = dash == std::string_view::npos ? std::nullopt : DigitsValue(position.substr(dash + 3));
        if (!n) return WithError(report, "the spreadsheet " + where + " has no position");
        report.orientation = DirectionWord(position.substr(0, dash));
        NoteTrack(report, f[1]);
        ParsedVehicle vehicle;
        vehicle.position = static_cast<int>(*n);
        vehicle.track = f[1];
        SplitVehicleId(f[0], vehicle);
        vehicle.type = f[3] == "Diesel" ? "Locomotive" : f[3];
        vehicle.readAt = ParseReportDateTime(f[4]);
        vehicle.manual = f[5] == "Yes";
        vehicle.status = f[6];
        vehicle.consist = f[7];
        vehicle.maint1 = f[8];
        vehicle.maint2 = f[9];
        for (std::size_t u = 0; u < 7; ++u) vehicle.user[u] = f[10 + u];
        if (f[17] != "None") vehicle.spot = f[17];
        report.vehicles.push_back(std::move(vehicle));
    }
    if (report.tracks.empty()) return WithError(report, "the spreadsheet has a header but no rows");
    Finish(report);
    return report;
}

}  // namespace office
