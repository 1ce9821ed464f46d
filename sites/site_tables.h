#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/records/record_layout.h"

namespace core {
class Diagnostics;
class TrackTables;
}  // namespace core

namespace sites {

inline constexpr int kStationCount = 50;
inline constexpr int kBayCount = 12;  // the bay table and the fuel-crane table alike

// One loading-rack station: a name of up to 20 characters and a flag; an empty name ends the list.
struct StationEntry {
    char name[21];
    std::uint8_t flag;
};

// One loading bay or fuel crane: its number, a long and a short name, the meter it is read from and the
// most gallons one loading takes. The short name is what the entry screen shows and the track it stands for.
struct BayEntry {
    std::int32_t number;
    char longName[31];
    char shortName[13];
    std::int32_t meterNumber;
    std::int32_t maxGallons;
};

// Built in code at every start, never saved; the layouts are those of the handheld's tables all the same.
static_assert(core::kIsFileRecord<StationEntry> && sizeof(StationEntry) == 22);
static_assert(offsetof(StationEntry, name) == 0);
static_assert(offsetof(StationEntry, flag) == 21);
static_assert(core::kIsFileRecord<BayEntry> && sizeof(BayEntry) == 56);
static_assert(offsetof(BayEntry, number) == 0);
static_assert(offsetof(BayEntry, longName) == 4);
static_assert(offsetof(BayEntry, shortName) == 35);
static_assert(offsetof(BayEntry, meterNumber) == 48);
static_assert(offsetof(BayEntry, maxGallons) == 52);

// The three site tables with their built-in entries: 20 loading-rack stations, 12 loading bays and 12 fuel
// cranes. An index outside a table is a Data Trap naming the accessor, and the first entry is returned.
// Read-only after construction, so any thread may read them.
class SiteTables {
  public:
    explicit SiteTables(core::Diagnostics& diagnostics);

    StationEntry GetDorvikTrackData(int index) const;
    BayEntry GetBayTrackData(int index) const;
    BayEntry GetKMRFuelTrackData(int index) const;

    // The entry whose name is exactly the text (the station's name; a bay's or crane's short name), or -1.
    int FindStation(std::string_view name) const;
    int FindBay(std::string_view shortName) const;
    int FindFuelCrane(std::string_view shortName) const;

    // The site value's name that the entry screen, the files and the tracks use for an entry of the edition's
    // table (station name, bay or crane short name); empty for an index outside the table or a valve edition.
    std::string_view SiteName(int customerCode, int index) const;
    // How many entries the edition's site list offers (the stations up to the first empty name).
    int SiteCount(int customerCode) const;
    int FindSite(int customerCode, std::string_view name) const;

    // When the defaults are applied: the station, bay and fuel-crane editions mark all 100 tracks free and
    // then name track i after site entry i, for every entry with a name, so that every site value is a track
    // that vehicles can stand on. The valve edition's tracks are its valves, set up by the clerk in the track
    // setup: they are kept as they are. Saves nothing.
    void PrepareSiteTracks(core::TrackTables& tracks, int customerCode) const;

  private:
    core::Diagnostics& diagnostics_;
    StationEntry stations_[kStationCount]{};
    BayEntry bays_[kBayCount]{};
    BayEntry cranes_[kBayCount]{};
};

}  // namespace sites
