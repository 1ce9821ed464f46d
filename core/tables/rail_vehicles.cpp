#include "core/tables/rail_vehicles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/records/record_layout.h"
#include "core/text/ascii_text.h"
#include "platform/screens.h"

namespace core {

namespace {

int ClampSpotCount(std::int32_t count) { return count < 0 ? 0 : (count > kSpotCount ? kSpotCount : count); }

}  // namespace

RailVehicles::RailVehicles(Diagnostics& diagnostics, Settings& settings, TrackTables& tracks, StoreFiles& storeFiles,
                           platform::Shell& shell, const platform::Clock& clock)
    : diagnostics_(diagnostics),
      settings_(settings),
      tracks_(tracks),
      storeFiles_(storeFiles),
      shell_(shell),
      clock_(clock),
      lists_(diagnostics, tracks, records_),
      displayed_(shell, FreshRecord()) {}

RailVehicleRecord RailVehicles::FreshRecord() {
    RailVehicleRecord record;
    InitRailCarRecord(record);
    return record;
}

void RailVehicles::InitRailCarRecord(RailVehicleRecord& record) {
    // The whole record starts at zero so that the bytes the store never sets are written as zeros.
    std::memset(&record, 0, sizeof record);
    record.tag.valid = 0;
    for (auto& text : record.tag.fieldText) text[0] = '\0';
    record.tag.fieldCount = 0;
    record.tag.formatCode = -1;
    record.tag.equipmentGroup = -1;
    record.reserved1 = -1;
    record.orientation = 0;
    record.manual = 0;
    record.recordTime = 0;
    record.reserved2 = 0;
    // Zero will not do for the links, the spot and the comments offset: 0 is a valid record index,
    // spot and pool position, so -1 stands for none.
    record.ownIndex = -1;
    record.prevAdded = -1;
    record.nextAdded = -1;
    record.prevOnTrack = -1;
    record.nextOnTrack = -1;
    record.comments = -1;
    record.spot = -1;
    for (auto& entry : record.history) entry.used = 0;
    record.barcode[0] = '\0';
    SetText(record.reserved4, "N");
    SetText(record.reserved5, "E");
    record.heading = -1;
}

int RailVehicles::LastVehicleIndex() const { return settings_.GetSetupRecord().LastVehicleIndex; }

void RailVehicles::SetLastVehicleIndex(int index) { settings_.SetLastVehicleIndex(index); }

void RailVehicles::PushHistory(RailVehicleRecord& record, std::string_view track) {
    // Shifted from the oldest end, since going forward would copy entry 0 over all the others.
    // With three entries A, B, C the shift gives A, A, B; C drops out and the new track then takes
    // the first place.
    for (int i = kHistoryCount - 1; i > 0; --i) record.history[i] = record.history[i - 1];
    TrackHistoryEntry& entry = record.history[0];
    entry = TrackHistoryEntry{};
    entry.used = 1;
    const std::string name(track);
    SetText(entry.track, name.c_str());
    entry.time = platform::LocalStamp32(clock_);
}

// ---- records ----

RailVehicleRecord RailVehicles::GetRailCarData(int index) const {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - GetRailCarData", index, 0);
        return records_[0];
    }
    return records_[index];
}

void RailVehicles::UpdateRailCarData(int index, const RailVehicleRecord& record) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - UpdateRailCarData", index, 0);
        return;
    }
    const RailVehicleRecord& stored = records_[index];
    bool fieldsChanged = false;
    for (int i = 0; i < kUserFieldCount; ++i) {
        if (TextOf(stored.fields[i]) != TextOf(record.fields[i])) fieldsChanged = true;
    }
    const std::string newTrack(TextOf(record.track));
    // A cleared track name is not a move: DeleteRailCarFromTrack passes an empty name and gets no
    // history entry.
    const bool trackChanged = !newTrack.empty() && newTrack != TextOf(stored.track);
    if (fieldsChanged) {
        shell_.SetCurrentScreen(platform::kTagFieldsScreen);
        shell_.Repaint();
    }
    records_.Mutable(index) = record;
    // Comes after the assignment, which replaces the history too; an entry pushed earlier would be
    // lost.
    if (trackChanged) PushHistory(records_.Mutable(index), newTrack);
    storeFiles_.SaveRailCarFile();
}

int RailVehicles::AddRailCarData(const RailVehicleRecord& record, bool assignToTrack) {
    auto freeSlot = [this] {
        for (int i = 0; i < kRailVehicleCount; ++i) {
            if (records_[i].inUse != 1) return i;
        }
        return -1;
    };
    int slot = freeSlot();
    if (slot == -1) {
        RemoveOldestRailCar();
        slot = freeSlot();
    }
    if (slot == -1) {
        // The oldest vehicle's delete was refused because its track list is damaged. A full table must still
        // take the new vehicle: the oldest is taken out of every list by force.
        int oldest = 0;
        for (int i = 1; i < kRailVehicleCount; ++i) {
            if (records_[i].recordTime < records_[oldest].recordTime) oldest = i;
        }
        diagnostics_.DataTrap("Rail car table full - AddRailCarData", oldest, 0);
        const int before = lists_.DetachEverywhere(oldest);
        if (LastVehicleIndex() == oldest) SetLastVehicleIndex(before);
        (void)DeleteCarComments(oldest);  // its result only tells whether there were any
        records_.Mutable(oldest).inUse = 0;
        slot = oldest;
    }

    records_.Mutable(slot) = record;
    RailVehicleRecord& added = records_.Mutable(slot);
    added.inUse = 1;
    if (slotsUsed_ < slot + 1) slotsUsed_ = slot + 1;

    int last = LastVehicleIndex();
    if (last != -1 && !InTable(last)) {
        diagnostics_.DataTrap("Last vehicle index error - AddRailCarData", last, slot);
        last = -1;
    } else if (last != -1 && (last == slot || records_[last].inUse != 1)) {
        last = -1;  // the newest vehicle is gone (an empty table at start); the read order starts again
    }
    if (last != -1) records_.Mutable(last).nextAdded = slot;
    added.prevAdded = last;
    added.nextAdded = -1;  // the newest vehicle is the tail of the read order
    SetLastVehicleIndex(slot);
    added.ownIndex = slot;

    if (assignToTrack) UpdateLastTrackData(slot);
    if (newVehicleHook_) newVehicleHook_(slot);
    return slot;
}

void RailVehicles::RemoveOldestRailCar() {
    int oldest = -1;
    for (int i = 0; i < kRailVehicleCount; ++i) {
        if (records_[i].inUse != 1) continue;
        // The strict comparison keeps the lower index on equal times: with times 50, 30, 30 in
        // slots 0 to 2, slot 1 goes.
        if (oldest == -1 || records_[i].recordTime < records_[oldest].recordTime) oldest = i;
    }
    // A refused delete (a damaged track list, reported) leaves the table full; AddRailCarData then takes the
    // oldest vehicle out of every list by force.
    if (oldest != -1) (void)DeleteRailCarData(oldest, true);
}

void RailVehicles::UpdateLastTrackData(int index) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Car index error - UpdateLastTrackData", index, 0);
        return;
    }
    RailVehicleRecord& r = records_.Mutable(index);
    const std::string track(TextOf(r.track));
    const int t = tracks_.FindTrackIndex(track);
    if (t == -1) return;
    const StatusRef ref{-1, t};
    (void)lists_.CheckedStatusEnd(ref, true, "UpdateLastTrackData");  // checked and mended; the first is not needed
    const int last = lists_.CheckedStatusEnd(ref, false, "UpdateLastTrackData");
    if (last != index) {  // a vehicle already last stays where it is rather than linking to itself
        r.prevOnTrack = last;
        if (last != -1) records_.Mutable(last).nextOnTrack = index;
    }
    r.nextOnTrack = -1;
    TrackStatusRecord status = lists_.GetStatus(ref);
    status.lastVehicle = index;
    if (status.firstVehicle == -1) status.firstVehicle = index;
    lists_.PutStatus(ref, status);
    PushHistory(r, track);
    storeFiles_.SaveRailCarFile();
}

int RailVehicles::DeleteRailCarData(int index, bool deleteComments) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - DeleteRailCarData", index, 0);
        return 1;
    }
    if (records_[index].inUse != 1) {
        diagnostics_.DataTrap("Deleting an unused record - DeleteRailCarData", index, 0);
        return 1;
    }
    const RailVehicleRecord r = records_[index];
    auto saneAdded = [&](std::int32_t link) {
        if (link == -1) return -1;
        if (InTable(link) && link != index) return static_cast<int>(link);
        diagnostics_.DataTrap("Car link out of range - DeleteRailCarData", index, link);
        return -1;
    };
    const int prevAdded = saneAdded(r.prevAdded);
    const int nextAdded = saneAdded(r.nextAdded);

    if (index == LastVehicleIndex()) SetLastVehicleIndex(prevAdded);

    if (RailVehicleRecord shown = displayed_.GetDisplayedVehicle(); shown.ownIndex == index) {
        if (prevAdded != -1) {
            displayed_.SetDisplayedVehicle(records_[prevAdded], true);
        } else {
            shown.inUse = 0;
            displayed_.SetDisplayedVehicle(shown, true);
        }
    }

    if (prevAdded != -1) {
        RailVehicleRecord& before = records_.Mutable(prevAdded);
        before.nextAdded = nextAdded;
        if (before.track[0] == '\0') before.flags[kFlagDiscard] = 1;
    }
    if (nextAdded == -1) {
        lastVehicleId_.Clear();
    } else {
        records_.Mutable(nextAdded).prevAdded = prevAdded;
    }

    // The vehicle's track list: the working table's for the current yard (or without yards), otherwise the
    // stored status of its yard's track.
    StatusRef ref;
    bool found = false;
    const std::string track(TextOf(r.track));
    if (!track.empty()) {
        const bool yards = settings_.GetOptionsRecord().YardsEnabled == 1;
        const SetupRecord setup = settings_.GetSetupRecord();
        // Yard names are compared without regard to case everywhere, so the current yard's vehicles never
        // reach its stale stored slot.
        if (!yards || EqualIgnoringCase(TextOf(r.yard), TextOf(setup.CurrentYard))) {
            ref.track = tracks_.FindTrackIndex(track);
            found = ref.track != -1;
        } else if (const int yard = tracks_.FindYardIndex(TextOf(r.yard)); yard != -1) {
            ref.yard = yard;
            ref.track = tracks_.FindYardTrackData(yard, track);
            found = ref.track != -1;
        }
    }
    const bool unlinked = lists_.UnlinkFromTrack(index, r, found ? &ref : nullptr, "DeleteRailCarData",
                                                 "First car in track not correct - DeleteRailCarData",
                                                 "Last car in track not correct - DeleteRailCarData", true);
    if (!unlinked) {
        storeFiles_.SaveRailCarFile();  // the read-order changes made above are kept
        return 1;
    }

    records_.Mutable(index).inUse = 0;
    storeFiles_.SaveRailCarFile();
    if (found && ref.yard != -1) storeFiles_.SaveYardFiles();
    if (deleteComments) (void)DeleteCarComments(index);  // its result only tells whether there were any
    return 0;
}

void RailVehicles::DeleteRailCarFromTrack(int index) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - DeleteRailCarFromTrack", index, 0);
        return;
    }
    if (records_[index].inUse != 1) {
        diagnostics_.DataTrap("Deleting an unused record - DeleteRailCarFromTrack", index, 0);
        return;
    }
    RailVehicleRecord r = records_[index];
    StatusRef ref;
    ref.track = tracks_.FindTrackIndex(TextOf(r.track));
    // A damaged list is reported by the unlink; the vehicle leaves its track all the same.
    (void)lists_.UnlinkFromTrack(index, r, ref.track != -1 ? &ref : nullptr, "DeleteRailCarFromTrack",
                                 "First car in track not correct - DeleteRailCarFromTrack",
                                 "Last car in track not correct - DeleteRailCarData", false);
    std::memset(r.track, 0, sizeof r.track);
    r.prevOnTrack = -1;
    r.nextOnTrack = -1;
    UpdateRailCarData(index, r);
}

void RailVehicles::MoveToPhantomTrack(int index) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - MoveToPhantomTrack", index, 0);
        return;
    }
    const TrackRecord phantom = tracks_.GetTrackData(kPhantomTrack);
    const StatusRef ref{-1, kPhantomTrack};
    (void)lists_.CheckedStatusEnd(ref, true, "MoveToPhantomTrack");  // checked and mended; the first is not needed
    const int last = lists_.CheckedStatusEnd(ref, false, "MoveToPhantomTrack");

    RailVehicleRecord r = records_[index];
    if (last != index) r.prevOnTrack = last;  // never a link to itself
    r.nextOnTrack = -1;
    SetText(r.track, std::string(TextOf(phantom.name)).c_str());
    r.orientation = phantom.orientation;
    if (last != -1 && last != index) records_.Mutable(last).nextOnTrack = index;

    TrackStatusRecord status = lists_.GetStatus(ref);
    if (status.firstVehicle == -1) status.firstVehicle = index;
    status.lastVehicle = index;
    lists_.PutStatus(ref, status);

    displayed_.RenameTrack(index, TextOf(phantom.name));
    UpdateRailCarData(index, r);
}

void RailVehicles::DeleteAllCarsOnTrack(int track) {
    if (track < 0 || track >= kTrackCount) {
        diagnostics_.DataTrap("Rail car index error - DeleteRailCarFromTrack", track, 0);
        return;
    }
    const SaveBatch batch(storeFiles_);
    const StatusRef ref{-1, track};
    // Every delete that succeeds frees one record, so a list that does not shrink ends in a refused delete
    // within the table size; the bound is a second guard.
    for (int round = 0; round <= kRailVehicleCount; ++round) {
        const int first = lists_.CheckedStatusEnd(ref, true, "DeleteAllCarsOnTrack");
        if (first == -1) {
            TrackStatusRecord status = lists_.GetStatus(ref);
            if (status.lastVehicle != -1) {  // an empty list has no last vehicle either
                status.lastVehicle = -1;
                tracks_.UpdateTrackStatus(track, status, Saving::Now);
            }
            return;
        }
        if (DeleteRailCarData(first, true) != 0) break;
    }
    TrackStatusRecord status = lists_.GetStatus(ref);
    status.firstVehicle = -1;
    status.lastVehicle = -1;
    tracks_.UpdateTrackStatus(track, status, Saving::Now);
    diagnostics_.DataTrap("Database error - DeleteRailCarFromTrack", track, 0);
}

void RailVehicles::RenameTrackOfVehicles(int track, std::string_view name) {
    if (track < 0 || track >= kTrackCount) {
        diagnostics_.DataTrap("Track index error - RenameTrackOfVehicles", track, 0);
        return;
    }
    const std::string text(name);
    const StatusRef ref{-1, track};
    bool changed = false;
    // Only the visits matter here; the last vehicle walked to is not needed.
    (void)lists_.WalkTrackList(lists_.CheckedStatusEnd(ref, true, "RenameTrackOfVehicles"), Direction::Next,
                               "RenameTrackOfVehicles", track, [&](int index) {
                                   RailVehicleRecord& r = records_.Mutable(index);
                                   displayed_.RenameTrack(index, text);
                                   SetText(r.track, text.c_str());
                                   changed = true;
                                   return true;
                               });
    if (changed) storeFiles_.SaveRailCarFile();
}

void RailVehicles::RenameYardOfVehicles(std::string_view from, std::string_view to) {
    const std::string text(to);
    bool changed = false;
    for (int i = 0; i < kRailVehicleCount; ++i) {
        if (records_[i].inUse != 1 || !EqualIgnoringCase(TextOf(records_[i].yard), from)) continue;
        SetText(records_.Mutable(i).yard, text.c_str());
        changed = true;
    }
    displayed_.RenameYard(from, text);
    if (changed) storeFiles_.SaveRailCarFile();
}

// ---- walks ----

int RailVehicles::GetTrackCarCount(int track) {
    if (track < 0 || track >= kTrackCount) {
        diagnostics_.DataTrap("Track index error - GetTrackCarCount", track, 0);
        return 0;
    }
    if (tracks_.TrackTable()[track].inUse != 1) {
        diagnostics_.DataTrap("Trying to get rail car count on unused track - GetTrackCarCount", track, 0);
        return 0;
    }
    const int first = lists_.CheckedStatusEnd(StatusRef{-1, track}, true, "GetTrackCarCount");
    int count = 0;
    int selfLinked = -1;
    lists_.WalkTrackList(first, Direction::Next, "GetTrackCarCount", track, [&](int i) {
        ++count;
        if (records_[i].nextOnTrack == i) selfLinked = i;
        return true;
    });
    // A vehicle that pointed to itself is not counted; its link is cut, so the next count includes it.
    if (selfLinked != -1) --count;
    return count;
}

int RailVehicles::CalculatePositionOnTrack(int index) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Vehicle index error - CalculatePositionOnTrack", index, 0);
        return 0;
    }
    if (records_[index].inUse != 1) {
        diagnostics_.DataTrap("Requesting data on an unused record - CalculatePositionOnTrack", index, 0);
        return 0;
    }
    if (records_[index].track[0] == '\0') return 1;
    int before = -1;
    const int head = lists_.WalkTrackList(index, Direction::Prev, "CalculatePositionOnTrack", index, [&](int) {
        ++before;
        return true;
    });
    int position = 0;
    bool reached = false;
    lists_.WalkTrackList(head, Direction::Next, "CalculatePositionOnTrack", index, [&](int i) {
        ++position;
        reached = i == index;
        return !reached;
    });
    if (reached) return position;
    // The next links do not lead from the head back to the vehicle: the previous links give the position.
    diagnostics_.DataTrap("Car not reached from the head of its track - CalculatePositionOnTrack", index, head);
    return before + 1;
}

int RailVehicles::NextSpotIndex(std::string_view trackName, int orientation) {
    const int track = tracks_.FindTrackIndex(trackName);
    if (track == -1) return 0;
    const SpotCodeRecord& spots = tracks_.SpotTable()[track];
    const std::int64_t n = ClampSpotCount(spots.count);
    const bool upward =
        ((orientation == kNorthSouth || orientation == kWestEast) && spots.numbering == kSpotsFromNorthWest) ||
        ((orientation == kSouthNorth || orientation == kEastWest) && spots.numbering == kSpotsFromSouthEast);
    // 64-bit so that a damaged spot value cannot overflow.
    std::int64_t current = upward ? 0 : n - 1;
    const int first = lists_.CheckedStatusEnd(StatusRef{-1, track}, true, "NextSpotIndex");
    lists_.WalkTrackList(first, Direction::Next, "NextSpotIndex", track, [&](int i) {
        const std::int64_t spot = records_[i].spot;
        if (upward && spot >= current) current = spot + 1;
        if (!upward && spot <= current) current = spot - 1;
        return true;
    });
    if (upward) return static_cast<int>(current >= n ? n - 1 : current);
    return static_cast<int>(current < 0 ? 0 : current);
}

// ---- comments ----

int RailVehicles::AreCarComments(int index) const {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - AreCarComments", index, 0);
        return 0;
    }
    return records_[index].comments != -1 ? 1 : 0;
}

std::string RailVehicles::GetCarComments(int index) const {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - DeleteCarComments", index, 0);
        return {};
    }
    const std::int32_t offset = records_[index].comments;
    if (offset == -1) return {};
    if (offset < 0 || offset >= kCommentsPoolSize) {
        diagnostics_.DataTrap("Comments offset error - GetCarComments", index, offset);
        return {};
    }
    return pool_.TextAt(offset);
}

int RailVehicles::SetCarComments(int index, std::string_view text) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - DeleteCarComments", index, 0);
        return 0;
    }
    const int start = pool_.Store(text);
    if (start == -1) return 0;
    records_.Mutable(index).comments = start;
    return 1;
}

int RailVehicles::DeleteCarComments(int index) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - DeleteCarComments", index, 0);
        return 0;
    }
    std::int32_t& offset = records_.Mutable(index).comments;
    if (offset == -1) return 0;
    if (offset >= 0 && offset < kCommentsPoolSize) {
        pool_.Free(offset);
    } else {
        diagnostics_.DataTrap("Comments offset error - DeleteCarComments", index, offset);
    }
    offset = -1;
    return 1;
}

int RailVehicles::ReplaceCarComments(int index, std::string_view text) {
    if (!InTable(index)) {
        diagnostics_.DataTrap("Rail car index error - ReplaceCarComments", index, 0);
        return 0;
    }
    const std::int32_t oldOffset = records_[index].comments;
    const std::string old = AreCarComments(index) == 1 ? GetCarComments(index) : std::string();
    (void)DeleteCarComments(index);  // its result only says whether there were any
    if (text.empty() || SetCarComments(index, text) == 1) return 1;
    // No room: the old bytes go back where they were (their room was freed above and nothing took it), so
    // that a full pool never loses comments.
    if (pool_.PutBack(oldOffset, old)) records_.Mutable(index).comments = oldOffset;
    return 0;
}

void RailVehicles::ClearRailCarTable() {
    for (RailVehicleRecord& r : records_.MutableAll()) r.inUse = 0;
    pool_.Clear();
    slotsUsed_ = -1;
}

// -1 is the value of a table just cleared, so the lower limit is -1 and not 0.
void RailVehicles::SetRailCarSlotsUsed(int slots) { slotsUsed_ = std::clamp(slots, -1, kRailVehicleCount); }

}  // namespace core
