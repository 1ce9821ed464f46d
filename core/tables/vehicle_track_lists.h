#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/rail_vehicle_record.h"
#include "core/records/track_records.h"
#include "core/tables/change_tracked_table.h"
#include "core/tables/track_tables.h"

namespace core {

using VehicleTable = ChangeTrackedTable<RailVehicleRecord, kRailVehicleCount>;

// The track lists the vehicle records are linked into (prevOnTrack / nextOnTrack, with each track status's
// first and last vehicle), walked and changed so that a damaged vehicle file never makes the store index
// outside the table or walk forever: every walk is bounded by the table size, and a link that leaves the
// table, points back to its own vehicle or to a vehicle already passed is reported through DataTrap (the
// texts name the operation) and cut (set to -1). User-interface thread only; everything referenced must
// outlive the lists.
class VehicleTrackLists {
  public:
    enum class Direction { Next, Prev };
    // A track status: of the working track table (yard -1) or the stored one of a yard's track.
    struct StatusRef {
        int yard = -1;
        int track = -1;
    };

    VehicleTrackLists(Diagnostics& diagnostics, TrackTables& tracks, VehicleTable& records);
    VehicleTrackLists(const VehicleTrackLists&) = delete;
    VehicleTrackLists& operator=(const VehicleTrackLists&) = delete;

    static bool InTable(int index) { return index >= 0 && index < kRailVehicleCount; }

    // A link read from the table: -1 and in range pass; any other is reported, cut in the record and given
    // as -1.
    int CheckedLink(int owner, Direction direction, std::string_view operation, int index1);
    // Walks a track list from `first` along the direction, calling visit(index) for each vehicle until it
    // returns false. Returns the last vehicle visited (-1 when none).
    template <typename Visit>
    int WalkTrackList(int first, Direction direction, std::string_view operation, int index1, Visit&& visit);
    // A status's first or last vehicle: -1 and in range pass; any other is reported, mended and given as -1.
    int CheckedStatusEnd(const StatusRef& ref, bool first, std::string_view operation);
    TrackStatusRecord GetStatus(const StatusRef& ref) const;
    void PutStatus(const StatusRef& ref, const TrackStatusRecord& status);
    // Unlinks a vehicle (its record r) from its track list and, given one, from the status's ends. When the
    // status's first or last vehicle is not the vehicle where the vehicle's links say it should be, that is
    // reported with the texts given; with stopOnFault the unlink stops there and gives false (the status
    // unchanged).
    bool UnlinkFromTrack(int index, const RailVehicleRecord& r, const StatusRef* ref, std::string_view operation,
                         std::string_view firstFault, std::string_view lastFault, bool stopOnFault);
    // Frees a record whose delete failed, so that a full table can still take a new vehicle: every link and
    // status end that names it is moved past it. Gives the vehicle before it in the read order (-1 if none),
    // which takes its place as the newest vehicle when it was that.
    int DetachEverywhere(int index);

    // "<fault> - <operation>", the DataTrap text.
    static std::string Fault(std::string_view fault, std::string_view operation);

  private:
    std::int32_t& LinkOf(int index, Direction direction);

    Diagnostics& diagnostics_;
    TrackTables& tracks_;
    VehicleTable& records_;
};

template <typename Visit>
int VehicleTrackLists::WalkTrackList(int first, Direction direction, std::string_view operation, int index1,
                                     Visit&& visit) {
    std::bitset<kRailVehicleCount> passed;
    int current = first;
    int last = -1;
    // Each vehicle is visited at most once, so the walk ends within the table size.
    while (InTable(current) && !passed.test(current)) {
        passed.set(current);
        last = current;
        if (!visit(current)) break;
        const int next = CheckedLink(current, direction, operation, index1);
        if (next == current) {
            diagnostics_.DataTrap(Fault(direction == Direction::Next ? "The next car is the same as this car"
                                                                     : "The previous car is the same as this car",
                                        operation),
                                  index1, current);
            LinkOf(current, direction) = -1;
            break;
        }
        if (next != -1 && passed.test(next)) {
            diagnostics_.DataTrap(Fault("Track list loops back to an earlier car", operation), index1, current);
            LinkOf(current, direction) = -1;
            break;
        }
        current = next;
    }
    return last;
}

}  // namespace core
