#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/queues/message_destination.h"
#include "core/queues/output_queue.h"
#include "core/records/options_record.h"
#include "core/records/serial_file_records.h"
#include "core/saves/store_files.h"
#include "core/settings/maker_accounts.h"
#include "core/settings/settings.h"
#include "core/store/data_files.h"
#include "core/store/journaled_files.h"
#include "core/store/setup_exchange.h"
#include "core/tables/serial_numbers.h"
#include "core/tables/track_tables.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/shell.h"
#include "platform/status.h"
#include "platform/unit_id.h"

namespace core {

class RailVehicles;

// The start-up steps that belong to the layers above the store; the program plugs them in. Called on the
// user-interface thread from Store::LoadAtStart.
class StoreStartUpHooks {
  public:
    virtual ~StoreStartUpHooks() = default;
    // The site editions' built-in site lists (the first step of the load).
    virtual void LoadBuiltInSiteLists() = 0;
    // The receive queues of the layers above (raw reads, Bluetooth, vehicle reader lines). The output queue
    // and the message status table are emptied by the store itself.
    virtual void EmptyRunTimeQueues() = 0;
    // The tag format table of the edition.
    virtual void BuildTagFormatTable() = 0;
};

// Hands the tables' saves on to the data files, which can only be built once the tables exist (the tables
// take the port when they are built). Until a target is set every save is dropped. Inside a save batch each
// file asked for is saved once when the outermost batch ends, the vehicle file first; the batch is passed on
// to the target around the whole batch, so that the target commits everything saved meanwhile, through this
// relay or directly, as one unit.
class StoreFilesRelay final : public StoreFiles {
  public:
    void SetTarget(StoreFiles* target) { target_ = target; }
    StoreFiles* Target() const { return target_; }
    void SaveOptionFile() override { Save(pendingOption_, &StoreFiles::SaveOptionFile); }
    void SaveRailCarFile() override { Save(pendingRailCar_, &StoreFiles::SaveRailCarFile); }
    void SaveYardFiles() override { Save(pendingYard_, &StoreFiles::SaveYardFiles); }
    void SaveSerialFile() override { Save(pendingSerial_, &StoreFiles::SaveSerialFile); }
    void BeginSaveBatch() override;
    void EndSaveBatch() override;

    // Writes the settings file, the vehicle file and the yard files at once, inside a batch too; the saves
    // of those files that a batch held back are thereby done.
    void SaveAllFilesNow();

  private:
    void Save(bool& pending, void (StoreFiles::*save)());

    StoreFiles* target_ = nullptr;
    StoreFiles* batchTarget_ = nullptr;  // the target the open batch was passed on to
    int batchDepth_ = 0;
    bool pendingOption_ = false;
    bool pendingRailCar_ = false;
    bool pendingYard_ = false;
    bool pendingSerial_ = false;
};

// The inventory store: the settings, the track tables, the vehicle table, the serial-number records, the
// output queue with the message status table, and the data files and setup exchange that persist them,
// wired together. The tables' saves go to the data files; the settings' track hooks to the track tables;
// the logs read their settings from the settings; the output queue reads the message destinations from the
// settings.
//
// Built and used on the user-interface thread (the output queue and the settings getters may be used from
// worker threads as their own headers say). The referenced diagnostics, folder, shell, clock and unit id
// must outlive the store, and so must the start-up hooks (null: those steps of the load are skipped). The
// store is large: hold it on the heap.
class Store {
  public:
    // policy: how the data files are written (the journal unless told otherwise).
    Store(const OptionsRecord& options, Diagnostics& diagnostics, const platform::DataFolder& folder,
          platform::Shell& shell, const platform::Clock& clock, MakerAccounts accounts,
          const platform::UnitIdSource& unitId, StoreStartUpHooks* hooks = nullptr, JournalPolicy policy = {});
    ~Store();

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The start-up load: the built-in site lists, LoadOptionFile, LoadYardFiles, the output queue and the
    // message status table from their file, the setup import from the PC (a bad file makes the settings file
    // be read again; a sound one empties the queue), the receive queues emptied, the tag format
    // table built, the displayed vehicle marked not in use, LoadRailCarFile, LoadSerialFile, the current
    // yard's tracks loaded; then the built-in tables set and the setup record's run-time bytes cleared.
    void LoadAtStart();

    Settings& GetSettings() { return *settings_; }
    const Settings& GetSettings() const { return *settings_; }
    TrackTables& GetTracks() { return *tracks_; }
    const TrackTables& GetTracks() const { return *tracks_; }
    RailVehicles& GetVehicles() { return *vehicles_; }
    const RailVehicles& GetVehicles() const { return *vehicles_; }
    OutputQueue& GetOutputQueue() { return *queue_; }
    const OutputQueue& GetOutputQueue() const { return *queue_; }
    SerialFileRecords& GetSerialRecords() { return *serials_; }
    const SerialFileRecords& GetSerialRecords() const { return *serials_; }
    // The serial number table: the accessors over those records.
    SerialNumberTable& GetSerialNumbers() { return *serialNumbers_; }
    const SerialNumberTable& GetSerialNumbers() const { return *serialNumbers_; }
    // The one way to the data files: the tables' saves port. Outside a save batch each save is written at
    // once; inside one (the program's tick) each file asked for is written once when the batch ends, the
    // vehicle file first.
    // The data files as they are written and read, with the journal beneath (its figures, its problems).
    JournaledFiles& GetJournaledFiles() { return *journaled_; }
    StoreFiles& GetStoreFiles() { return relay_; }
    // Saves everything now (the quit, the tools): the settings file with its export, the vehicle file and the
    // yard files, in that order, written at once even inside a batch.
    void SaveAllFilesNow() { relay_.SaveAllFilesNow(); }
    // Every data file the journal holds changes for written whole and the journal emptied, after the saves
    // so far are committed: the quit's last step, so that the files alone hold everything. IoError when some
    // file could not be written (logged; the journal then keeps its changes).
    platform::Status CheckpointFiles() { return dataFiles_->CheckpointFiles(); }
    // What the last start-up load found that the user must be told (DataFiles::LoadProblems).
    const std::vector<std::string>& LoadProblems() const { return dataFiles_->LoadProblems(); }
    // True once a save has failed to be written (DataFiles::SaveFailed).
    bool SaveFailed() const { return dataFiles_->SaveFailed(); }
    void SetSaveFailedHandler(std::function<void()> handler) { dataFiles_->SetSaveFailedHandler(std::move(handler)); }
    // The settings file's name of this edition ("option.ads", or "dorvikoption.ads" for customer code 15).
    std::string_view OptionFileName() const { return dataFiles_->OptionFileName(); }
    SetupExchange& GetSetupExchange() { return *exchange_; }
    // The PC's setup file loaded into the running program (SetupExchange::LoadSetupImport: the vehicles in
    // memory are emptied); after a bad file the settings file is read again. 0 loaded, 1 no file, 4 bad file.
    [[nodiscard]] SetupImportResult LoadSetupFromPc();

  private:
    class Destinations;

    Diagnostics& diagnostics_;
    StoreStartUpHooks* hooks_ = nullptr;
    StoreFilesRelay relay_;
    std::unique_ptr<JournaledFiles> journaled_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<TrackTables> tracks_;
    std::unique_ptr<RailVehicles> vehicles_;
    std::unique_ptr<OutputQueue> queue_;
    std::unique_ptr<SerialFileRecords> serials_;
    std::unique_ptr<SerialNumberTable> serialNumbers_;
    std::unique_ptr<SetupExchange> exchange_;
    std::unique_ptr<DataFiles> dataFiles_;
    std::unique_ptr<Destinations> destinations_;
};

}  // namespace core
