#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "reports/report_sources.h"

namespace sites {

// The file names of the three layouts; the date and time are those of the send.
std::string StationFileName(std::string_view readerIdentifier, int sequence, const platform::LocalTime& now);
std::string BayFileName(int sequence, const platform::LocalTime& now);
std::string ValveFileName(std::string_view readerIdentifier, int sequence);

// The station file: one line per vehicle on the station's track (track index), with the vehicle's time, its
// ID with the number as six digits, and the station's name.
std::string BuildStationImage(const reports::ReportSources& sources, int track, std::string_view stationName);
// The loading-bay and fuel-crane file: one line per vehicle on the bay's track with the bay's number, the
// vehicle's initial and six-digit number, and the gallons as six digits.
std::string BuildBayImage(const reports::ReportSources& sources, int track, int bayNumber, int gallons);

// Writes the image whole into the data folder in place of an older file of the name. A file that cannot be
// written gives the maintenance line "Could not open text file "<name>" for bay "<site>"" and an IO error.
platform::Status WriteSiteFile(const reports::ReportSources& sources, std::string_view fileName,
                               std::string_view siteName, std::string_view image);

}  // namespace sites
