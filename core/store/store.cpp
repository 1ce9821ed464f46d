#include "core/store/store.h"

#include <string>
#include <utility>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"

namespace core {

void StoreFilesRelay::Save(bool& pending, void (StoreFiles::*save)()) {
    if (batchDepth_ > 0) {
        pending = true;
    } else if (target_) {
        (target_->*save)();
    }
}

void StoreFilesRelay::BeginSaveBatch() {
    // Only the outermost batch is passed on; nested ones just raise the depth. With three Begin
    // calls the depth goes 1, 2, 3, and the files are written at the End call that brings it back
    // to 0.
    if (batchDepth_++ > 0) return;
    batchTarget_ = target_;
    if (batchTarget_) batchTarget_->BeginSaveBatch();
}

void StoreFilesRelay::EndSaveBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // The flags are taken and cleared before the first save. The depth is already 0 here, so a
    // save asked for while these run goes straight to the target.
    const bool railCar = std::exchange(pendingRailCar_, false);
    const bool serial = std::exchange(pendingSerial_, false);
    const bool yard = std::exchange(pendingYard_, false);
    const bool option = std::exchange(pendingOption_, false);
    if (target_) {
        if (railCar) target_->SaveRailCarFile();
        if (serial) target_->SaveSerialFile();
        if (yard) target_->SaveYardFiles();
        if (option) target_->SaveOptionFile();
    }
    // The End goes to the target that got the Begin, even if SetTarget has changed target_ in
    // between.
    if (StoreFiles* target = std::exchange(batchTarget_, nullptr)) target->EndSaveBatch();
}

void StoreFilesRelay::SaveAllFilesNow() {
    // pendingSerial_ is left set, as the serial file is not written here: a serial save held back
    // by an open batch is still done when that batch ends.
    pendingOption_ = false;
    pendingRailCar_ = false;
    pendingYard_ = false;
    if (!target_) return;
    target_->SaveOptionFile();
    target_->SaveRailCarFile();
    target_->SaveYardFiles();
    target_->CommitNow();
}

// The message destinations, read from the settings for every message queued.
class Store::Destinations final : public MessageDestinationSource {
  public:
    explicit Destinations(const Settings& settings) : settings_(settings) {}

    MessageDestinationSettings GetMessageDestinationSettings() const override {
        MessageDestinationSettings d;
        d.emailSendTo = std::string(TextOf(settings_.GetEmailSetupData().sendTo[0]));
        d.makerEmailSendTo = std::string(TextOf(settings_.GetMakerEmailSetupData().sendTo[0]));
        for (int i = 0; i < kFtpSetupCount; ++i) {
            d.ftpServerName[static_cast<std::size_t>(i)] = std::string(TextOf(settings_.GetFTPSetupData(i).serverName));
        }
        d.makerFtpServerName = std::string(TextOf(settings_.GetMakerFTPSetupData().serverName));
        const HostSetupRecord host = settings_.GetHostSetupData();
        d.hostIpAddress = std::string(TextOf(host.serverIpAddress));
        d.hostPort = host.serverPort;
        return d;
    }

  private:
    const Settings& settings_;
};

Store::Store(const OptionsRecord& options, Diagnostics& diagnostics, const platform::DataFolder& folder,
             platform::Shell& shell, const platform::Clock& clock, MakerAccounts accounts,
             const platform::UnitIdSource& unitId, StoreStartUpHooks* hooks, JournalPolicy policy)
    : diagnostics_(diagnostics), hooks_(hooks) {
    journaled_ = std::make_unique<JournaledFiles>(diagnostics, folder, clock, policy);
    settings_ = std::make_unique<Settings>(options, diagnostics, shell, relay_, std::move(accounts), unitId);
    tracks_ = std::make_unique<TrackTables>(diagnostics, *settings_, relay_);
    vehicles_ = std::make_unique<RailVehicles>(diagnostics, *settings_, *tracks_, relay_, shell, clock);
    queue_ = std::make_unique<OutputQueue>(diagnostics, clock);
    serials_ = std::make_unique<SerialFileRecords>();
    serialNumbers_ = std::make_unique<SerialNumberTable>(diagnostics, *serials_, *vehicles_, relay_);
    // A record's serial numbers go with the vehicle that had them: a vehicle stored in a record starts
    // without any, whichever way it was added.
    vehicles_->SetNewVehicleHook([serials = serialNumbers_.get()](int index) {
        if (serials->AreThereSerialNumbers(index) == 1) serials->ClearSerialNumberData(index);
    });
    exchange_ =
        std::make_unique<SetupExchange>(diagnostics, folder, *settings_, *tracks_, *vehicles_, *queue_, *journaled_);
    dataFiles_ = std::make_unique<DataFiles>(diagnostics, *journaled_, *settings_, *tracks_, *vehicles_, *serials_,
                                             *exchange_, *queue_, folder);
    destinations_ = std::make_unique<Destinations>(*settings_);

    relay_.SetTarget(dataFiles_.get());
    settings_->SetTrackHooks(tracks_.get());
    diagnostics_.SetSettingsSource(settings_.get());
    queue_->SetDestinationSource(destinations_.get());
}

Store::~Store() {
    queue_->SetDestinationSource(nullptr);
    // The diagnostics object is owned outside the store and lives on, so it must let go of the
    // settings before they are destroyed with the members.
    diagnostics_.SetSettingsSource(nullptr);
    relay_.SetTarget(nullptr);
}

SetupImportResult Store::LoadSetupFromPc() {
    const SetupImportResult result = exchange_->LoadSetupImport();
    if (result == kSetupImportBadFile) dataFiles_->LoadOptionFile();
    return result;
}

void Store::LoadAtStart() {
    FunctionTrace trace(diagnostics_, "LoadAtStart");
    if (hooks_) hooks_->LoadBuiltInSiteLists();
    dataFiles_->LoadOptionFile();
    dataFiles_->LoadYardFiles();
    // Before the setup import, which empties the queue when it loads a file.
    dataFiles_->LoadQueueFile();
    if (exchange_->LoadSetupImportAtStart() == kSetupImportBadFile) dataFiles_->LoadOptionFile();
    if (hooks_) {
        hooks_->EmptyRunTimeQueues();
        hooks_->BuildTagFormatTable();
    }
    // Marked through the setter only when needed: the setter also switches the status screen.
    if (vehicles_->Displayed().GetDisplayedVehicle().inUse != 0) {
        RailVehicleRecord shown = vehicles_->Displayed().GetDisplayedVehicle();
        shown.inUse = 0;
        vehicles_->Displayed().SetDisplayedVehicle(shown, false);
    }
    dataFiles_->LoadRailCarFile();
    dataFiles_->LoadSerialFile();
    tracks_->LoadCurrentYardTracks();
    settings_->SetBuiltInTables();
    settings_->ClearRunTimeBytes();
}

}  // namespace core
