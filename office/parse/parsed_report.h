#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the office reads from a received report file. Texts are as the file has them (8-bit); times are the
// handheld's local calendar time as seconds since 1970 (no zone applied), as the reports write them.
namespace office {

inline constexpr char kKindT94[] = "T94";
inline constexpr char kKindEdiText[] = "EDI text";
inline constexpr char kKindSpreadsheet[] = "spreadsheet";
inline constexpr char kKindUnknown[] = "unknown";

struct ParsedVehicle {
    int position = 0;  // from 1, in the order the clerk read the track
    std::string track;
    std::string initial;  // without blanks
    std::string number;   // as the report writes it, without leading blanks
    std::string type;     // "Railcar", "Locomotive" or the report's own word
    std::string side;     // empty where the report has none
    std::string spot;     // empty: no spot
    std::optional<std::int64_t> readAt;
    std::optional<bool> manual;
    std::string status, consist, maint1, maint2;
    std::array<std::string, 7> user;
};

struct ParsedReport {
    std::string kind = kKindUnknown;
    std::string error;  // why the report could not be read; empty when it parsed
    std::string track;  // empty when the report holds several tracks (each vehicle names its own)
    std::string location;
    std::string yard;
    std::string orientation;  // "North", "South", "West" or "East" (the end the clerk started at)
    std::optional<std::int64_t> createdAt;
    std::optional<int> sequence;
    std::vector<ParsedVehicle> vehicles;
    // Every track the report covers, in the order first met (one for a single-track report, none only for a
    // report that did not parse).
    std::vector<std::string> tracks;

    bool ok() const { return error.empty(); }
};

// The key a car search matches: the initial without blanks and the number without leading zeros, upper case
// ("ABC", "0012345" -> "ABC12345").
std::string CarKey(std::string_view initial, std::string_view number);
// The same key from what a clerk types: "ABC 12345", "abc0012345", "ABC  000123".
std::string CarKeyOfQuery(std::string_view text);

}  // namespace office
