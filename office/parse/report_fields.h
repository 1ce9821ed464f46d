#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small readers of the report texts, shared by the parsers.
namespace office {

// The lines of a file: split at LF, a CR before it dropped (a file that travelled by FTP in ASCII mode may
// have either line end). `lastEnded` tells whether the final line had its line end.
std::vector<std::string_view> SplitLines(std::string_view text, bool* lastEnded = nullptr);

// The comma-separated fields of a line, each with its surrounding double quotes removed and blanks outside
// the quotes dropped. Nothing when a quote is never closed (a line cut short).
std::optional<std::vector<std::string>> SplitQuotedFields(std::string_view line);

std::string_view Trim(std::string_view text);
// Columns [offset, offset + width) of a fixed-width record, blanks trimmed.
std::string Columns(std::string_view record, std::size_t offset, std::size_t width);
// The whole text as a number when it is all digits (blanks around allowed).
std::optional<long long> DigitsValue(std::string_view text);

// "MM/DD/YYYY HH:MM:SS" (or without the seconds) as local seconds since 1970; nothing when it is not a
// calendar time.
std::optional<std::int64_t> ParseReportDateTime(std::string_view text);
// A calendar time from its parts; nothing when it is none.
std::optional<std::int64_t> CalendarSeconds(int year, int month, int day, int hour, int minute, int second);

// "North", "South", "West", "East" of a direction letter or word ("S", "SOUTH", "South"); empty otherwise.
std::string DirectionWord(std::string_view text);

}  // namespace office
