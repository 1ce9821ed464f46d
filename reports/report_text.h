#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/tables/track_tables.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/status.h"

// Pieces shared by the report writers: printf-style text, fixed-width fields, dates, the walk along a track
// list and the writing of a report file.
namespace core {
class RailVehicles;
}  // namespace core

namespace reports {

// printf into a string (any length).
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A text field of a fixed-width record: padded on the right with blanks and cut to `width`; upper case
// first when asked (ASCII letters only).
std::string FixedText(std::string_view text, int width, bool upperCase = false);
// The first `width` characters of a printed number (a value with more digits keeps its leading digits).
std::string FirstChars(const std::string& printed, int width);

// The number of a vehicle number text: its leading digits after any leading blanks; 0 when it has none.
// At most 18 digits are taken, so no text can overflow it.
long long NumberOfText(std::string_view text);

// Local calendar time of a record time (seconds since 1970 of local time).
platform::LocalTime TimeOfRecord(std::uint32_t recordTime);
// "%02d/%02d/%04d %02d:%02d:%02d": month, day, year, hour, minute, second.
std::string DateTimeWithSeconds(const platform::LocalTime& time);
// "%02d/%02d/%04d %02d:%02d": month, day, year, hour, minute.
std::string DateTimeMinutes(const platform::LocalTime& time);

// The vehicles of a working track (0-99), first to last along the next-vehicle links. The walk is bounded:
// a link that leaves the table or comes back to a vehicle already passed ends it with a Data Trap
// ("Track list error - " and the operation; index 1 the track, index 2 the bad link), so a damaged list
// never makes a report run forever or read outside the table.
std::vector<int> TrackVehicles(const core::TrackTables& tracks, const core::RailVehicles& vehicles,
                               core::Diagnostics& diagnostics, int track, std::string_view operation);

// The spot name of a spot index of a spot record; empty for an index outside the spot table (a vehicle
// without a spot has -1).
std::string SpotNameOf(const core::SpotCodeRecord& spots, int spot);

// True for a report file name that stays inside the data folder: not empty, no "/" and no "..".
bool IsPlainReportName(std::string_view name);

// Replaces the file at `path` with the image: any file of that name is deleted first, then the whole image
// is written at once (a temporary file renamed over the name), so a sender never reads half a report.
// An IO error naming the path when the file could not be created or written.
platform::Status ReplaceReportFile(const std::string& path, std::string_view image);

}  // namespace reports
