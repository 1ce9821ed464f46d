#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/track_records.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"

namespace core {

// Whether an update writes its data file at once, or leaves the save to the caller (who saves once after
// several updates, or whose save batch writes it at the end of the tick).
enum class Saving { Later, Now };

// The track, track status, All Tracks, spot and yard tables, with the yard swapping that puts the current
// yard's tracks into the working track and status tables.
//
// All operations are for the user-interface thread; the tables have no lock. Records pass by value: getters
// return copies, updates store whole records. A bad index is reported through DataTrap; getters then give
// entry 0 and updates store nothing. The object is large (about 1.6 MB): the program holds it on the heap.
// The diagnostics, settings and store files must outlive it.
class TrackTables final : public SettingsTrackHooks {
  public:
    // Prepares the track table of a site edition (customer codes 12 to 15), plugged in by the program.
    using SiteTrackPreparer = std::function<void(TrackTables& tables, int customerCode)>;

    // The tables start with the first-start defaults and the yard tracks reset.
    TrackTables(Diagnostics& diagnostics, Settings& settings, StoreFiles& storeFiles);

    TrackTables(const TrackTables&) = delete;
    TrackTables& operator=(const TrackTables&) = delete;

    // ---- defaults ----

    // Tracks not in use with the default setup, statuses empty, All Tracks from track 0, track 99 the Phantom
    // track, the sample tracks "201", "301", "101" when SampleSetup is 1, and 100 spots "001".."100" numbered
    // from the North/West end on every track. Saves nothing.
    void ApplyFirstStartDefaults();
    // Track 99 in use as "Phantom" with orientation 0 (the option-file fix-up when yards are not in use).
    void RestorePhantomTrack();

    // SettingsTrackHooks: the customer code 9 track setup and the conversion of older option files, and the
    // site editions' track preparation through the plugged-in preparer. None of them saves.
    void PrepareCode9Tracks() override;
    void ConvertCode9TrackSites() override;
    void PrepareSiteEditionTracks(int customerCode) override;
    void SetSiteTrackPreparer(SiteTrackPreparer preparer);

    // ---- tracks ----

    TrackRecord GetTrackData(int index) const;
    // Saving::Now also writes "option.ads".
    void UpdateTrackData(int index, const TrackRecord& record, Saving saving);
    // The in-use track of that name (the existing one is left unchanged), or the lowest free index where
    // both records are stored with the track marked in use; -1 when all 100 are in use (nothing stored).
    // The caller saves the option and vehicle files.
    int AddTrackData(const TrackRecord& track, const TrackStatusRecord& status);
    // The in-use track of exactly that name (case matters), -1 if none.
    int FindTrackIndex(std::string_view name) const;

    TrackStatusRecord GetTrackStatus(int index) const;
    // Saving::Now also writes "railcar.ads".
    void UpdateTrackStatus(int index, const TrackStatusRecord& record, Saving saving);

    TrackRecord GetAllTracksData() const;
    void UpdateAllTracksData(const TrackRecord& record);  // writes "option.ads"
    TrackStatusRecord GetAllTracksStatus() const;
    void UpdateAllTracksStatus(const TrackStatusRecord& record);  // writes "railcar.ads"

    // ---- spots (indexed by working track index; not swapped with yards) ----

    SpotCodeRecord GetSpotCodeData(int track) const;
    void UpdateSpotCodeData(int track, const SpotCodeRecord& record);  // writes "option.ads"
    // The first spot whose name matches the text over the characters before its first blank (5 when it has
    // none); -1 when none matches or the text starts with a blank.
    int FindSpotCode(int track, std::string_view text) const;

    // ---- yards ----

    YardRecord GetYardData(int index) const;
    // Saving::Now also writes "yardtrk.ads" and "yardstatus.ads".
    void UpdateYardData(int index, const YardRecord& record, Saving saving);
    // As AddTrackData, on the yard table (names compared exactly here); -1 when all 40 are in use.
    int AddYardData(const YardRecord& record);
    // The in-use yard of that name, case ignored; -1 if none.
    int FindYardIndex(std::string_view name) const;
    // The in-use track of yard `yard` with exactly that name, -1 if none.
    int FindYardTrackData(int yard, std::string_view name) const;
    // save: also writes the yard files.
    void UpdateYardTrackData(int yard, int track, const TrackRecord& record, Saving saving);
    // A yard's stored track and track status (for the vehicles of yards other than the current one).
    TrackRecord GetYardTrackData(int yard, int track) const;
    TrackStatusRecord GetYardTrackStatus(int yard, int track) const;
    void UpdateYardTrackStatus(int yard, int track, const TrackStatusRecord& record, Saving saving);

    // Makes yard y current: -1 gives -1; the yard already current gives y and changes nothing. Otherwise the
    // current yard's tracks are stored, y's loaded, CurrentYard set and the option and vehicle files
    // written; result 0.
    int SelectYard(int yard);
    // Working tables -> yard y, home area -> working tables; writes the yard files.
    void StoreYardTracks(int yard);
    // Working tables -> home area, yard y -> working tables.
    void LoadYardTracks(int yard);
    // Yard count -1; every yard track not in use with the defaults, every yard track status empty.
    void ResetYardTracks();
    // With yards in use, every yard track status's first and last vehicle -1.
    void ClearYardTrackLinks();
    // Yard y's stored tracks back to tracks not in use and empty statuses (a deleted yard leaves nothing
    // for the next yard added in its slot). Saves nothing; outside 0-39 a Data Trap and nothing changes.
    void ResetYardTrackSlot(int yard);
    // Start-up, after the data files are read: with yards in use and CurrentYard naming an in-use yard,
    // makes that yard's tracks current. Returns its index, or -1.
    int LoadCurrentYardTracks();
    // The index of the in-use yard that CurrentYard names (case ignored), -1 if none or yards are off.
    int CurrentYardIndex() const;

    // ---- raw tables for the data-file code ----

    std::span<TrackRecord, kTrackCount> TrackTable() { return tracks_; }
    std::span<const TrackRecord, kTrackCount> TrackTable() const { return tracks_; }
    std::span<TrackStatusRecord, kTrackCount> TrackStatusTable() { return statuses_; }
    std::span<const TrackStatusRecord, kTrackCount> TrackStatusTable() const { return statuses_; }
    TrackRecord& AllTracksRecord() { return allTracks_; }
    const TrackRecord& AllTracksRecord() const { return allTracks_; }
    TrackStatusRecord& AllTracksStatusRecord() { return allTracksStatus_; }
    const TrackStatusRecord& AllTracksStatusRecord() const { return allTracksStatus_; }
    std::span<SpotCodeRecord, kTrackCount> SpotTable() { return spots_; }
    std::span<const SpotCodeRecord, kTrackCount> SpotTable() const { return spots_; }
    std::span<YardRecord, kYardCount> YardTable() { return yards_; }
    std::span<const YardRecord, kYardCount> YardTable() const { return yards_; }
    // Yard indexes outside 0-39 are clamped; the file code clamps its counts before it asks.
    std::span<TrackRecord, kTrackCount> YardTrackTable(int yard) { return yardTracks_[ClampYard(yard)]; }
    std::span<const TrackRecord, kTrackCount> YardTrackTable(int yard) const { return yardTracks_[ClampYard(yard)]; }
    std::span<TrackStatusRecord, kTrackCount> YardTrackStatusTable(int yard) { return yardStatuses_[ClampYard(yard)]; }
    std::span<const TrackStatusRecord, kTrackCount> YardTrackStatusTable(int yard) const {
        return yardStatuses_[ClampYard(yard)];
    }
    // The yard count read from "yardtrk.ads" (-1 after ResetYardTracks); clamped to -1..40 when set.
    int YardCount() const { return yardCount_; }
    void SetYardCount(int count);
    // The count "yardtrk.ads" is written with: one more than the highest yard in use, 1 when none is.
    int YardFileCount() const;

    // The first-start setup of a track not in use, the empty status, and the spots of every track (100 spots
    // "001".."100" numbered from the North/West end): what a deleted track returns to.
    static TrackRecord DefaultTrack();
    static TrackStatusRecord EmptyStatus();
    static SpotCodeRecord DefaultSpots();

  private:
    static int ClampYard(int yard) { return yard < 0 ? 0 : (yard >= kYardCount ? kYardCount - 1 : yard); }

    Diagnostics& diagnostics_;
    Settings& settings_;
    StoreFiles& storeFiles_;
    SiteTrackPreparer sitePreparer_;

    std::array<TrackRecord, kTrackCount> tracks_{};
    std::array<TrackStatusRecord, kTrackCount> statuses_{};
    TrackRecord allTracks_{};
    TrackStatusRecord allTracksStatus_{};
    std::array<SpotCodeRecord, kTrackCount> spots_{};
    std::array<YardRecord, kYardCount> yards_{};
    std::array<std::array<TrackRecord, kTrackCount>, kYardCount> yardTracks_{};
    std::array<std::array<TrackStatusRecord, kTrackCount>, kYardCount> yardStatuses_{};
    // The home tracks, set aside while a yard is current.
    std::array<TrackRecord, kTrackCount> homeTracks_{};
    std::array<TrackStatusRecord, kTrackCount> homeStatuses_{};
    int yardCount_ = -1;
};

}  // namespace core
