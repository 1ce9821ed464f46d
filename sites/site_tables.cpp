#include "sites/site_tables.h"

#include <cstdio>

#include "core/logs/diagnostics.h"
#include "core/tables/track_tables.h"
#include "sites/site_edition_codes.h"

namespace sites {

namespace {

constexpr int kBuiltInStations = 20;

void FillBay(BayEntry& entry, int number, const char* longFormat, const char* shortFormat, int maxGallons) {
    entry.number = number;
    char text[32];
    std::snprintf(text, sizeof text, longFormat, number);
    core::SetText(entry.longName, text);
    std::snprintf(text, sizeof text, shortFormat, number);
    core::SetText(entry.shortName, text);
    entry.meterNumber = 100 + number;
    entry.maxGallons = maxGallons;
}

}  // namespace

SiteTables::SiteTables(core::Diagnostics& diagnostics) : diagnostics_(diagnostics) {
    // The site's loading-rack codes are 8 characters, as the station tags carry them.
    for (int i = 0; i < kBuiltInStations; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "RACK%04d", i + 1);
        core::SetText(stations_[i].name, name);
        stations_[i].flag = 1;
    }
    for (int i = 0; i < kBayCount; ++i) {
        FillBay(bays_[i], i + 1, "Loading Rack Position %02d", "BAY %02d", 30000);
        FillBay(cranes_[i], i + 1, "Locomotive Fuel Crane %02d", "CRANE %02d", 5000);
    }
}

StationEntry SiteTables::GetDorvikTrackData(int index) const {
    if (index < 0 || index >= kStationCount) {
        diagnostics_.DataTrap("Message index error - GetDorvikTrackData", index, 0);
        return stations_[0];
    }
    return stations_[index];
}

BayEntry SiteTables::GetBayTrackData(int index) const {
    if (index < 0 || index >= kBayCount) {
        diagnostics_.DataTrap("Message index error - GetBayTrackData", index, 0);
        return bays_[0];
    }
    return bays_[index];
}

BayEntry SiteTables::GetKMRFuelTrackData(int index) const {
    if (index < 0 || index >= kBayCount) {
        diagnostics_.DataTrap("Message index error - GetKMRFuelTrackData", index, 0);
        return cranes_[0];
    }
    return cranes_[index];
}

int SiteTables::FindStation(std::string_view name) const {
    for (int i = 0; i < kStationCount && !core::TextOf(stations_[i].name).empty(); ++i) {
        if (core::TextOf(stations_[i].name) == name) return i;
    }
    return -1;
}

int SiteTables::FindBay(std::string_view shortName) const {
    for (int i = 0; i < kBayCount; ++i) {
        if (!shortName.empty() && core::TextOf(bays_[i].shortName) == shortName) return i;
    }
    return -1;
}

int SiteTables::FindFuelCrane(std::string_view shortName) const {
    for (int i = 0; i < kBayCount; ++i) {
        if (!shortName.empty() && core::TextOf(cranes_[i].shortName) == shortName) return i;
    }
    return -1;
}

std::string_view SiteTables::SiteName(int customerCode, int index) const {
    switch (customerCode) {
        case kStationEdition:
            return index >= 0 && index < kStationCount ? core::TextOf(stations_[index].name) : std::string_view();
        case kLoadingBayEdition:
            return index >= 0 && index < kBayCount ? core::TextOf(bays_[index].shortName) : std::string_view();
        case kFuelCraneEdition:
            return index >= 0 && index < kBayCount ? core::TextOf(cranes_[index].shortName) : std::string_view();
        default:
            return {};
    }
}

int SiteTables::SiteCount(int customerCode) const {
    switch (customerCode) {
        case kStationEdition: {
            int n = 0;
            while (n < kStationCount && !core::TextOf(stations_[n].name).empty()) ++n;
            return n;
        }
        case kLoadingBayEdition:
        case kFuelCraneEdition:
            return kBayCount;
        default:
            return 0;
    }
}

int SiteTables::FindSite(int customerCode, std::string_view name) const {
    switch (customerCode) {
        case kStationEdition:
            return FindStation(name);
        case kLoadingBayEdition:
            return FindBay(name);
        case kFuelCraneEdition:
            return FindFuelCrane(name);
        default:
            return -1;
    }
}

void SiteTables::PrepareSiteTracks(core::TrackTables& tracks, int customerCode) const {
    if (customerCode != kStationEdition && customerCode != kLoadingBayEdition && customerCode != kFuelCraneEdition) {
        return;
    }
    auto table = tracks.TrackTable();
    for (core::TrackRecord& track : table) track.inUse = 0;
    const int count = SiteCount(customerCode);
    for (int i = 0; i < count && i < core::kTrackCount; ++i) {
        const std::string_view name = SiteName(customerCode, i);
        if (name.empty()) continue;
        core::TrackRecord& track = table[static_cast<std::size_t>(i)];
        track = core::TrackRecord{};
        track.inUse = 1;
        core::SetText(track.name, std::string(name).c_str());
        track.orientation = 1;
    }
    // The Phantom track is the program's own and stays in use whatever the edition.
    tracks.RestorePhantomTrack();
}

}  // namespace sites
