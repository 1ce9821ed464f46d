#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/logs/diagnostics.h"
#include "core/records/rail_vehicle_record.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "core/tables/change_tracked_table.h"
#include "core/tables/comments_pool.h"
#include "core/tables/displayed_vehicle.h"
#include "core/tables/track_tables.h"
#include "core/tables/vehicle_track_lists.h"
#include "platform/clock.h"
#include "platform/shell.h"

namespace core {

// The rail vehicle table of 2000 records with its read-order list and the track lists, the vehicles'
// comments and the last vehicle id. Its parts: the walks and repairs of the track lists
// (VehicleTrackLists), the comments pool (CarCommentsPool) and the displayed vehicle (DisplayedVehicle),
// which a delete, a move or a rename here keeps in step.
//
// All operations are for the user-interface thread; the table has no lock. Records pass by value. A bad
// index is reported through DataTrap and the operation goes on with a harmless substitute. Links are table
// indexes (-1 = none) and may come from a damaged file: VehicleTrackLists says how a walk stays bounded.
//
// The object is large (about 2 MB): the program holds it on the heap. Everything referenced must outlive it.
class RailVehicles {
  public:
    RailVehicles(Diagnostics& diagnostics, Settings& settings, TrackTables& tracks, StoreFiles& storeFiles,
                 platform::Shell& shell, const platform::Clock& clock);

    RailVehicles(const RailVehicles&) = delete;
    RailVehicles& operator=(const RailVehicles&) = delete;

    // A fresh record's initial values; the caller then sets inUse and the rest.
    static void InitRailCarRecord(RailVehicleRecord& record);

    // A copy; outside 0-1999 a copy of record 0.
    RailVehicleRecord GetRailCarData(int index) const;
    // Stores the record, writes a history entry when the track changes, repaints on a user-field change, and
    // writes "railcar.ads".
    void UpdateRailCarData(int index, const RailVehicleRecord& record);
    // Stores the record at the lowest free index (the oldest vehicle makes room when the table is full),
    // appends it to the read order and, with assignToTrack, to its track. Always gives an index 0-1999. The
    // caller saves the vehicle file (it is already written when assignToTrack is set).
    int AddRailCarData(const RailVehicleRecord& record, bool assignToTrack);
    // Called with the index at the end of every AddRailCarData: what the store keeps elsewhere per record
    // (the serial numbers) belonged to the record's former vehicle and must not pass to the new one. A caller
    // that carries such data over stores it after the add. Empty: nothing is called.
    using NewVehicleHook = std::function<void(int index)>;
    void SetNewVehicleHook(NewVehicleHook hook) { newVehicleHook_ = std::move(hook); }
    // 0 = deleted, 1 = fault reported (the record may stay in use). Writes "railcar.ads" when it changed
    // anything.
    [[nodiscard]] int DeleteRailCarData(int index, bool deleteComments);
    // Takes the vehicle off its track of the working track table; the record stays.
    void DeleteRailCarFromTrack(int index);
    // Appends the vehicle to the Phantom track (the caller has taken it off its track first).
    void MoveToPhantomTrack(int index);
    // Deletes every vehicle of the working track; ends even on a damaged list.
    void DeleteAllCarsOnTrack(int track);
    // A track of the working table renamed: every vehicle on its list (and the displayed one, when it is one
    // of them) gets the new track text; the list itself, the positions and the history stay, since no vehicle
    // moved. Writes "railcar.ads" when any changed.
    void RenameTrackOfVehicles(int track, std::string_view name);
    // A yard renamed: every vehicle whose yard text names it (case ignored) gets the new name, and the
    // displayed vehicle too. Writes "railcar.ads" when any changed.
    void RenameYardOfVehicles(std::string_view from, std::string_view to);
    // Appends the vehicle to the end of the track its record names, with a history entry; writes
    // "railcar.ads".
    void UpdateLastTrackData(int index);
    // Deletes (with its comments) the in-use vehicle of the smallest recordTime, the lowest index among equal
    // times.
    void RemoveOldestRailCar();

    int GetTrackCarCount(int track);
    // 1-based position on its track; 1 for a vehicle on no track; 0 after a fault.
    int CalculatePositionOnTrack(int index);
    // The spot index the next vehicle read on the named track takes, counting from the spots the track's
    // vehicles have; 0 for a track name no track in use has.
    int NextSpotIndex(std::string_view trackName, int orientation);

    int AreCarComments(int index) const;
    std::string GetCarComments(int index) const;
    // 1 = stored, 0 = no room (nothing changed). The caller deletes old comments first and saves.
    int SetCarComments(int index, std::string_view text);
    // 1 = comments were removed, 0 = there were none.
    int DeleteCarComments(int index);
    // The vehicle's comments become the text (none for an empty text): 1 = done; 0 = no room for the text
    // even with the old comments' room freed, and the old comments stay exactly as they were.
    int ReplaceCarComments(int index, std::string_view text);

    // Every record not in use, the pool empty, slots used -1.
    void ClearRailCarTable();
    int GetRailCarSlotsUsed() const { return slotsUsed_; }

    DisplayedVehicle& Displayed() { return displayed_; }
    const DisplayedVehicle& Displayed() const { return displayed_; }

    // The raw data of the last tag, the tag handlers' repeat reference. Emptied here only when the newest
    // vehicle of the read order is deleted.
    VehicleIdBytes& LastVehicleId() { return lastVehicleId_; }
    const VehicleIdBytes& LastVehicleId() const { return lastVehicleId_; }

    // ---- raw tables for the data-file code ----

    // The whole table for a change in place (a load, a link repair): every record counts as changed.
    std::span<RailVehicleRecord, kRailVehicleCount> MutableRailCarTable() { return records_.MutableAll(); }
    std::span<const RailVehicleRecord, kRailVehicleCount> RailCarTable() const { return records_.View(); }
    // The records changed since the last call (every one after a change through the whole table), for the
    // vehicle file's save; afterwards none counts as changed.
    ChangeTrackedTable<RailVehicleRecord, kRailVehicleCount>::Changes TakeChangedRecords() {
        return records_.TakeChanged();
    }
    // See ChangeTrackedTable: for a search that keeps a cache of the records between calls.
    std::uint32_t RecordGeneration(int index) const {
        return records_.RecordGeneration(static_cast<std::size_t>(index));
    }
    std::uint32_t TableGeneration() const { return records_.TableGeneration(); }
    // Room for such a cache (the tag layer's index of vehicle IDs): the table holds it and nothing more.
    struct SearchCache {
        virtual ~SearchCache() = default;
    };
    SearchCache* GetSearchCache() const { return searchCache_.get(); }
    void SetSearchCache(std::unique_ptr<SearchCache> cache) const { searchCache_ = std::move(cache); }

    std::span<std::uint8_t, kCommentsPoolSize> CommentsPool() { return pool_.Bytes(); }
    std::span<const std::uint8_t, kCommentsPoolSize> CommentsPool() const { return pool_.Bytes(); }
    // One more than the highest pool byte ever used; clamped to 0-50000 when set.
    int CommentsPoolUsedLength() const { return pool_.UsedLength(); }
    void SetCommentsPoolUsedLength(int length) { pool_.SetUsedLength(length); }
    // Clamped to -1..2000 when set (the file's vehicle count).
    void SetRailCarSlotsUsed(int slots);

  private:
    using Direction = VehicleTrackLists::Direction;
    using StatusRef = VehicleTrackLists::StatusRef;

    static bool InTable(int index) { return VehicleTrackLists::InTable(index); }
    static RailVehicleRecord FreshRecord();
    void PushHistory(RailVehicleRecord& record, std::string_view track);
    int LastVehicleIndex() const;
    void SetLastVehicleIndex(int index);

    Diagnostics& diagnostics_;
    Settings& settings_;
    TrackTables& tracks_;
    StoreFiles& storeFiles_;
    platform::Shell& shell_;
    const platform::Clock& clock_;

    NewVehicleHook newVehicleHook_;

    VehicleTable records_;
    VehicleTrackLists lists_;
    CarCommentsPool pool_;
    int slotsUsed_ = -1;
    DisplayedVehicle displayed_;
    VehicleIdBytes lastVehicleId_{};
    mutable std::unique_ptr<SearchCache> searchCache_;
};

}  // namespace core
