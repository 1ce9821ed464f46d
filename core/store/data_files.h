#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/records/serial_file_records.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "core/store/data_file_images.h"
#include "core/store/journaled_files.h"
#include "core/tables/track_tables.h"
#include "platform/data_folder.h"
#include "platform/status.h"

namespace core {

class RailVehicles;

class SetupExchange;

// The data files hold the setup passwords and the FTP and e-mail accounts: only their owner may read them.
inline constexpr mode_t kDataFileMode = 0600;

// The first-start defaults of the track tables and then of the settings (whose customer code 9 and site
// edition parts go through the track hooks, so the tracks come first). Saves nothing.
void ApplyStoreFirstStartDefaults(TrackTables& tracks, Settings& settings);

// The store's data files: "option.ads" (or "dorvikoption.ads" for customer code 15), "railcar.ads",
// "yardtrk.ads" with "yardstatus.ads", "serialdata.ads", and "outqueue.ads" with the output queue.
//
// Every save builds the file's whole image in memory and hands it to the journaled files beneath
// (JournaledFiles), which write what changed to the journal when the saves are committed: at once for a save
// outside a save batch, at the end of the outermost batch otherwise (a timer tick), so that everything one tick
// changes becomes durable together, or none of it. The files keep their formats; they are written whole at the
// journal's checkpoints, and every load reads them with the journal's changes applied. Files are created
// readable and writable by their owner only. A save that cannot be written is logged and kept for the next
// commit; the records in memory stay as they are.
//
// Every load trusts nothing in the file: counts are clamped to their tables, only whole records are stored,
// and the vehicle links are mended before anything walks them; each fault is one clear line in the
// maintenance log. A file is opened without ever blocking and read only as a regular file, at most up to the
// largest valid file of its kind: a FIFO, a device or a folder in its place is not read (like a damaged file,
// with a log line, and the next save puts a real file there), and of a longer file only that much is read.
//
// A data file that is there but cannot be opened or read (no permission, another owner, a read error) is
// never replaced: it is not loaded, its cause is logged, a load problem tells the user, and every save to it
// is held back (one log line) until a later load reads it, which for the vehicle and yard files means the
// next start. The files whose content belongs with it are held back too, since saving them from the emptied
// tables would lose their part: "serialdata.ads" and "yardstatus.ads" with "railcar.ads" (the serial numbers
// and the yard track lists name its vehicles), "yardstatus.ads" with "yardtrk.ads". A journal that cannot be
// read holds back every save in the same way.
//
// All operations run on the user-interface thread. Everything referenced must outlive this.
class DataFiles final : public StoreFiles {
  public:
    DataFiles(Diagnostics& diagnostics, JournaledFiles& files, Settings& settings, TrackTables& tracks,
              RailVehicles& vehicles, SerialFileRecords& serials, SetupExchange& exchange, OutputQueue& queue,
              const platform::DataFolder& folder);

    DataFiles(const DataFiles&) = delete;
    DataFiles& operator=(const DataFiles&) = delete;

    // Saves the settings file; once it is committed, the setup export file for the PC follows when the
    // settings the PC uses changed.
    void SaveOptionFile() override;
    void SaveRailCarFile() override;
    // Only with YardsEnabled: "yardstatus.ads" first, then "yardtrk.ads" (see LoadYardFiles for a pair that
    // was not saved together).
    void SaveYardFiles() override;
    void SaveSerialFile() override;

    // Saves inside a batch are committed together when the outermost batch ends.
    void BeginSaveBatch() override;
    void EndSaveBatch() override;
    // Makes the saves so far durable (see JournaledFiles::Commit). IoError when some could not be written yet
    // (logged, kept for the next commit, the save-failed handler told once); Refused while the journal cannot
    // be read and every save is held back (told at start).
    platform::Status CommitSaves();
    // A failure is logged and told by CommitSaves, and what failed waits for the next commit.
    void CommitNow() override { (void)CommitSaves(); }
    // CommitSaves, then every data file the journal holds changes for written whole and the journal emptied:
    // for the quit, so that the files alone hold everything. IoError when some file could not be written (the
    // journal then keeps its changes for the next start).
    platform::Status CheckpointFiles();

    // The first-start defaults, then the settings file over them with the conversions of older versions and
    // the fix-ups. A missing file leaves the defaults (and the setup not locked). The track statuses are not
    // part of the settings file and keep their values, so that a reload after a bad setup import never cuts
    // the vehicle lists in memory.
    void LoadOptionFile();
    // Empties the vehicle table and the comments pool, then (except for customer code 12, which always starts
    // empty) reads "railcar.ads". Then, also when nothing was read, mends every link that the vehicles and
    // the track and yard track statuses hold (see RepairInventoryLinks), which also brings LastVehicleIndex
    // to the tail of the read order.
    void LoadRailCarFile();
    // Only with YardsEnabled: ResetYardTracks, then "yardtrk.ads" and "yardstatus.ads". A status file that
    // holds another number of yards than the yard file is reported and only the yards both hold get statuses.
    void LoadYardFiles();
    // Empties the serial table, then reads "serialdata.ads".
    void LoadSerialFile();
    // The output queue and the message status table as "outqueue.ads" holds them (empty without the file):
    // the messages queued when the program stopped, sent or not (a message being sent then is sent again),
    // with their tickets. A message whose file is gone is dropped with a log line and marked dropped in the
    // history. Every commit afterwards saves the file when the queue changed (from any thread) since.
    void LoadQueueFile();

    // The settings file's name of this edition.
    std::string_view OptionFileName() const;

    // What the loads found that the user must be told, oldest first, one text per data file that exists but
    // cannot be read (what is not loaded, and that the file is kept). The program shows them once it has
    // started: a box each in the window, an error event each in a headless run.
    const std::vector<std::string>& LoadProblems() const { return loadProblems_; }

    // True once a commit has failed to write what it was given (a full card, a folder that turned
    // read-only): the program tells the user that nothing is being saved.
    bool SaveFailed() const { return saveFailed_; }
    // Called once, after the first commit that failed to write (on the thread of the commit, the
    // user-interface thread).
    void SetSaveFailedHandler(std::function<void()> handler) { saveFailedHandler_ = std::move(handler); }

  private:
    // Hands the image to the journaled files unless the file's saves are held back; Refused, with the refusal
    // logged once per file, when it was not taken.
    platform::Status Stage(std::string_view name, std::string image, std::string_view failureLine);
    void CommitUnlessBatched();
    void SaveQueueFileWhenChanged();
    // The vehicle file's save as patches of the image last handed over (of layout `before`): the statuses,
    // the changed vehicle records, the comments and the All Tracks status; when the layout changes (vehicles
    // added at the end, comments grown or shrunk), also the counts and every record that became part of the
    // file. False when the journaled files take no patches for that image; the caller then writes it whole.
    struct RailCarLayout;
    bool PatchRailCarFile(const std::vector<std::uint32_t>& changedRecords, const RailCarLayout& before,
                          const RailCarLayout& after);
    // In the sanitizer builds, that the image the journaled files will write is the table's whole image.
    void CheckRailCarImage();
    // The serial file's save as patches of the image last handed over (of `before` records): the changed
    // records, and with another count the count and every record the file gains. False when the journaled
    // files take no patches for that image; the caller then writes it whole.
    bool PatchSerialFile(std::vector<std::uint32_t> changedRecords, std::int32_t before, std::int32_t after);
    void CheckSerialImage(std::int32_t count);
    // True when the vehicle file's image is byte for byte the one the tables give (of that layout): a load
    // that repaired or left out nothing. Compared in place, nothing built.
    bool RailCarImageIsTables(std::string_view image, const RailCarLayout& layout) const;
    // The bytes to load (a longer file's first part), or nothing: missing, not a regular file (logged), or
    // unreadable (logged, saves held back). Viewed where the file's image lies (FileView::Bytes), not copied.
    std::optional<JournaledFiles::FileView> ReadFile(std::string_view name);
    void HoldSaves(std::string_view name, const std::string& cause);
    bool SavesHeldBack(std::string_view name) const;
    void LogLines(const std::vector<std::string>& lines);

    Diagnostics& diagnostics_;
    JournaledFiles& files_;
    Settings& settings_;
    TrackTables& tracks_;
    RailVehicles& vehicles_;
    SerialFileRecords& serials_;
    SetupExchange& exchange_;
    OutputQueue& queue_;
    const platform::DataFolder& folder_;

    // The files whose saves are held back, each with the unreadable file that holds it.
    std::set<std::pair<std::string, std::string>> held_;
    // The held files whose refused save has been logged.
    std::set<std::string, std::less<>> heldSaveLogged_;
    bool saveFailed_ = false;
    std::function<void()> saveFailedHandler_;
    std::vector<std::string> loadProblems_;
    std::size_t journalProblemsTaken_ = 0;
    int batchDepth_ = 0;
    // The settings were saved: the export follows once they are committed.
    bool exportPending_ = false;
    // The queue's change count that the queue file holds (or is staged with).
    std::uint64_t savedQueueChange_ = 0;
    std::unique_ptr<OutputQueueState> queueState_;  // 132 KB, kept for every save
    // The vehicle count and comments length of the last vehicle file image handed over whole or patched;
    // none when the last save was not taken (its changes are only in the next whole image).
    struct RailCarLayout {
        std::int32_t vehicleCount = 0;
        std::int32_t commentsLength = 0;
        friend bool operator==(const RailCarLayout&, const RailCarLayout&) = default;
    };
    std::optional<RailCarLayout> railCarLayout_;
    // The record count of the last serial file image handed over whole or patched; none when the last save
    // was not taken.
    std::optional<std::int32_t> serialCount_;
};

}  // namespace core
