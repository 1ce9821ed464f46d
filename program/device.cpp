#include "program/device.h"

#include "comm/bluetooth_tag_link.h"
#include "comm/clock_synchronisation.h"
#include "comm/email/email_sender.h"
#include "comm/ftp/ftp_sender.h"
#include "comm/network_tag_sender.h"
#include "comm/oem/oem_transmit_folder.h"
#include "comm/scheduler.h"
#include "comm/tag_forwarding.h"
#include "core/housekeeping/device_waker.h"
#include "core/housekeeping/housekeeping.h"
#include "core/logs/diagnostics.h"
#include "core/store/store.h"
#include "devices/compass.h"
#include "devices/device_set.h"
#include "inventory/inventory.h"
#include "reports/transmission_requests.h"
#include "sites/serial_collection.h"
#include "sites/site_editions.h"
#include "tags/intake.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"

#include "core/saves/store_files.h"
#include "core/settings/maker_accounts.h"
#include "core/store/data_folder_probe.h"
#include "core/tables/rail_vehicles.h"
#include "inventory/inventory_context.h"
#include "platform/screens.h"
#include "program/menu_command_table.h"
#include "program/menu_commands.h"

namespace program {

// The start-up steps of the layers above the store.
class Device::StartUpHooks final : public core::StoreStartUpHooks {
  public:
    // Keeps a reference to the Device's format table, which is why the hooks can be made before
    // the table has been built.
    StartUpHooks(tags::TagFormatTable& formats, int customerCode) : formats_(formats), customerCode_(customerCode) {}
    void SetVehicleReaderLines(core::VehicleReaderLineQueue* lines) { vehicleReaderLines_ = lines; }

    void LoadBuiltInSiteLists() override {}  // the site editions' lists come with the site editions
    // The raw-read queue and the Bluetooth link\'s receive queue are new at every start; the vehicle reader\'s
    // line queue is emptied.
    void EmptyRunTimeQueues() override {
        if (vehicleReaderLines_ != nullptr) vehicleReaderLines_->ClearVehicleReaderLines();
    }
    void BuildTagFormatTable() override { formats_.BuildTagFormats(customerCode_); }

  private:
    tags::TagFormatTable& formats_;
    const int customerCode_;
    // Null until the Device constructor has built the devices, which come after the store; until
    // then EmptyRunTimeQueues has nothing to clear.
    core::VehicleReaderLineQueue* vehicleReaderLines_ = nullptr;
};

// What the site editions do with a scanned label.
class Device::BarcodeSites final : public devices::BarcodeSitePort {
  public:
    BarcodeSites(sites::SerialCollection& serials, sites::SiteEntry& entry) : serials_(serials), entry_(entry) {}
    void SelectLoadingBay(int bay) override { entry_.ScannedBayNumber(bay); }
    void AddSerialNumber(std::string_view label) override { serials_.AddScannedSerialNumber(label); }

  private:
    sites::SerialCollection& serials_;
    sites::SiteEntry& entry_;
};

Device::Device(const DeviceEnvironment& environment, const DeviceConfig& config)
    : environment_(environment),
      options_(config.options),
      folder_(config.dataDir),
      diagnostics_(std::make_unique<core::Diagnostics>(folder_, environment_.clock, environment_.shell)),
      waker_(std::make_unique<core::DeviceWaker>(environment_.power, options_)),
      rawReads_(std::make_unique<tags::RawReadQueue>(*diagnostics_)),
      formats_(std::make_unique<tags::TagFormatTable>(*diagnostics_)),
      decoder_(std::make_unique<tags::TagDecoder>(*formats_, *diagnostics_)),
      compass_(std::make_unique<devices::Compass>(environment_.compass, *diagnostics_)),
      startUpHooks_(std::make_unique<StartUpHooks>(*formats_, options_.CustomerCode)) {
    core::Diagnostics& diagnostics = *diagnostics_;
    tags::TagFormatTable& formats = *formats_;
    // The maker's accounts file is read from the data folder, so the folder must exist by now.
    store_ = std::make_unique<core::Store>(options_, diagnostics, folder_, environment_.shell, environment_.clock,
                                           core::LoadMakerAccounts(folder_, &diagnostics), environment_.unitId,
                                           startUpHooks_.get(), config.journal);
    // The end of a track inventory asks the report layer for its transmission; the intake offers every AEI
    // tag to the tag forwarding and dispatches every read to the inventory's handlers.
    transmission_ = std::make_unique<reports::TransmissionRequests>(reports::TransmissionRequests::Parts{
        diagnostics, folder_, environment_.clock, environment_.shell, store_->GetSettings(), store_->GetTracks(),
        store_->GetVehicles(), store_->GetOutputQueue(), formats, store_->GetSerialRecords()});
    inventory_ =
        std::make_unique<inventory::Inventory>(*store_, formats, diagnostics, environment_.clock, environment_.shell,
                                               environment_.sound, *compass_, *transmission_, environment_.forms);
    forwarders_ = std::make_unique<comm::TagForwarding>(
        comm::TagForwarding::Parts{diagnostics, folder_, environment_.clock, environment_.shell, store_->GetSettings(),
                                   store_->GetStoreFiles(), store_->GetOutputQueue(), formats});
    // The site editions take the reads of their edition and hand every other read on to the inventory.
    sites_ = std::make_unique<sites::SiteEditions>(
        sites::SiteEditions::Parts{diagnostics, environment_.clock, environment_.shell, environment_.sound, *store_,
                                   formats, *transmission_},
        options_.CustomerCode, inventory_->Handlers());
    store_->GetTracks().SetSiteTrackPreparer([this](core::TrackTables& tracks, int customerCode) {
        sites_->Tables().PrepareSiteTracks(tracks, customerCode);
    });
    intake_ = std::make_unique<tags::Intake>(*rawReads_, formats, *decoder_, diagnostics, environment_.clock,
                                             store_->GetSettings().GetOptionsRecord(), *waker_, sites_->Handlers(),
                                             *forwarders_);
    housekeeping_ =
        std::make_unique<core::Housekeeping>(diagnostics, folder_, environment_.clock, store_->GetSettings(),
                                             store_->GetOutputQueue(), store_->GetVehicles());
    devices_ = std::make_unique<devices::DeviceSet>(devices::DeviceSet::Parts{
        environment_.rfid, environment_.scanner, environment_.events, *rawReads_, diagnostics, environment_.clock,
        *waker_, environment_.shell, environment_.sound, options_, store_->GetSettings(), store_->GetVehicles(),
        formats, *decoder_, inventory_->VehicleReaderHandlers()});
    startUpHooks_->SetVehicleReaderLines(&devices_->VehicleReaderLines());
    serialCollection_ = std::make_unique<sites::SerialCollection>(sites::SerialCollection::Parts{
        diagnostics, store_->GetTracks(), store_->GetVehicles(), store_->GetSerialNumbers(), *inventory_,
        *transmission_, environment_.clock, environment_.shell});
    barcodeSites_ = std::make_unique<BarcodeSites>(*serialCollection_, sites_->Entry());
    devices_->BarcodeScanner().SetSitePort(barcodeSites_.get());
    // The clock requests, the Bluetooth tag link, the network tag transmit and the senders run from the
    // scheduler.
    core::Settings& settings = store_->GetSettings();
    clockRequests_ =
        std::make_unique<comm::ClockSynchronisation>(diagnostics, environment_.clock, environment_.shell, settings,
                                                     settings.GetMakerAccounts(), config.internetTimeByDefault);
    bluetoothTags_ = std::make_unique<comm::BluetoothTagLink>(
        comm::BluetoothTagLink::Parts{diagnostics, environment_.clock, environment_.shell, settings,
                                      settings.GetMakerAccounts(), store_->GetOutputQueue(), folder_});
    networkTags_ = std::make_unique<comm::NetworkTagSender>(diagnostics, folder_, settings);
    emailSender_ = std::make_unique<comm::EmailSender>(
        comm::EmailSenderParts{diagnostics, folder_, environment_.clock, settings, store_->GetOutputQueue()},
        store_->GetTracks());
    oemFolder_ =
        std::make_unique<comm::OemTransmitFolder>(diagnostics, environment_.clock, settings, store_->GetOutputQueue());
    ftpSender_ = std::make_unique<comm::FtpSender>(
        comm::FtpSenderParts{diagnostics, folder_, environment_.clock, settings, store_->GetOutputQueue()});
    scheduler_ = std::make_unique<comm::Scheduler>(
        comm::SchedulerParts{diagnostics, environment_.clock, folder_, settings, store_->GetOutputQueue(),
                             store_->GetStoreFiles(), *intake_, *rawReads_, *housekeeping_, environment_.hostIdentity},
        comm::SchedulerPorts{.devices = devices_.get(),
                             .email = emailSender_.get(),
                             .ftp = ftpSender_.get(),
                             .networkTags = networkTags_.get(),
                             .bluetooth = bluetoothTags_.get(),
                             .clockRequests = clockRequests_.get(),
                             .oem = oemFolder_.get()});
    ftpSender_->SetListener(sites_.get());
    scheduler_->SetHostSentListener(sites_.get());
}

Device::~Device() {
    // The worker and reader threads stop before the queue and the logs they write to go.
    ftpSender_->SetListener(nullptr);
    scheduler_->SetHostSentListener(nullptr);
    scheduler_->Shutdown();
    scheduler_.reset();
    devices_->Close();
}

void Device::Start() {
    if (started_) return;
    folderWrites_ = core::ProbeDataFolderWrites(folder_);
    // Once in a run; a folder found unwritable at the start has been reported already.
    store_->SetSaveFailedHandler([this] {
        if (folderWrites_.ok()) environment_.shell.ReportError(core::kNothingSavedText, core::kDataFilesCaption);
    });
    store_->LoadAtStart();  // builds the tag format table through the start-up hooks
    inventory_->ApplyStartValues();
    diagnostics_->WriteMaintLog("Start of program\r\n");
    started_ = true;
}

std::vector<std::string> Device::StartUpProblems() const {
    if (!started_) return {};
    std::vector<std::string> problems = store_->LoadProblems();
    if (!folderWrites_.ok()) problems.emplace_back(folderWrites_.message());
    return problems;
}

void Device::Tick() {
    if (!started_ || ended_) return;
    scheduler_->TimerExec();
}

namespace {

// "Send Tag via Bluetooth" / "Send Tag via Network": the vehicle on the screen, without the question.
enum class TagLink { Bluetooth, Network };

void SendShownTag(Device& device, TagLink link) {
    const core::RailVehicleRecord shown = device.Store().GetVehicles().Displayed().GetDisplayedVehicle();
    if (shown.inUse != 1 || shown.tag.valid != 1) return;
    if (link == TagLink::Bluetooth) {
        device.TagForwarding().ForwardTagBluetooth(shown.tag, comm::ForwardPrompt::Forced);
    } else {
        device.TagForwarding().ForwardTagNetwork(shown.tag, comm::ForwardPrompt::Forced);
    }
}

// The main window's commands that the program runs itself, with or without a window.
constexpr MenuCommandRow<Device> kDeviceCommands[] = {
    {menu::kStartTrackInventory, [](Device& d) { d.Inventory().StartTrack(); }},
    {menu::kEndTrack1Inventory, [](Device& d) { d.Inventory().EndTrackInventory(0); }},
    {menu::kEndTrack2Inventory, [](Device& d) { d.Inventory().EndTrackInventory(1); }},
    {menu::kDisplayLastVehicleTag, [](Device& d) { inventory::ShowScreen(d.Shell(), platform::kTagScreen); }},
    {menu::kDisplayCurrentActiveTrack,
     [](Device& d) { inventory::ShowScreen(d.Shell(), platform::kActiveTracksScreen); }},
    {menu::kDisplayLastSpotTag, [](Device& d) { inventory::ShowScreen(d.Shell(), platform::kSpotScreen); }},
    {menu::kDisplayLastBarcode, [](Device& d) { inventory::ShowScreen(d.Shell(), platform::kBarcodeScreen); }},
    {menu::kDisplayAbout, [](Device& d) { inventory::ShowScreen(d.Shell(), platform::kAboutScreen); }},
    {menu::kDisplayAllDynamicTagData,
     [](Device& d) { inventory::ShowScreen(d.Shell(), platform::kLocoDynamicScreen); }},
    {menu::kDisplayGpsCoordinates, [](Device& d) { inventory::ShowScreen(d.Shell(), platform::kGpsScreen); }},
    {menu::kStartCollectingSerials, [](Device& d) { d.SerialCollection().StartCollecting(); }},
    {menu::kEndSerialCollecting, [](Device& d) { d.SerialCollection().EndCollecting(); }},
    {menu::kSendTagViaBluetooth, [](Device& d) { SendShownTag(d, TagLink::Bluetooth); }},
    {menu::kSendTagViaNetwork, [](Device& d) { SendShownTag(d, TagLink::Network); }},
};

}  // namespace

bool Device::HasMenuCommand(int id) { return FindMenuCommand<Device>(kDeviceCommands, id) != nullptr; }

bool Device::RunMenuCommand(int id) {
    if (!started_ || ended_) return false;
    const MenuCommandRow<Device>* command = FindMenuCommand<Device>(kDeviceCommands, id);
    if (command == nullptr) return false;
    command->run(*this);
    return true;
}

bool Device::QuitCommand() {
    // Before Start this gives false; once ended it gives true without asking a second time.
    if (!started_ || ended_) return ended_;
    const platform::BoxResult answer =
        environment_.shell.MessageBox("Are you sure you want to exit the program?", "Quit Request",
                                      platform::BoxButtons::YesNo, platform::BoxIcon::Question);
    if (answer != platform::BoxResult::Yes) return false;
    Quit();
    return true;
}

void Device::Quit() {
    if (!started_ || ended_) return;
    store_->SaveAllFilesNow();
    diagnostics_->WriteMaintLog("Program closed");
    compass_->CompassOff();
    devices_->Close();
    // The senders' connections are shut down here; their threads close them and end.
    scheduler_->Shutdown();
    core::TrackTables& tracks = store_->GetTracks();
    if (options_.YardsEnabled == 1) {
        const int yard = tracks.CurrentYardIndex();
        if (yard >= 0) {
            tracks.StoreYardTracks(yard);
            store_->GetStoreFiles().SaveYardFiles();  // outside a tick: written at once
        }
    }
    // The data files alone then hold everything, for whatever reads them next. A file that cannot be written
    // is logged, and the journal keeps its changes for the next start.
    (void)store_->CheckpointFiles();
    ended_ = true;
}

}  // namespace program
