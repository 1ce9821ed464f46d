#include "office/parse/report_parser.h"

#include "office/parse/report_fields.h"

namespace office {

ParsedReport WithError(ParsedReport report, std::string reason) {
    report.error = std::move(reason);
    report.vehicles.clear();
    report.tracks.clear();
    return report;
}

ParsedReport ParseReport(std::string_view bytes) {
    std::size_t start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
    const std::string_view text = bytes.substr(start);
    if (text.starts_with("AEM")) return ParseT94Report(bytes);
    if (text.starts_with("START,")) return ParseEdiTextReport(bytes);
    if (text.starts_with("\"")) return ParseSpreadsheetReport(bytes);
    ParsedReport unknown;
    unknown.error = bytes.empty() ? "the file is empty" : "the file is no T94, EDI text or spreadsheet report";
    return unknown;
}

}  // namespace office
