#include "core/tables/vehicle_track_lists.h"

namespace core {

VehicleTrackLists::VehicleTrackLists(Diagnostics& diagnostics, TrackTables& tracks, VehicleTable& records)
    : diagnostics_(diagnostics), tracks_(tracks), records_(records) {}

std::string VehicleTrackLists::Fault(std::string_view fault, std::string_view operation) {
    std::string text(fault);
    text += " - ";
    text += operation;
    return text;
}

std::int32_t& VehicleTrackLists::LinkOf(int index, Direction direction) {
    return direction == Direction::Next ? records_.Mutable(index).nextOnTrack : records_.Mutable(index).prevOnTrack;
}

int VehicleTrackLists::CheckedLink(int owner, Direction direction, std::string_view operation, int index1) {
    std::int32_t& link = LinkOf(owner, direction);
    if (link == -1 || InTable(link)) return link;
    diagnostics_.DataTrap(Fault("Car link out of range", operation), index1, link);
    link = -1;
    return -1;
}

TrackStatusRecord VehicleTrackLists::GetStatus(const StatusRef& ref) const {
    return ref.yard == -1 ? tracks_.GetTrackStatus(ref.track) : tracks_.GetYardTrackStatus(ref.yard, ref.track);
}

void VehicleTrackLists::PutStatus(const StatusRef& ref, const TrackStatusRecord& status) {
    if (ref.yard == -1) {
        tracks_.UpdateTrackStatus(ref.track, status, Saving::Later);
    } else {
        tracks_.UpdateYardTrackStatus(ref.yard, ref.track, status, Saving::Later);
    }
}

int VehicleTrackLists::CheckedStatusEnd(const StatusRef& ref, bool first, std::string_view operation) {
    TrackStatusRecord status = GetStatus(ref);
    std::int32_t& end = first ? status.firstVehicle : status.lastVehicle;
    if (end == -1 || InTable(end)) return end;
    diagnostics_.DataTrap(Fault("Car link out of range", operation), ref.track, end);
    end = -1;
    PutStatus(ref, status);
    return -1;
}

bool VehicleTrackLists::UnlinkFromTrack(int index, const RailVehicleRecord& r, const StatusRef* ref,
                                        std::string_view operation, std::string_view firstFault,
                                        std::string_view lastFault, bool stopOnFault) {
    auto sane = [&](std::int32_t link) {
        if (link == -1) return -1;
        if (InTable(link) && link != index) return static_cast<int>(link);
        diagnostics_.DataTrap(Fault("Car link out of range", operation), index, link);
        return -1;
    };
    const int prev = sane(r.prevOnTrack);
    const int next = sane(r.nextOnTrack);
    const bool onTrack = r.track[0] != '\0';
    TrackStatusRecord status{};
    if (ref) status = GetStatus(*ref);

    if (prev == -1) {
        if (ref && onTrack) {
            if (status.firstVehicle != index) {
                diagnostics_.DataTrap(firstFault, index, status.firstVehicle);
                if (stopOnFault) return false;
            }
            status.firstVehicle = next;
        }
    } else {
        records_.Mutable(prev).nextOnTrack = next;
    }
    if (next != -1) {
        records_.Mutable(next).prevOnTrack = prev;
    } else if (ref && onTrack) {
        if (status.lastVehicle != index) {
            diagnostics_.DataTrap(lastFault, index, status.lastVehicle);
            if (stopOnFault) return false;
        }
        status.lastVehicle = prev;
    }
    if (ref) PutStatus(*ref, status);
    return true;
}

int VehicleTrackLists::DetachEverywhere(int index) {
    const RailVehicleRecord r = records_[index];
    auto sane = [index](std::int32_t link) { return (InTable(link) && link != index) ? link : -1; };
    // The neighbours are taken from the records that link to the vehicle where there are such, since the
    // vehicle's own links are the ones found wrong.
    int prevOn = -1, nextOn = -1, prevAdded = -1, nextAdded = -1;
    for (int j = 0; j < kRailVehicleCount; ++j) {
        if (j == index || records_[j].inUse != 1) continue;
        if (prevOn == -1 && records_[j].nextOnTrack == index) prevOn = j;
        if (nextOn == -1 && records_[j].prevOnTrack == index) nextOn = j;
        if (prevAdded == -1 && records_[j].nextAdded == index) prevAdded = j;
        if (nextAdded == -1 && records_[j].prevAdded == index) nextAdded = j;
    }
    if (prevOn == -1) prevOn = sane(r.prevOnTrack);
    if (nextOn == -1) nextOn = sane(r.nextOnTrack);
    if (prevAdded == -1) prevAdded = sane(r.prevAdded);
    if (nextAdded == -1) nextAdded = sane(r.nextAdded);
    auto other = [](int link, int j) { return link == j ? -1 : link; };
    for (int j = 0; j < kRailVehicleCount; ++j) {
        if (j == index) continue;
        RailVehicleRecord& v = records_.Mutable(j);
        if (v.nextOnTrack == index) v.nextOnTrack = other(nextOn, j);
        if (v.prevOnTrack == index) v.prevOnTrack = other(prevOn, j);
        if (v.nextAdded == index) v.nextAdded = other(nextAdded, j);
        if (v.prevAdded == index) v.prevAdded = other(prevAdded, j);
    }
    auto fixStatuses = [&](std::span<TrackStatusRecord, kTrackCount> statuses) {
        for (TrackStatusRecord& s : statuses) {
            if (s.firstVehicle == index) s.firstVehicle = nextOn;
            if (s.lastVehicle == index) s.lastVehicle = prevOn;
        }
    };
    fixStatuses(tracks_.TrackStatusTable());
    for (int y = 0; y < kYardCount; ++y) fixStatuses(tracks_.YardTrackStatusTable(y));
    return prevAdded;
}

}  // namespace core
