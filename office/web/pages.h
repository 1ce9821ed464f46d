#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "office/store/report_store.h"

// The office's pages, as HTML built from the store. Read-only: nothing here changes the store.
namespace office {

// The yards (a report's yard, or its location where it names none) with each track's latest consist: a
// table and the drawing of its cars.
std::string YardsPage(ReportStore& store);
// The search form and every report holding the car typed, newest first.
std::string CarSearchPage(ReportStore& store, const std::string& query);
// Every handheld that has sent reports: its arrivals, repeats and last report; one whose last arrival is
// not of today (`nowSeconds`, the office's local time) is marked.
std::string HandheldsPage(ReportStore& store, std::int64_t nowSeconds);
// The newest reports, those that did not parse marked with the reason.
std::string ReportsPage(ReportStore& store);
// One report: what was read, its arrivals, and its original file. Nothing for an unknown id.
std::optional<std::string> ReportPage(ReportStore& store, std::int64_t id);

}  // namespace office
