#include "core/store/data_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "core/queues/message_file.h"
#include "core/store/queue_file_image.h"
#include "core/store/setup_exchange.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/vehicle_link_repair.h"
#include "platform/files.h"

namespace core {

void ApplyStoreFirstStartDefaults(TrackTables& tracks, Settings& settings) {
    tracks.ApplyFirstStartDefaults();
    settings.ApplyFirstStartDefaults();
}

DataFiles::DataFiles(Diagnostics& diagnostics, JournaledFiles& files, Settings& settings, TrackTables& tracks,
                     RailVehicles& vehicles, SerialFileRecords& serials, SetupExchange& exchange, OutputQueue& queue,
                     const platform::DataFolder& folder)
    : diagnostics_(diagnostics),
      files_(files),
      settings_(settings),
      tracks_(tracks),
      vehicles_(vehicles),
      serials_(serials),
      exchange_(exchange),
      queue_(queue),
      folder_(folder),
      queueState_(std::make_unique<OutputQueueState>()) {}

// The name follows the customer code held in the settings at the moment of the call. A load or
// save therefore asks once and keeps the answer, since reading a settings file can change that
// code.
std::string_view DataFiles::OptionFileName() const {
    return settings_.GetOptionsRecord().CustomerCode == 15 ? kDorvikOptionFileName : kOptionFileName;
}

namespace {

// What the loads need to know of a data file beyond its bytes.
struct DataFileKind {
    // The limit in bytes given to the read; a longer file is cut to this size and logged.
    std::size_t largest;
    std::string_view contents;  // what is not loaded when the file cannot be read
    // The files whose saves would destroy what belongs with this one while it is not loaded.
    std::array<std::string_view, 2> heldWithIt;
};

// Any name not recognised here is taken as a settings file, which covers both of its possible
// names.
DataFileKind KindOfDataFile(std::string_view name) {
    // Without its vehicles the table stays empty, and SaveSerialFile takes its record count from
    // that table: it would write a serial file with a count of 0 over the good one. The yards'
    // track lists refer to the same vehicles.
    if (name == kRailCarFileName) {
        return {kRailCarFileLargest, "vehicles and track lists", {kSerialFileName, kYardStatusFileName}};
    }
    // While the yards are not loaded, their number is unknown too, and SaveYardFiles would write
    // the status file with a wrong number of blocks.
    if (name == kYardTrackFileName) return {kYardTrackFileLargest, "yards and their tracks", {kYardStatusFileName}};
    if (name == kYardStatusFileName) return {kYardStatusFileLargest, "yards' track lists", {}};
    if (name == kSerialFileName) return {kSerialFileLargest, "serial numbers", {}};
    if (name == kQueueFileName) return {kQueueFileLargest, "messages waiting to be sent and the message history", {}};
    return {kOptionFileLargest, "settings, tracks and spots", {}};
}

// Whether the file a queued message sends is still there. Tag messages name no file; a name that is not a
// plain one of the data folder could never be sent and counts as gone.
bool MessageFileIsThere(const platform::DataFolder& folder, std::string_view stored) {
    if (stored.empty()) return true;
    std::string path;
    // An absolute path is used as it stands; any other name must first pass MessageFilePath.
    if (stored.front() == '/') {
        path = std::string(stored);
    } else if (const std::optional<std::string> inFolder = MessageFilePath(folder, stored)) {
        path = *inFolder;
    } else {
        return false;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

platform::Status DataFiles::Stage(std::string_view name, std::string image, std::string_view failureLine) {
    const std::string fileName(name);
    if (SavesHeldBack(name)) {
        const std::string line = fileName + " not saved: it is kept as it is while " +
                                 held_.lower_bound({fileName, {}})->second + " cannot be read";
        if (heldSaveLogged_.insert(fileName).second) diagnostics_.WriteMaintLog(line);
        return platform::Status::Refused(line);
    }
    if (!files_.Write(name, std::move(image), failureLine)) {
        return platform::Status::Refused(fileName + " not saved: it or the journal cannot be read");
    }
    return platform::Status::Ok();
}

void DataFiles::CommitUnlessBatched() {
    // A failure is logged and told by CommitSaves, and what failed waits for the next commit.
    if (batchDepth_ == 0) (void)CommitSaves();
}

// Batches may be nested. With two open, the first EndSaveBatch only lowers the depth from 2 to 1,
// and the second commits everything staged since.
void DataFiles::BeginSaveBatch() { ++batchDepth_; }

void DataFiles::EndSaveBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    (void)CommitSaves();  // logged and told there; what failed waits for the next commit
}

platform::Status DataFiles::CommitSaves() {
    // The senders change the queue on their own threads; whatever they did by now joins this commit.
    SaveQueueFileWhenChanged();
    const bool committed = files_.Commit();
    if (!committed && !files_.SavesHeldBack() && !saveFailed_) {
        saveFailed_ = true;
        if (saveFailedHandler_) saveFailedHandler_();
    }
    // The export mirrors the last saved settings: it follows them once they are durable, never ahead.
    if (committed && exportPending_) {
        exportPending_ = false;
        exchange_.WriteSetupExportWhenChanged();
    }
    if (committed) return platform::Status::Ok();
    if (files_.SavesHeldBack()) return platform::Status::Refused("nothing is saved while journal.ads cannot be read");
    return platform::Status::IoError("some data files could not be written; they are kept for the next commit");
}

platform::Status DataFiles::CheckpointFiles() {
    platform::Status committed = CommitSaves();
    if (!files_.Checkpoint()) {
        return committed.ok() ? platform::Status::IoError(
                                    "the data files could not all be written whole; the journal keeps their changes")
                              : committed;
    }
    return committed;
}

// held_ is ordered by pairs of held file and cause. An empty cause sorts before every other, so
// the search lands on the first pair of this name if there is one, and otherwise on a different
// name or the end.
bool DataFiles::SavesHeldBack(std::string_view name) const {
    const auto at = held_.lower_bound({std::string(name), {}});
    return at != held_.end() && at->first == name;
}

std::optional<JournaledFiles::FileView> DataFiles::ReadFile(std::string_view name) {
    const DataFileKind kind = KindOfDataFile(name);
    JournaledFiles::FileView view = files_.View(name, kind.largest);
    const platform::FileReadResult& file = view.result;
    // The journal's own problems are told with the data files'.
    const std::vector<std::string>& journalProblems = files_.LoadProblems();
    for (; journalProblemsTaken_ < journalProblems.size(); ++journalProblemsTaken_) {
        loadProblems_.push_back(journalProblems[journalProblemsTaken_]);
    }
    if (file.status == platform::FileReadStatus::Unreadable) {
        HoldSaves(name, file.Cause());
        return std::nullopt;
    }
    // Whatever is there now can be saved over without losing anything this load did not see.
    std::erase_if(held_, [name](const auto& hold) { return hold.second == name; });
    for (auto told = heldSaveLogged_.begin(); told != heldSaveLogged_.end();) {
        told = SavesHeldBack(*told) ? std::next(told) : heldSaveLogged_.erase(told);
    }
    const std::string fileName(name);
    switch (file.status) {
        case platform::FileReadStatus::Read:
            return view;
        case platform::FileReadStatus::TooLarge:
            diagnostics_.WriteMaintLog(fileName + ": larger than any valid file (" + std::to_string(file.size) +
                                       " bytes); only its first " + std::to_string(kind.largest) + " bytes read");
            return view;
        case platform::FileReadStatus::NotRegular:
            diagnostics_.WriteMaintLog(file.Problem(fileName) + "; not read");
            return std::nullopt;
        case platform::FileReadStatus::Missing:
        case platform::FileReadStatus::Unreadable:
            break;
    }
    return std::nullopt;
}

// Enters the file as held by itself, and each companion file as held by this one. Recording the
// cause is what lets ReadFile release the whole group once this file can be read.
void DataFiles::HoldSaves(std::string_view name, const std::string& cause) {
    const std::string fileName(name);
    // A second load of the same unreadable file (the settings after a bad setup import) says nothing new.
    if (!held_.insert({fileName, fileName}).second) return;
    std::string alsoHeld;
    for (const std::string_view other : KindOfDataFile(name).heldWithIt) {
        // Unused places in the array are empty names.
        if (other.empty()) continue;
        held_.insert({std::string(other), fileName});
        // For railcar.ads the text grows to " (nor to serialdata.ads and yardstatus.ads, which
        // belong with it)"; for a file without companions it stays empty.
        alsoHeld += alsoHeld.empty() ? " (nor to " : " and ";
        alsoHeld += other;
    }
    if (!alsoHeld.empty()) alsoHeld += ", which belong with it)";
    diagnostics_.WriteMaintLog("Could not read " + fileName + " (" + cause + "); it is not loaded and not saved over");
    loadProblems_.push_back("The data file " + fileName + " cannot be read (" + cause + "). The " +
                            std::string(KindOfDataFile(name).contents) +
                            " in it are not loaded, and nothing is saved to it" + alsoHeld +
                            " until the program is started with it readable, so that nothing in it is lost.");
}

void DataFiles::LogLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) diagnostics_.WriteMaintLog(line);
}

// ---- saves ----

void DataFiles::SaveOptionFile() {
    FunctionTrace trace(diagnostics_, "SaveOptionFile");
    const std::string_view name = OptionFileName();
    const auto image = std::make_unique<SettingsImage>(settings_.GetSettingsImage());
    std::string bytes;
    BuildOptionFileImage(
        ConstOptionFileTables{*image, tracks_.TrackTable(), tracks_.SpotTable(), tracks_.AllTracksRecord()}, bytes);
    // The export mirrors the last saved settings: after a failed save it keeps the previous ones.
    if (Stage(name, std::move(bytes), "Could not open option file").ok()) exportPending_ = true;
    CommitUnlessBatched();
}

void DataFiles::SaveRailCarFile() {
    FunctionTrace trace(diagnostics_, "SaveRailCarFile");
    const auto changes = vehicles_.TakeChangedRecords();
    const RailCarLayout layout{RailCarFileVehicleCount(vehicles_.RailCarTable()),
                               CommentsPoolFileLength(vehicles_.CommentsPool())};
    if (!changes.all && railCarLayout_ && PatchRailCarFile(changes.indexes, *railCarLayout_, layout)) {
        railCarLayout_ = layout;
        CheckRailCarImage();
        CommitUnlessBatched();
        return;
    }
    std::string bytes;
    BuildRailCarImage(tracks_.TrackStatusTable(), vehicles_.RailCarTable(), vehicles_.CommentsPool(),
                      tracks_.AllTracksStatusRecord(), bytes);
    const bool taken = Stage(kRailCarFileName, std::move(bytes), "Could not open railcar.ads file").ok();
    railCarLayout_ = taken ? std::optional<RailCarLayout>(layout) : std::nullopt;
    CommitUnlessBatched();
}

namespace {

// The image: version, the track statuses, N, N vehicle records, L, L bytes of comments, the All Tracks status.
constexpr std::size_t kRailCarStatusesSize = sizeof(TrackStatusRecord) * kTrackCount;
constexpr std::size_t kRailCarVehiclesAt = kVersionSize + kRailCarStatusesSize + sizeof(std::int32_t);

std::size_t RailCarTailAt(std::int32_t vehicleCount) {
    return kRailCarVehiclesAt + sizeof(RailVehicleRecord) * static_cast<std::size_t>(vehicleCount);
}

std::size_t RailCarImageSize(std::int32_t vehicleCount, std::int32_t commentsLength) {
    return RailCarTailAt(vehicleCount) + sizeof(std::int32_t) + static_cast<std::size_t>(commentsLength) +
           sizeof(TrackStatusRecord);
}

std::string_view BytesOf(const void* data, std::size_t size) {
    return std::string_view(static_cast<const char*>(data), size);
}

}  // namespace

bool DataFiles::PatchRailCarFile(const std::vector<std::uint32_t>& changedRecords, const RailCarLayout& before,
                                 const RailCarLayout& after) {
    if (SavesHeldBack(kRailCarFileName)) return false;
    const std::int32_t count = after.vehicleCount;
    const std::size_t size = RailCarImageSize(before.vehicleCount, before.commentsLength);
    const std::size_t newSize = RailCarImageSize(count, after.commentsLength);
    const bool moved = before != after;

    std::vector<std::uint32_t> records;
    records.reserve(changedRecords.size() + static_cast<std::size_t>(std::max(0, count - before.vehicleCount)));
    for (const std::uint32_t index : changedRecords) {
        if (index < static_cast<std::uint32_t>(std::min(count, before.vehicleCount))) records.push_back(index);
    }
    // The records the file gains: every one of them, in use or not.
    for (std::int32_t index = before.vehicleCount; index < count; ++index) {
        records.push_back(static_cast<std::uint32_t>(index));
    }
    std::sort(records.begin(), records.end());
    std::vector<JournaledFiles::ImagePatch> patches;
    patches.reserve(records.size() + 5);
    const auto statuses = tracks_.TrackStatusTable();
    patches.push_back({static_cast<std::uint32_t>(kVersionSize), BytesOf(statuses.data(), kRailCarStatusesSize)});
    if (before.vehicleCount != count) {
        patches.push_back(
            {static_cast<std::uint32_t>(kRailCarVehiclesAt - sizeof count), BytesOf(&count, sizeof count)});
    }
    const auto table = vehicles_.RailCarTable();
    for (const std::uint32_t index : records) {
        patches.push_back({static_cast<std::uint32_t>(kRailCarVehiclesAt + sizeof(RailVehicleRecord) * index),
                           BytesOf(&table[index], sizeof(RailVehicleRecord))});
    }
    const std::size_t tailAt = RailCarTailAt(count);
    if (moved)
        patches.push_back({static_cast<std::uint32_t>(tailAt), BytesOf(&after.commentsLength, sizeof(std::int32_t))});
    const std::size_t commentsAt = tailAt + sizeof(std::int32_t);
    patches.push_back({static_cast<std::uint32_t>(commentsAt),
                       BytesOf(vehicles_.CommentsPool().data(), static_cast<std::size_t>(after.commentsLength))});
    const TrackStatusRecord& allTracks = tracks_.AllTracksStatusRecord();
    patches.push_back({static_cast<std::uint32_t>(commentsAt + static_cast<std::size_t>(after.commentsLength)),
                       BytesOf(&allTracks, sizeof allTracks)});
    return files_.WritePatches(kRailCarFileName, size, newSize, patches, "Could not open railcar.ads file");
}

bool DataFiles::RailCarImageIsTables(std::string_view image, const RailCarLayout& layout) const {
    static_assert(sizeof kRailCarFileVersion == kVersionSize);
    const std::int32_t count = layout.vehicleCount;
    if (image.size() != RailCarImageSize(count, layout.commentsLength)) return false;
    const std::size_t tailAt = RailCarTailAt(count);
    const std::size_t commentsAt = tailAt + sizeof(std::int32_t);
    const auto statuses = tracks_.TrackStatusTable();
    const auto table = vehicles_.RailCarTable();
    const TrackStatusRecord& allTracks = tracks_.AllTracksStatusRecord();
    const std::pair<std::size_t, std::string_view> parts[] = {
        {0, BytesOf(&kRailCarFileVersion, kVersionSize)},
        {kVersionSize, BytesOf(statuses.data(), kRailCarStatusesSize)},
        {kRailCarVehiclesAt - sizeof count, BytesOf(&count, sizeof count)},
        {kRailCarVehiclesAt, BytesOf(table.data(), sizeof(RailVehicleRecord) * static_cast<std::size_t>(count))},
        {tailAt, BytesOf(&layout.commentsLength, sizeof(std::int32_t))},
        {commentsAt, BytesOf(vehicles_.CommentsPool().data(), static_cast<std::size_t>(layout.commentsLength))},
        {commentsAt + static_cast<std::size_t>(layout.commentsLength), BytesOf(&allTracks, sizeof allTracks)},
    };
    for (const auto& [at, bytes] : parts) {
        if (image.substr(at, bytes.size()) != bytes) return false;
    }
    return true;
}

// Does something only in builds with AEI_CHECK_SAVES: it builds the full image and stops the
// program if the patched one differs, which exposes a vehicle change that was never marked. It has
// to run before the commit, while the patched image is still pending.
void DataFiles::CheckRailCarImage() {
#ifdef AEI_CHECK_SAVES
    std::string whole;
    BuildRailCarImage(tracks_.TrackStatusTable(), vehicles_.RailCarTable(), vehicles_.CommentsPool(),
                      tracks_.AllTracksStatusRecord(), whole);
    if (files_.PendingImage(kRailCarFileName) != whole) {
        std::fprintf(stderr,
                     "railcar.ads: the patched image is not the vehicle table's image (a change to a "
                     "record that was not marked)\n");
        std::abort();
    }
#endif
}

void DataFiles::SaveYardFiles() {
    if (settings_.GetOptionsRecord().YardsEnabled != 1) return;
    FunctionTrace trace(diagnostics_, "SaveYardFiles");
    const int n = tracks_.YardFileCount();
    // The statuses go first: should the two ever be written apart (whole-file saves), a reset between them
    // leaves statuses at least as new as the yards, and the load takes only the yards both files hold.
    std::string statuses;
    BuildYardStatusImage(
        n,
        [this](int yard) {
            return std::span<const TrackStatusRecord, kTrackCount>(tracks_.YardTrackStatusTable(yard));
        },
        statuses);
    // A refused save is logged by Stage; the yard file is saved all the same, and a load takes only the yards
    // that both files hold.
    (void)Stage(kYardStatusFileName, std::move(statuses), "Could not open yardtrk file");
    std::string yards;
    BuildYardTrackImage(
        n, tracks_.YardTable(),
        [this](int yard) { return std::span<const TrackRecord, kTrackCount>(tracks_.YardTrackTable(yard)); }, yards);
    (void)Stage(kYardTrackFileName, std::move(yards), "Could not open yardtrk file");  // refused: logged by Stage
    CommitUnlessBatched();
}

void DataFiles::SaveSerialFile() {
    FunctionTrace trace(diagnostics_, "SaveSerialFile");
    const int n = RailCarFileVehicleCount(vehicles_.RailCarTable());
    const SerialFileRecords::Changes changes = serials_.TakeChangedRecords();
    if (!changes.all && serialCount_ && PatchSerialFile(changes.indexes, *serialCount_, n)) {
        serialCount_ = n;
        CommitUnlessBatched();
        return;
    }
    std::string bytes;
    BuildSerialImage(n, std::as_const(serials_).Table(), bytes);
    const bool taken = Stage(kSerialFileName, std::move(bytes), "Could not open serialdata.ads file").ok();
    serialCount_ = taken ? std::optional<std::int32_t>(n) : std::nullopt;
    CommitUnlessBatched();
}

bool DataFiles::PatchSerialFile(std::vector<std::uint32_t> changedRecords, std::int32_t before, std::int32_t after) {
    if (SavesHeldBack(kSerialFileName)) return false;
    constexpr std::size_t kRecordsAt = kVersionSize + sizeof(std::int32_t);
    const auto sizeOf = [](std::int32_t count) {
        return kRecordsAt + sizeof(SerialFileRecord) * static_cast<std::size_t>(count);
    };
    // The records the file keeps that changed, and every record it gains.
    std::erase_if(changedRecords,
                  [&](std::uint32_t index) { return index >= static_cast<std::uint32_t>(std::min(before, after)); });
    for (std::int32_t index = before; index < after; ++index)
        changedRecords.push_back(static_cast<std::uint32_t>(index));
    std::sort(changedRecords.begin(), changedRecords.end());
    changedRecords.erase(std::unique(changedRecords.begin(), changedRecords.end()), changedRecords.end());

    std::vector<JournaledFiles::ImagePatch> patches;
    patches.reserve(changedRecords.size() + 1);
    if (before != after) {
        patches.push_back({static_cast<std::uint32_t>(kVersionSize), BytesOf(&after, sizeof after)});
    }
    const auto table = std::as_const(serials_).Table();
    for (const std::uint32_t index : changedRecords) {
        patches.push_back({static_cast<std::uint32_t>(kRecordsAt + sizeof(SerialFileRecord) * index),
                           BytesOf(&table[index], sizeof(SerialFileRecord))});
    }
    if (!files_.WritePatches(kSerialFileName, sizeOf(before), sizeOf(after), patches,
                             "Could not open serialdata.ads file")) {
        return false;
    }
    CheckSerialImage(after);
    return true;
}

void DataFiles::CheckSerialImage([[maybe_unused]] std::int32_t count) {
#ifdef AEI_CHECK_SAVES
    if (files_.PendingImage(kSerialFileName) != BuildSerialImage(count, std::as_const(serials_).Table())) {
        std::fprintf(stderr, "serialdata.ads: the patched image is not the serial table's image\n");
        std::abort();
    }
#endif
}

void DataFiles::SaveQueueFileWhenChanged() {
    if (queue_.ChangeCount() == savedQueueChange_) return;
    queue_.CopyState(*queueState_);
    std::string bytes;
    BuildQueueFileImage(*queueState_, bytes);
    if (Stage(kQueueFileName, std::move(bytes), "Could not open outqueue.ads file").ok()) {
        savedQueueChange_ = queueState_->changeCount;
    }
}

// ---- loads ----

void DataFiles::LoadOptionFile() {
    FunctionTrace trace(diagnostics_, "LoadOptionFile");
    // The statuses belong to the vehicle file; the track defaults must not empty the lists in memory.
    std::array<TrackStatusRecord, kTrackCount> statuses;
    std::copy(tracks_.TrackStatusTable().begin(), tracks_.TrackStatusTable().end(), statuses.begin());
    const TrackStatusRecord allTracksStatus = tracks_.AllTracksStatusRecord();
    ApplyStoreFirstStartDefaults(tracks_, settings_);
    std::copy(statuses.begin(), statuses.end(), tracks_.TrackStatusTable().begin());
    tracks_.AllTracksStatusRecord() = allTracksStatus;

    const std::string_view name = OptionFileName();
    const std::optional<JournaledFiles::FileView> bytes = ReadFile(name);
    if (!bytes) return;

    const auto image = std::make_unique<SettingsImage>(settings_.GetSettingsImage());
    const FileReadReport report = ReadOptionFileImage(
        bytes->Bytes(), OptionFileTables{*image, tracks_.TrackTable(), tracks_.SpotTable(), tracks_.AllTracksRecord()},
        name);
    LogLines(report.logLines);
    if (!report.read) return;
    settings_.SetSettingsImage(*image);

    const int version = report.version;
    if (settings_.GetOptionsRecord().YardsEnabled == 0) tracks_.RestorePhantomTrack();
    if (version < 8) {
        for (TrackRecord& track : tracks_.TrackTable()) track.sendEmptyTrack = 0;
    }
    settings_.ApplyLoadFixUps(version);
}

void DataFiles::LoadRailCarFile() {
    FunctionTrace trace(diagnostics_, "LoadRailCarFile");
    vehicles_.ClearRailCarTable();
    RailCarReadReport report;
    // Customer code 12 always starts with an empty table.
    if (settings_.GetOptionsRecord().CustomerCode != 12) {
        if (const std::optional<JournaledFiles::FileView> bytes = ReadFile(kRailCarFileName)) {
            report = ReadRailCarImage(bytes->Bytes(), tracks_.TrackStatusTable(), vehicles_.MutableRailCarTable(),
                                      vehicles_.CommentsPool(), tracks_.AllTracksStatusRecord());
            LogLines(report.logLines);
        }
    }
    if (report.read) {
        vehicles_.SetRailCarSlotsUsed(report.vehiclesRead);
        vehicles_.SetCommentsPoolUsedLength(report.commentsLength);
    } else {
        settings_.SetLastVehicleIndex(-1);  // an empty table has no newest vehicle
    }

    // Also with nothing read: the statuses of the settings and yard files may name vehicles that are not there.
    InventoryLinks links{vehicles_.MutableRailCarTable(),
                         vehicles_.CommentsPool(),
                         report.commentsLength,
                         tracks_.TrackStatusTable(),
                         {},
                         settings_.GetSetupRecord().LastVehicleIndex};
    if (settings_.GetOptionsRecord().YardsEnabled == 1) {
        const int yards = std::clamp(tracks_.YardCount(), 0, kYardCount);
        for (int y = 0; y < yards; ++y) links.yardStatuses.push_back(tracks_.YardTrackStatusTable(y));
    }
    LogLines(RepairInventoryLinks(links));
    settings_.SetLastVehicleIndex(links.lastVehicleIndex);

    // A file that is just what the tables hold is patched by the first save already (not built and compared
    // whole, with a second copy of it in memory); one the load repaired or cut is written whole once.
    railCarLayout_.reset();
    if (!report.read) return;
    const RailCarLayout layout{RailCarFileVehicleCount(vehicles_.RailCarTable()),
                               CommentsPoolFileLength(vehicles_.CommentsPool())};
    const JournaledFiles::FileView image = files_.View(kRailCarFileName, KindOfDataFile(kRailCarFileName).largest);
    if (image.inMemory && image.result.status == platform::FileReadStatus::Read &&
        RailCarImageIsTables(image.Bytes(), layout)) {
        railCarLayout_ = layout;
        (void)vehicles_.TakeChangedRecords();  // the file holds every record as it is: none is left to save
    }
}

void DataFiles::LoadYardFiles() {
    if (settings_.GetOptionsRecord().YardsEnabled != 1) return;
    FunctionTrace trace(diagnostics_, "LoadYardFiles");
    tracks_.ResetYardTracks();

    const std::optional<JournaledFiles::FileView> yardBytes = ReadFile(kYardTrackFileName);
    if (!yardBytes) return;
    const YardReadReport yards = ReadYardTrackImage(yardBytes->Bytes(), tracks_.YardTable(),
                                                    [this](int yard) { return tracks_.YardTrackTable(yard); });
    LogLines(yards.logLines);
    if (!yards.read) return;
    tracks_.SetYardCount(yards.yardCount);

    const std::optional<JournaledFiles::FileView> statusBytes = ReadFile(kYardStatusFileName);
    if (!statusBytes) return;
    const YardReadReport statuses = ReadYardStatusImage(
        statusBytes->Bytes(), yards.yardCount, [this](int yard) { return tracks_.YardTrackStatusTable(yard); });
    LogLines(statuses.logLines);
}

void DataFiles::LoadSerialFile() {
    FunctionTrace trace(diagnostics_, "LoadSerialFile");
    serials_.Clear();
    const std::optional<JournaledFiles::FileView> bytes = ReadFile(kSerialFileName);
    if (!bytes) return;
    const SerialReadReport report = ReadSerialImage(bytes->Bytes(), serials_.Table());
    LogLines(report.logLines);
    if (report.read) serials_.SetSerialFileCount(report.count);
}

void DataFiles::LoadQueueFile() {
    FunctionTrace trace(diagnostics_, "LoadQueueFile");
    OutputQueueState& state = *queueState_;
    state.entries.fill(EmptyOutputMessage());
    state.tickets.fill(0);
    state.nextTicket = 1;
    state.status.fill(EmptyMessageStatusRecord());
    state.statusAdded = 0;
    if (const std::optional<JournaledFiles::FileView> bytes = ReadFile(kQueueFileName)) {
        const QueueReadReport report = ReadQueueFileImage(bytes->Bytes(), state);
        LogLines(report.logLines);
    }
    queue_.RestoreState(state);
    savedQueueChange_ = queue_.ChangeCount();
    for (int i = 0; i < kOutputQueueSize; ++i) {
        const OutputMessage& message = state.entries[static_cast<std::size_t>(i)];
        if (message.inUse != 1 || MessageFileIsThere(folder_, TextOf(message.fileToSend))) continue;
        diagnostics_.WriteMaintLog("outqueue.ads: the file \"" + std::string(TextOf(message.fileToSend)) +
                                   "\" of a queued message is gone; the message is dropped");
        queue_.UpdateMessageStatusTimeSent(i, MessageEnd::GivenUp);
        queue_.RemoveOutMessage(i);
    }
}

}  // namespace core
