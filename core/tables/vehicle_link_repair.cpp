/*
 * Checks the vehicle records and the lists threaded through them, mends in place what does not
 * fit, and returns text lines describing the repairs. The order matters: in-use marks are settled
 * first, then each record's links, and only then are the lists walked, because the walks index by
 * those links without checking them again. Track lists are rebuilt from their forward links and
 * the read order from its backward links, with the opposite links made to agree.
 */
#include "core/tables/vehicle_link_repair.h"

#include <cstdio>
#include <vector>

namespace core {

namespace {

// Limits the detailed lines. One summary line may follow, so the caller gets at most 21.
constexpr std::size_t kMaxRepairLines = 20;

// Collects repair lines; a file of garbage would otherwise write thousands of lines to the log.
class RepairLog {
  public:
    // The values go straight to snprintf, so their types must match the format. Longer text is cut
    // to fit the buffer.
    void Add(const char* format, auto... values) {
        // Counted before the limit is tested, so that Take can tell how many were left out: 25
        // repairs give 20 lines and "5 more".
        ++count_;
        if (lines_.size() >= kMaxRepairLines) return;
        char line[300];
        std::snprintf(line, sizeof line, format, values...);
        lines_.push_back(std::string("railcar.ads: ") + line);
    }
    // Moves the lines out, so it is meant to be called once, at the end of a run.
    std::vector<std::string> Take() {
        if (count_ > lines_.size()) {
            char line[120];
            std::snprintf(line, sizeof line, "railcar.ads: %zu more repairs of the same kind", count_ - lines_.size());
            lines_.push_back(line);
        }
        return std::move(lines_);
    }

  private:
    std::vector<std::string> lines_;
    std::size_t count_ = 0;
};

class Repairer {
  public:
    // Marks start at 0 and the first walk's stamp is 1, so no vehicle looks visited before a walk
    // begins.
    explicit Repairer(InventoryLinks& links) : links_(links), marks_(kRailVehicleCount, 0) {}

    std::vector<std::string> Run() {
        // Must come first: IsVehicle accepts only the mark 1, so links to a record freed here are
        // cut in the next step.
        FreeBadInUseBytes();
        for (int i = 0; i < kRailVehicleCount; ++i) {
            if (Vehicle(i).inUse == 1) RepairRecord(i);
        }
        for (int t = 0; t < kTrackCount; ++t) RepairTrackList(links_.statuses[static_cast<std::size_t>(t)], t);
        // For stored yards only the two list ends are checked; their lists are not walked.
        for (std::size_t y = 0; y < links_.yardStatuses.size(); ++y) {
            for (int t = 0; t < kTrackCount; ++t) {
                CheckStatusEnds(links_.yardStatuses[y][static_cast<std::size_t>(t)], static_cast<int>(y), t);
            }
        }
        RepairReadOrder();
        return log_.Take();
    }

  private:
    RailVehicleRecord& Vehicle(int i) { return links_.vehicles[static_cast<std::size_t>(i)]; }
    // The range test comes before the record is read, so any number found in a file may be passed
    // in.
    bool IsVehicle(int i) { return i >= 0 && i < kRailVehicleCount && Vehicle(i).inUse == 1; }

    void FreeBadInUseBytes() {
        for (int i = 0; i < kRailVehicleCount; ++i) {
            RailVehicleRecord& r = Vehicle(i);
            if (r.inUse == 0 || r.inUse == 1) continue;
            log_.Add("vehicle %d has the in-use byte %d; the record is taken as free", i, r.inUse);
            r.inUse = 0;
        }
    }

    // The link is taken by reference and corrected in the record itself. A link to its own record
    // is refused as well, since it would be a loop of one: vehicle 7 with nextAdded 7 gets -1.
    void CheckLink(int i, std::int32_t& link, const char* name) {
        if (link == -1 || (link != i && IsVehicle(link))) return;
        log_.Add("vehicle %d %s %d is not another vehicle in use; set to -1", i, name, link);
        link = -1;
    }

    // A comment counts as stored when its text reaches a zero byte before a free byte or the end
    // of the used pool. With poolLength 10, offset 8 fails if bytes 8 and 9 are both non-zero.
    bool CommentsValid(std::int32_t offset) const {
        if (offset < 0 || offset >= links_.poolLength || offset >= kCommentsPoolSize) return false;
        for (int k = offset; k < links_.poolLength; ++k) {
            const std::uint8_t c = links_.pool[static_cast<std::size_t>(k)];
            if (c == 0) return true;
            if (c == kFreeCommentByte) return false;
        }
        return false;
    }

    // Judges each link on its own. Whether two neighbours name each other is settled later by the
    // list walks.
    void RepairRecord(int i) {
        RailVehicleRecord& r = Vehicle(i);
        if (r.ownIndex != i) {
            log_.Add("vehicle %d has the own index %d; set to %d", i, r.ownIndex, i);
            r.ownIndex = i;
        }
        CheckLink(i, r.prevAdded, "prevAdded");
        CheckLink(i, r.nextAdded, "nextAdded");
        CheckLink(i, r.prevOnTrack, "prevOnTrack");
        CheckLink(i, r.nextOnTrack, "nextOnTrack");
        if (r.comments != -1 && !CommentsValid(r.comments)) {
            log_.Add("vehicle %d comments offset %d does not lead to a stored comment; set to -1", i, r.comments);
            r.comments = -1;
        }
        if (r.spot != -1 && (r.spot < 0 || r.spot >= kSpotCount)) {
            log_.Add("vehicle %d spot %d is outside 0-99; set to -1", i, r.spot);
            r.spot = -1;
        }
    }

    // yard -1 = the working table.
    void CheckStatusEnds(TrackStatusRecord& s, int yard, int track) {
        const char* where = yard < 0 ? "track" : "yard track";
        if (s.firstVehicle != -1 && !IsVehicle(s.firstVehicle)) {
            log_.Add("%s %d/%d first vehicle %d is not a vehicle in use; set to -1", where, yard, track,
                     s.firstVehicle);
            s.firstVehicle = -1;
        }
        if (s.lastVehicle != -1 && !IsVehicle(s.lastVehicle)) {
            log_.Add("%s %d/%d last vehicle %d is not a vehicle in use; set to -1", where, yard, track, s.lastVehicle);
            s.lastVehicle = -1;
        }
    }

    // Takes firstVehicle and the forward links as the truth and rewrites prevOnTrack and
    // lastVehicle to match. With first vehicle 4 and links 4 to 9 to 4, the link from 9 is cut and
    // 9 becomes the last vehicle.
    void RepairTrackList(TrackStatusRecord& s, int track) {
        CheckStatusEnds(s, -1, track);
        // Without a first vehicle there is nothing to walk from, so the list becomes empty even if
        // lastVehicle names a vehicle in use.
        if (s.firstVehicle == -1) {
            if (s.lastVehicle != -1) {
                log_.Add("track %d has no first vehicle but the last vehicle %d; set to -1", track, s.lastVehicle);
                s.lastVehicle = -1;
            }
            return;
        }
        // A new number for each walk makes all earlier marks stale, which saves clearing the whole
        // array for every track.
        const int stamp = ++walk_;
        int prev = -1;
        int cur = s.firstVehicle;
        for (;;) {
            marks_[static_cast<std::size_t>(cur)] = stamp;
            RailVehicleRecord& r = Vehicle(cur);
            if (r.prevOnTrack != prev) {
                log_.Add("track %d vehicle %d prevOnTrack %d does not name the vehicle before it; set to %d", track,
                         cur, r.prevOnTrack, prev);
                r.prevOnTrack = prev;
            }
            const int next = r.nextOnTrack;
            if (next == -1) break;
            // Each step marks a vehicle not yet seen in this walk, so the loop ends after at most
            // kRailVehicleCount steps.
            if (marks_[static_cast<std::size_t>(next)] == stamp) {
                log_.Add("track %d vehicle %d nextOnTrack %d leads back into the list; the loop is cut", track, cur,
                         next);
                r.nextOnTrack = -1;
                break;
            }
            prev = cur;
            cur = next;
        }
        if (s.lastVehicle != cur) {
            log_.Add("track %d last vehicle %d is not the end of its list; set to %d", track, s.lastVehicle, cur);
            s.lastVehicle = cur;
        }
    }

    // The in-use vehicle without a successor of the latest recordTime (the highest index among equal times).
    int NewestTail() {
        int tail = -1;
        for (int i = 0; i < kRailVehicleCount; ++i) {
            const RailVehicleRecord& r = Vehicle(i);
            if (r.inUse != 1 || r.nextAdded != -1) continue;
            if (tail == -1 || r.recordTime >= Vehicle(tail).recordTime) tail = i;
        }
        return tail;
    }

    // First settles which vehicle is the newest, then walks back from it. In each case the vehicle
    // chosen has nextAdded -1, so the order ends there.
    void RepairReadOrder() {
        // A reference, so the index found here goes back to the caller through links.
        std::int32_t& last = links_.lastVehicleIndex;
        if (last != -1 && !IsVehicle(last)) {
            const int tail = NewestTail();
            log_.Add("the last vehicle index %d does not name a vehicle in use; set to %d", last, tail);
            last = tail;
        } else if (last == -1) {
            // The settings file is saved less often than the vehicle file and may predate the first vehicle.
            last = NewestTail();
        } else {
            // A settings file older than the vehicle file names an earlier vehicle: the newest is further on.
            const int stamp = ++walk_;
            int cur = last;
            for (;;) {
                marks_[static_cast<std::size_t>(cur)] = stamp;
                RailVehicleRecord& r = Vehicle(cur);
                if (r.nextAdded == -1) break;
                if (marks_[static_cast<std::size_t>(r.nextAdded)] == stamp) {
                    log_.Add("vehicle %d nextAdded %d leads back into the read order; the loop is cut", cur,
                             r.nextAdded);
                    r.nextAdded = -1;
                    break;
                }
                cur = r.nextAdded;
            }
            last = cur;
        }
        if (last == -1) return;
        // Needs its own stamp: after a forward walk 3, 5, 8, the step back from 8 to 5 would
        // otherwise look like a loop.
        const int stamp = ++walk_;
        int cur = last;
        for (;;) {
            marks_[static_cast<std::size_t>(cur)] = stamp;
            RailVehicleRecord& r = Vehicle(cur);
            const int prev = r.prevAdded;
            if (prev == -1) break;
            if (marks_[static_cast<std::size_t>(prev)] == stamp) {
                log_.Add("vehicle %d prevAdded %d leads back into the read order; the loop is cut", cur, prev);
                r.prevAdded = -1;
                break;
            }
            RailVehicleRecord& before = Vehicle(prev);
            // The backward link decides: if 8 names 5 as the one before it but 5 has nextAdded -1,
            // then 5 gets nextAdded 8.
            if (before.nextAdded != cur) {
                log_.Add("vehicle %d nextAdded %d does not name the vehicle after it; set to %d", prev,
                         before.nextAdded, cur);
                before.nextAdded = cur;
            }
            cur = prev;
        }
    }

    InventoryLinks& links_;
    std::vector<int> marks_;
    int walk_ = 0;
    RepairLog log_;
};

}  // namespace

// An empty result does not mean that nothing changed, as lastVehicleIndex can be filled in or
// moved forward without a line.
std::vector<std::string> RepairInventoryLinks(InventoryLinks& links) { return Repairer(links).Run(); }

}  // namespace core
