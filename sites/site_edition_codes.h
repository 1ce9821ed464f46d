#pragma once

// The customer codes of the site entry editions: each replaces the track-inventory screens by its own entry
// screen for one vehicle and one site value at a time.
namespace sites {

inline constexpr int kValveEdition = 12;       // valve number, sent over the host link
inline constexpr int kLoadingBayEdition = 13;  // loading bay and gallons, by FTP
inline constexpr int kFuelCraneEdition = 14;   // fuel crane, locomotive and gallons, by FTP
inline constexpr int kStationEdition = 15;     // loading-rack station, by FTP

constexpr bool IsSiteEntryEdition(int customerCode) {
    return customerCode >= kValveEdition && customerCode <= kStationEdition;
}
// The editions with a gallon count (they share one entry state record and one file layout).
constexpr bool HasGallons(int customerCode) {
    return customerCode == kLoadingBayEdition || customerCode == kFuelCraneEdition;
}

}  // namespace sites
