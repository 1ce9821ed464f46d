#include "core/tables/track_tables.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/records/record_layout.h"
#include "core/text/ascii_text.h"

namespace core {

namespace {

// Every public index passes through here before it reaches an array, since std::array's operator[]
// does no checking of its own.
bool InRange(int index, int count) { return index >= 0 && index < count; }

// A text ends at its first zero byte, as the fixed fields do.
std::string_view CutAtZero(std::string_view text) {
    // Without this cut, a view over a whole fixed buffer, such as "201" followed by zero bytes,
    // would keep its padding and never equal the stored "201".
    const std::size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

// A stored record can carry any count, so the search loop is held to the names array: -3 gives 0
// and 250 gives 100.
int ClampSpotCount(std::int32_t count) { return count < 0 ? 0 : (count > kSpotCount ? kSpotCount : count); }

}  // namespace

// The order of the two calls does not matter, as they fill separate tables. The home area stays
// value-initialised until a yard's tracks are first loaded.
TrackTables::TrackTables(Diagnostics& diagnostics, Settings& settings, StoreFiles& storeFiles)
    : diagnostics_(diagnostics), settings_(settings), storeFiles_(storeFiles) {
    ApplyFirstStartDefaults();
    ResetYardTracks();
}

// The result is a free slot because inUse is left at its initial value. Only the settings that
// differ from that initial state are set here.
TrackRecord TrackTables::DefaultTrack() {
    TrackRecord t{};
    t.orientation = kWestEast;
    t.sendT94 = 1;
    t.sendEmail = 1;
    return t;
}

// Index 0 is a real vehicle, so a zeroed status would point at it; -1 marks an empty list at both
// ends.
TrackStatusRecord TrackTables::EmptyStatus() {
    TrackStatusRecord s{};
    s.firstVehicle = -1;
    s.lastVehicle = -1;
    return s;
}

// ---- defaults ----

void TrackTables::ApplyFirstStartDefaults() {
    // Both fills come first because the steps below copy entry 0 or overwrite single entries. The
    // yard table, the yard slots and the home area are not touched.
    tracks_.fill(DefaultTrack());
    statuses_.fill(EmptyStatus());

    // Taken from entry 0 while that is still a plain default. After the sample step it could
    // already carry the name "201".
    allTracks_ = tracks_[0];
    allTracks_.inUse = 1;
    SetText(allTracks_.name, "All Tracks");
    allTracksStatus_ = statuses_[0];

    RestorePhantomTrack();

    // The samples take entries 0 to 2 and change only the in-use mark and the name; the default
    // orientation and report settings stay.
    if (settings_.GetOptionsRecord().SampleSetup == 1) {
        const char* const samples[] = {"201", "301", "101"};
        for (int i = 0; i < 3; ++i) {
            tracks_[i].inUse = 1;
            SetText(tracks_[i].name, samples[i]);
        }
    }

    // The spot tables start out identical, so one record is built and copied to every track.
    spots_.fill(DefaultSpots());
}

SpotCodeRecord TrackTables::DefaultSpots() {
    SpotCodeRecord spots{};
    spots.count = kSpotCount;
    spots.numbering = kSpotsFromNorthWest;
    // Names run one ahead of the index: index 0 is "001" and index 99 is "100".
    for (int i = 0; i < kSpotCount; ++i) {
        char name[kSpotNameSize + 4];
        std::snprintf(name, sizeof name, "%03d", i + 1);
        SetText(spots.names[i], name);
    }
    return spots;
}

// Sets three fields and leaves the rest of the entry and its status as they are, so it can be
// repeated on a table that is already loaded. Being in use also keeps AddTrackData from handing
// out this slot.
void TrackTables::RestorePhantomTrack() {
    TrackRecord& phantom = tracks_[kPhantomTrack];
    phantom.inUse = 1;
    SetText(phantom.name, "Phantom");
    phantom.orientation = 0;
}

// Overwrites entries 0 to 6 whatever they held, giving index 0 the name "1" and index 6 the name
// "7". Fields not named here, and the track statuses, keep their values.
void TrackTables::PrepareCode9Tracks() {
    for (int i = 0; i < 7; ++i) {
        TrackRecord& t = tracks_[i];
        t.inUse = 1;
        SetText(t.name, std::to_string(i + 1).c_str());
        char site[16];
        std::snprintf(site, sizeof site, "DUNRO%02d", i + 1);
        SetText(t.aemSite, site);
        t.orientation = kWestEast;
        // This site's reports go by FTP only, in the T94 layout.
        t.sendT94 = 1;
        t.sendEdiText = 0;
        t.sendExcelText = 0;
        t.sendFtp = 1;
        t.sendEmail = 0;
        t.deleteAfterSending = 1;
        t.autoSend = 1;
    }
}

// Derives the site from the track's name and not from its index, so a track named "3" gets site
// number 03 wherever it stands in the table. Both "3" and "03" are accepted, while "8", "A1" and
// "003" leave the track unchanged.
void TrackTables::ConvertCode9TrackSites() {
    for (TrackRecord& t : tracks_) {
        if (t.inUse != 1) continue;
        const std::string_view name = TextOf(t.name);
        // Two digits at most keep the number below 100, so neither the sum nor the site buffer can
        // overflow.
        if (name.empty() || name.size() > 2) continue;
        int number = 0;
        bool digits = true;
        for (char c : name) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            number = number * 10 + (c - '0');
        }
        if (!digits || number < 1 || number > 7) continue;
        char site[16];
        std::snprintf(site, sizeof site, "DUNRO%02d", number);
        SetText(t.aemSite, site);
    }
}

void TrackTables::PrepareSiteEditionTracks(int customerCode) {
    // Calling an empty std::function throws, so with no preparer plugged in this does nothing.
    if (sitePreparer_) sitePreparer_(*this, customerCode);
}

void TrackTables::SetSiteTrackPreparer(SiteTrackPreparer preparer) { sitePreparer_ = std::move(preparer); }

// ---- tracks ----

TrackRecord TrackTables::GetTrackData(int index) const {
    if (!InRange(index, kTrackCount)) {
        diagnostics_.DataTrap("Message index error - GetTrackData", index, 0);
        return tracks_[0];
    }
    return tracks_[index];
}

void TrackTables::UpdateTrackData(int index, const TrackRecord& record, Saving saving) {
    if (!InRange(index, kTrackCount)) {
        diagnostics_.DataTrap("Message index error - UpdateTrackData", index, 0);
        return;
    }
    tracks_[index] = record;
    if (saving == Saving::Now) storeFiles_.SaveOptionFile();
}

// When the name is already in use the given status is dropped along with the track, so a caller
// that needs its own status stored must follow up with UpdateTrackStatus.
int TrackTables::AddTrackData(const TrackRecord& track, const TrackStatusRecord& status) {
    const int existing = FindTrackIndex(TextOf(track.name));
    if (existing != -1) return existing;
    for (int i = 0; i < kTrackCount; ++i) {
        // Any mark other than 1 counts as free, the same test the finders use.
        if (tracks_[i].inUse == 1) continue;
        tracks_[i] = track;
        // Set after the copy because the caller's record may come with inUse 0, which would leave
        // the new entry invisible to FindTrackIndex.
        tracks_[i].inUse = 1;
        statuses_[i] = status;
        return i;
    }
    return -1;
}

int TrackTables::FindTrackIndex(std::string_view name) const {
    name = CutAtZero(name);
    for (int i = 0; i < kTrackCount; ++i) {
        if (tracks_[i].inUse == 1 && TextOf(tracks_[i].name) == name) return i;
    }
    return -1;
}

TrackStatusRecord TrackTables::GetTrackStatus(int index) const {
    if (!InRange(index, kTrackCount)) {
        diagnostics_.DataTrap("Message index error - GetTrackStatus", index, 0);
        return statuses_[0];
    }
    return statuses_[index];
}

void TrackTables::UpdateTrackStatus(int index, const TrackStatusRecord& record, Saving saving) {
    if (!InRange(index, kTrackCount)) {
        diagnostics_.DataTrap("Message index error - UpdateTrackStatus", index, 0);
        return;
    }
    statuses_[index] = record;
    if (saving == Saving::Now) storeFiles_.SaveRailCarFile();
}

TrackRecord TrackTables::GetAllTracksData() const { return allTracks_; }

void TrackTables::UpdateAllTracksData(const TrackRecord& record) {
    allTracks_ = record;
    storeFiles_.SaveOptionFile();
}

TrackStatusRecord TrackTables::GetAllTracksStatus() const { return allTracksStatus_; }

void TrackTables::UpdateAllTracksStatus(const TrackStatusRecord& record) {
    allTracksStatus_ = record;
    storeFiles_.SaveRailCarFile();
}

// ---- spots ----

SpotCodeRecord TrackTables::GetSpotCodeData(int track) const {
    if (!InRange(track, kTrackCount)) {
        diagnostics_.DataTrap("Track index error - GetSpotCodeData", track, 0);
        return spots_[0];
    }
    return spots_[track];
}

void TrackTables::UpdateSpotCodeData(int track, const SpotCodeRecord& record) {
    if (!InRange(track, kTrackCount)) {
        diagnostics_.DataTrap("Track index error - UpdateSpotCodeData", track, 0);
        return;
    }
    spots_[track] = record;
    storeFiles_.SaveOptionFile();
}

// The length comes from the searched text and also cuts the spot names, so a short text matches by
// prefix. "012 X" compares three characters and finds "012" at index 11; "01 " compares two and
// stops at "010", index 9. Without a blank up to five characters count, so "0123" does not match
// "012".
int TrackTables::FindSpotCode(int track, std::string_view text) const {
    if (!InRange(track, kTrackCount)) {
        diagnostics_.DataTrap("Track index error - UpdateSpotCodeData", track, 0);
        return -1;
    }
    text = CutAtZero(text);
    // A leading blank would make the length 0, and every name cut to nothing would then match,
    // giving spot 0.
    if (!text.empty() && text[0] == ' ') return -1;
    const std::size_t blank = text.find(' ');
    const std::size_t length = blank == std::string_view::npos ? 5 : blank;
    // Compared as a bounded C string comparison: both texts end at their zero byte within the length.
    const std::string_view wanted = text.substr(0, std::min(length, text.size()));
    const SpotCodeRecord& spots = spots_[track];
    const int count = ClampSpotCount(spots.count);
    for (int i = 0; i < count; ++i) {
        const std::string_view name = TextOf(spots.names[i]);
        if (name.substr(0, std::min(length, name.size())) == wanted) return i;
    }
    return -1;
}

// ---- yards ----

YardRecord TrackTables::GetYardData(int index) const {
    if (!InRange(index, kYardCount)) {
        diagnostics_.DataTrap("Message index error - GetYardData", index, 0);
        return yards_[0];
    }
    return yards_[index];
}

void TrackTables::UpdateYardData(int index, const YardRecord& record, Saving saving) {
    if (!InRange(index, kYardCount)) {
        diagnostics_.DataTrap("Message index error - UpdateYardData", index, 0);
        return;
    }
    yards_[index] = record;
    if (saving == Saving::Now) storeFiles_.SaveYardFiles();
}

// The first pass must finish before a free slot is taken, or a gap low in the table would receive
// a second copy of a yard stored further up. "North" and "NORTH" count as different names here.
// The slot's stored tracks are left as they are.
int TrackTables::AddYardData(const YardRecord& record) {
    const std::string_view name = TextOf(record.name);
    for (int i = 0; i < kYardCount; ++i) {
        if (yards_[i].inUse == 1 && TextOf(yards_[i].name) == name) return i;
    }
    for (int i = 0; i < kYardCount; ++i) {
        if (yards_[i].inUse == 1) continue;
        yards_[i] = record;
        yards_[i].inUse = 1;
        return i;
    }
    return -1;
}

int TrackTables::FindYardIndex(std::string_view name) const {
    name = CutAtZero(name);
    for (int i = 0; i < kYardCount; ++i) {
        if (yards_[i].inUse == 1 && EqualIgnoringCase(TextOf(yards_[i].name), name)) return i;
    }
    return -1;
}

// Searches the yard's stored slot, not the working tables. For the current yard the slot can be
// older than what the working tables hold.
int TrackTables::FindYardTrackData(int yard, std::string_view name) const {
    if (!InRange(yard, kYardCount)) {
        diagnostics_.DataTrap("Message index error - FindYardTrackData", yard, 0);
        return -1;
    }
    name = CutAtZero(name);
    for (int i = 0; i < kTrackCount; ++i) {
        const TrackRecord& t = yardTracks_[yard][i];
        if (t.inUse == 1 && TextOf(t.name) == name) return i;
    }
    return -1;
}

void TrackTables::UpdateYardTrackData(int yard, int track, const TrackRecord& record, Saving saving) {
    if (!InRange(yard, kYardCount)) {
        diagnostics_.DataTrap("Message yard index error - UpdateYardTrackData", yard, track);
        return;
    }
    if (!InRange(track, kTrackCount)) {
        diagnostics_.DataTrap("Message track index error - UpdateYardTrackData", yard, track);
        return;
    }
    yardTracks_[yard][track] = record;
    if (saving == Saving::Now) storeFiles_.SaveYardFiles();
}

TrackRecord TrackTables::GetYardTrackData(int yard, int track) const {
    if (!InRange(yard, kYardCount)) {
        diagnostics_.DataTrap("Message yard index error - GetYardTrackData", yard, track);
        return yardTracks_[0][0];
    }
    if (!InRange(track, kTrackCount)) {
        diagnostics_.DataTrap("Message track index error - GetYardTrackData", yard, track);
        return yardTracks_[0][0];
    }
    return yardTracks_[yard][track];
}

TrackStatusRecord TrackTables::GetYardTrackStatus(int yard, int track) const {
    if (!InRange(yard, kYardCount)) {
        diagnostics_.DataTrap("Message yard index error - GetYardTrackStatus", yard, track);
        return yardStatuses_[0][0];
    }
    if (!InRange(track, kTrackCount)) {
        diagnostics_.DataTrap("Message track index error - GetYardTrackStatus", yard, track);
        return yardStatuses_[0][0];
    }
    return yardStatuses_[yard][track];
}

void TrackTables::UpdateYardTrackStatus(int yard, int track, const TrackStatusRecord& record, Saving saving) {
    if (!InRange(yard, kYardCount)) {
        diagnostics_.DataTrap("Message yard index error - UpdateYardTrackStatus", yard, track);
        return;
    }
    if (!InRange(track, kTrackCount)) {
        diagnostics_.DataTrap("Message track index error - UpdateYardTrackStatus", yard, track);
        return;
    }
    yardStatuses_[yard][track] = record;
    if (saving == Saving::Now) storeFiles_.SaveYardFiles();
}

// Going from yard 2 to yard 5, the working tables go to slot 2, the home tracks come back into the
// working tables, then they are set aside again and slot 5 is copied in.
int TrackTables::SelectYard(int yard) {
    if (yard == -1) return -1;
    if (!InRange(yard, kYardCount)) {
        diagnostics_.DataTrap("Message index error - SelectYard", yard, 0);
        return -1;
    }
    {
        const SetupRecord setup = settings_.GetSetupRecord();
        if (setup.CurrentYard[0] != '\0') {
            // A name that matches no yard in use gives -1. Nothing is stored then, and
            // LoadYardTracks takes the working tables as the home tracks.
            const int current = FindYardIndex(TextOf(setup.CurrentYard));
            if (current == yard) return yard;
            if (current != -1) StoreYardTracks(current);
        }
    }
    // Must follow StoreYardTracks, because LoadYardTracks sets the working tables aside as the
    // home tracks. Done first, it would put the old yard's tracks in the home area.
    LoadYardTracks(yard);
    // Read afresh so that the record written back is the present one with only CurrentYard
    // changed.
    SetupRecord setup = settings_.GetSetupRecord();
    // The std::string supplies the ending zero that SetText's C string needs, which a view into a
    // fixed field does not promise.
    SetText(setup.CurrentYard, std::string(TextOf(yards_[yard].name)).c_str());
    settings_.UpdateSetupRecord(setup);  // writes "option.ads" with the new yard's tracks
    // The working statuses are now the new yard's: "railcar.ads" must hold them too, or a restart before
    // the next vehicle change would pair the new yard's tracks with the old yard's vehicle lists.
    storeFiles_.SaveRailCarFile();
    return 0;
}

// The home area must have been filled by LoadYardTracks or LoadCurrentYardTracks before, since it
// replaces the working tables. CurrentYard is not changed here; that is left to the caller.
void TrackTables::StoreYardTracks(int yard) {
    if (!InRange(yard, kYardCount)) {
        diagnostics_.DataTrap("Message index error - StoreYardTracks", yard, 0);
        return;
    }
    // The working tables must be copied out before the home area overwrites them, or the yard's
    // latest changes would be lost.
    yardTracks_[yard] = tracks_;
    yardStatuses_[yard] = statuses_;
    tracks_ = homeTracks_;
    statuses_ = homeStatuses_;
    storeFiles_.SaveYardFiles();
}

// Expects the working tables to hold the home tracks. The slot keeps its own copy, which later
// changes to the working tables do not reach until the yard is stored. Saves nothing.
void TrackTables::LoadYardTracks(int yard) {
    if (!InRange(yard, kYardCount)) {
        diagnostics_.DataTrap("Message index error - LoadYardTracks", yard, 0);
        return;
    }
    homeTracks_ = tracks_;
    homeStatuses_ = statuses_;
    tracks_ = yardTracks_[yard];
    statuses_ = yardStatuses_[yard];
}

// The yard records themselves stay, so a yard in use keeps its name but loses its tracks.
void TrackTables::ResetYardTracks() {
    yardCount_ = -1;
    for (auto& tracks : yardTracks_) tracks.fill(DefaultTrack());
    for (auto& statuses : yardStatuses_) statuses.fill(EmptyStatus());
}

void TrackTables::ResetYardTrackSlot(int yard) {
    if (yard < 0 || yard >= kYardCount) {
        diagnostics_.DataTrap("Message index error - ResetYardTrackSlot", yard, 0);
        return;
    }
    yardTracks_[yard].fill(DefaultTrack());
    yardStatuses_[yard].fill(EmptyStatus());
}

// Only the stored slots lose their list ends; their other status fields, the working statuses and
// the home area stay as they are.
void TrackTables::ClearYardTrackLinks() {
    if (settings_.GetOptionsRecord().YardsEnabled != 1) return;
    for (auto& statuses : yardStatuses_) {
        for (TrackStatusRecord& s : statuses) {
            s.firstVehicle = -1;
            s.lastVehicle = -1;
        }
    }
}

// Looks the name up on every call, so the result stays right when a yard moves to another slot,
// and becomes -1 when the named yard is no longer in use.
int TrackTables::CurrentYardIndex() const {
    if (settings_.GetOptionsRecord().YardsEnabled != 1) return -1;
    const SetupRecord setup = settings_.GetSetupRecord();
    if (setup.CurrentYard[0] == '\0') return -1;
    return FindYardIndex(TextOf(setup.CurrentYard));
}

int TrackTables::LoadCurrentYardTracks() {
    const int yard = CurrentYardIndex();
    if (yard == -1) return -1;
    // "option.ads" and "railcar.ads" are written after every change and so hold the current yard's latest
    // tracks and the statuses that match the vehicle lists; the yard files are written only when the yard
    // is left. The working tables therefore stay, and the yard's slot is brought up to date from them.
    homeTracks_ = tracks_;
    homeStatuses_ = statuses_;
    yardTracks_[yard] = tracks_;
    yardStatuses_[yard] = statuses_;
    return yard;
}

void TrackTables::SetYardCount(int count) { yardCount_ = count < -1 ? -1 : (count > kYardCount ? kYardCount : count); }

// Gaps count too: with yards 0 and 3 in use the result is 4, so that yard 3 still falls within the
// count.
int TrackTables::YardFileCount() const {
    for (int i = kYardCount - 1; i >= 0; --i) {
        if (yards_[i].inUse == 1) return i + 1;
    }
    return 1;
}

}  // namespace core
