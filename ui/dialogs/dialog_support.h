#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace core {
class Diagnostics;
class RailVehicles;
class TrackTables;
}  // namespace core
namespace tags {
class TagFormatTable;
}  // namespace tags

// Helpers shared by the inventory and vehicle dialogs. User-interface thread only, like the dialogs.
namespace ui {

inline constexpr std::size_t kMostListedVehicles = 200;
inline constexpr std::size_t kVehicleIdShown = 10;

// The message boxes of the dialogs: a refusal (error icon, OK), a question (question icon, Yes and No; true
// for Yes) and a report (information icon, OK).
void Refuse(platform::Shell& shell, std::string_view text, std::string_view caption);
bool Confirm(platform::Shell& shell, std::string_view text, std::string_view caption);
void Report(platform::Shell& shell, std::string_view text, std::string_view caption);

// A vehicle as the lists show it: its vehicle ID, at most 10 characters.
std::string VehicleListText(const core::RailVehicles& vehicles, const tags::TagFormatTable& formats,
                            core::Diagnostics& diagnostics, int vehicle);

// The vehicles of a track, first to last, at most `most` of them. The walk follows each vehicle once, so a
// damaged list (a loop, a link out of the table) ends it instead of running on.
std::vector<int> TrackVehicles(const core::TrackTables& tracks, const core::RailVehicles& vehicles, int track,
                               std::size_t most = kMostListedVehicles);

// The lines of a list made distinct, so that a chosen line names one entry: a line equal to an earlier one
// gets " (2)", " (3)" ... appended.
std::vector<std::string> DistinctLines(std::vector<std::string> lines);

// The list lines of vehicles (DistinctLines of their vehicle IDs), in the order given.
std::vector<std::string> VehicleLines(const core::RailVehicles& vehicles, const tags::TagFormatTable& formats,
                                      core::Diagnostics& diagnostics, const std::vector<int>& list);

// The entries chosen in a list, as indexes into its lines (a line that is not there is left out).
std::vector<std::size_t> ChosenLines(const std::vector<std::string>& lines, std::string_view value, bool several);

// "%s - %03d": the track's name and its vehicle count.
std::string TrackCountLine(const core::TrackTables& tracks, core::RailVehicles& vehicles, int track);
// The name of a track list line: what stands before its last " - " (the whole text when it has none).
std::string TrackNameOfLine(std::string_view line);

// The in-use tracks among indexes 0 to below `end`, sorted by name (equal names keep their order).
std::vector<int> TracksByName(const core::TrackTables& tracks, int end);

// A time stamp of the records (local seconds since 1970) in the lists' layouts: "%02d/%02d/%02d %02d:%02d"
// (month, day, year modulo 100, hour, minute).
std::string StampMinutesText(std::uint32_t stamp);

// The text with blanks-only made empty and cut to `most` characters (the field dialogs' reading of an entry).
std::string FieldEntry(std::string_view text, std::size_t most);

}  // namespace ui
