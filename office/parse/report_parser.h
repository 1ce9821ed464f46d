#pragma once

#include <string>
#include <string_view>

#include "office/parse/parsed_report.h"

namespace office {

// Reads a received file as the report it is: a T94 file (first record "AEM"), an EDI text (first line
// "START,"), or a spreadsheet (the "Vehicle ID" header, or the rows of the edition without one). A file
// that is none of them, or is damaged or cut short (a T94 trailer or an EDI END count that disagrees, a
// record too short, a row whose fields do not fit the header, a quote never closed), gives a report whose
// error says why; its kind is still the one it claimed to be when that was known.
ParsedReport ParseReport(std::string_view bytes);

// The report marked as not parsed: the reason kept, what was read of its vehicles and tracks dropped.
ParsedReport WithError(ParsedReport report, std::string reason);

ParsedReport ParseT94Report(std::string_view bytes);
ParsedReport ParseEdiTextReport(std::string_view bytes);
ParsedReport ParseSpreadsheetReport(std::string_view bytes);

}  // namespace office
