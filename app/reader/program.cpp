#include "app/reader/program.h"

#include "app/reader/headless_devices.h"
#include "app/reader/program_state.h"
#include "comm/scheduler.h"
#include "comm/tag_forwarding.h"
#include "comm/tick_runner.h"
#include "core/housekeeping/device_waker.h"
#include "core/housekeeping/housekeeping.h"
#include "core/logs/diagnostics.h"
#include "core/settings/maker_accounts.h"
#include "core/store/store.h"
#include "devices/compass.h"
#include "inventory/inventory.h"
#include "inventory/inventory_context.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/host_identity.h"
#include "platform/manual_clock.h"
#include "platform/power.h"
#include "platform/simulated_compass.h"
#include "platform/unit_id.h"
#include "reports/transmission_requests.h"
#include "tags/intake.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"

namespace app {

namespace {

// Ticks a read may take before the read command gives up waiting (10 seconds of the program's time).
constexpr int kMostTicksPerRead = 100;
}  // namespace

// Every subsystem, in the order it is built. The store and everything that works on it are built at Start,
// once the data folder exists (the maker's accounts file is read from it).
struct Program::Parts final : core::StoreStartUpHooks {
    Parts(const ProgramConfig& config, ProgramObserver observer)
        : options(config.options),
          folder(config.dataDir),
          clock(config.startTime),
          sound(observer.sound),
          diagnostics(folder, clock, shell),
          waker(power, options),
          rawReads(diagnostics),
          formats(diagnostics),
          decoder(formats, diagnostics) {
        // The program keeps its own clock, in the machine's time zone.
        const platform::RealClock machine;
        clock.SetTimeZone(machine.TimeZoneBiasMinutes(), machine.DaylightBiasMinutes(), machine.IsDaylightTime());
        platform::QueuedAnswerShell::Observer shellObserver;
        shellObserver.box = std::move(observer.box);
        shellObserver.dialog = std::move(observer.dialog);
        shellObserver.screen = std::move(observer.screen);
        shell.SetObserver(std::move(shellObserver));
    }

    // Builds the store and the layers on it, wiring their ports: the intake dispatches to the inventory,
    // the end of a track inventory asks the report layer for its transmission.
    void BuildStore() {
        store = std::make_unique<core::Store>(options, diagnostics, folder, shell, clock,
                                              core::LoadMakerAccounts(folder, &diagnostics), unitId);
        store->SetStartUpHooks(this);
        trackInventory =
            std::make_unique<inventory::Inventory>(*store, formats, diagnostics, clock, shell, sound, compass);
        forwarders = std::make_unique<comm::TagForwarding>(
            comm::TagForwarding::Parts{diagnostics, folder, clock, shell, store->GetSettings(), store->GetStoreFiles(),
                                       store->GetOutputQueue(), formats});
        intake = std::make_unique<tags::Intake>(rawReads, formats, decoder, diagnostics, clock,
                                                store->GetSettings().GetOptionsRecord(), waker,
                                                trackInventory->Handlers(), *forwarders);
        trackInventory->AttachIntake(*intake);
        transmission = std::make_unique<reports::TransmissionRequests>(reports::TransmissionRequests::Parts{
            diagnostics, folder, clock, shell, store->GetSettings(), store->GetTracks(), store->GetVehicles(),
            store->GetOutputQueue(), formats, store->GetSerialRecords()});
        trackInventory->SetTransmission(transmission.get());
        housekeeping = std::make_unique<core::Housekeeping>(diagnostics, folder, clock, store->GetSettings(),
                                                            store->GetOutputQueue(), store->GetVehicles());
        housekeeping->SetSaveBatching(&store->GetStoreFiles());
        scheduler = std::make_unique<comm::Scheduler>(
            comm::SchedulerParts{diagnostics, clock, folder, store->GetSettings(), store->GetOutputQueue(),
                                 store->GetStoreFiles(), *intake, rawReads, *housekeeping, hostIdentity});
        scheduler->SetDevices(&devices);
        timer = std::make_unique<comm::TickRunner>(*scheduler, clock, store->GetStoreFiles());
    }

    // ---- StoreStartUpHooks ----
    void LoadBuiltInSiteLists() override {}  // the site editions' lists come with the site editions
    // The raw-read queue is new at every start; the Bluetooth and vehicle reader queues do not exist yet.
    void EmptyRunTimeQueues() override {}
    void BuildTagFormatTable() override { formats.BuildTagFormats(options.CustomerCode); }

    const core::OptionsRecord options;
    platform::DataFolder folder;
    platform::ManualClock clock;
    HeadlessShell shell;
    HeadlessSound sound;
    platform::NoPower power;
    platform::MachineUnitId unitId;
    core::Diagnostics diagnostics;
    core::DeviceWaker waker;
    tags::RawReadQueue rawReads;
    tags::TagFormatTable formats;
    tags::TagDecoder decoder;
    platform::SimulatedCompass compassDevice;
    devices::Compass compass{compassDevice, diagnostics};

    std::unique_ptr<core::Store> store;
    std::unique_ptr<inventory::Inventory> trackInventory;
    std::unique_ptr<comm::TagForwarding> forwarders;
    std::unique_ptr<tags::Intake> intake;
    std::unique_ptr<reports::TransmissionRequests> transmission;
    std::unique_ptr<core::Housekeeping> housekeeping;
    platform::MachineHostIdentity hostIdentity;
    HeadlessDevices devices{rawReads, diagnostics, clock, waker};
    std::unique_ptr<comm::Scheduler> scheduler;  // its workers end before what they use goes
    std::unique_ptr<comm::TickRunner> timer;
};

Program::Program(const ProgramConfig& config, ProgramObserver observer)
    : parts_(std::make_unique<Parts>(config, std::move(observer))) {}

Program::~Program() {
    // The worker and reader threads stop before the queue and the logs they write to go.
    if (parts_->scheduler) parts_->scheduler->Shutdown();
    parts_->scheduler.reset();
    parts_->devices.Close();
}

HeadlessShell& Program::Shell() { return parts_->shell; }

bool Program::Start() {
    if (started_) return true;
    Parts& p = *parts_;
    // The folder comes first: the maintenance log's first line and every data file live in it.
    if (!p.folder.Create()) return false;
    p.BuildStore();
    p.store->LoadAtStart();  // builds the tag format table through the start-up hooks
    p.trackInventory->ApplyStartValues();
    p.diagnostics.WriteMaintLog("Start of program\r\n");
    started_ = true;
    return true;
}

std::vector<std::string> Program::StartUpProblems() const {
    if (!started_) return {};
    return parts_->store->GetDataFiles().LoadProblems();
}

void Program::Tick() {
    if (!started_ || ended_) return;
    parts_->scheduler->TimerExec();
}

void Program::Wait(std::int64_t milliseconds) {
    // Before the start nothing runs; the timer is first armed by the start.
    if (!started_) return parts_->clock.AdvanceMs(milliseconds);
    if (!ended_) parts_->timer->Wait(milliseconds);
}

bool Program::Settle(std::int64_t milliseconds) {
    if (!started_ || ended_) return true;
    return parts_->timer->Settle(milliseconds);
}

void Program::SetLocalTime(const platform::LocalTime& time) { parts_->clock.Set(time); }

ReadOutcome Program::Read(std::vector<std::vector<std::uint8_t>> tags) {
    ReadOutcome outcome;
    if (!started_ || ended_) return outcome;
    Parts& p = *parts_;
    // The trigger is pulled once the reader runs (it is started at the third tick).
    while (!p.devices.Reader()) Wait(p.timer->MsToNextTick());
    outcome.queued = p.devices.Reader()->Pull(std::move(tags));
    for (int tick = 0; tick < kMostTicksPerRead && !p.rawReads.Empty(); ++tick) Wait(p.timer->MsToNextTick());
    outcome.handled = p.rawReads.Empty();
    return outcome;
}

bool Program::SetCompassHeading(std::optional<int> degrees) {
    parts_->compassDevice.SetHeading(degrees.value_or(-1));
    return true;
}

bool Program::RunMenuCommand(int id) {
    if (!started_ || ended_) return false;
    Parts& p = *parts_;
    switch (id) {
        case 1000:
            p.trackInventory->StartTrack();
            return true;
        case 1001:
        case 1009:
            p.trackInventory->EndTrackInventory(id == 1001 ? 0 : 1);
            return true;
        case 1011:
            inventory::ShowScreen(p.shell, 1);
            return true;
        case 1012:
            inventory::ShowScreen(p.shell, 4);
            return true;
        case 1013:
            inventory::ShowScreen(p.shell, 5);
            return true;
        case 1014:
            inventory::ShowScreen(p.shell, 6);
            return true;
        case 1015:
            inventory::ShowScreen(p.shell, 0);
            return true;
        case 1016:
            inventory::ShowScreen(p.shell, 8);
            return true;
        case 1017:
            inventory::ShowScreen(p.shell, 7);
            return true;
        case 1028:
        case 1029: {
            // "Send Tag via Bluetooth" / "Send Tag via Network": the vehicle on the screen, without the question.
            const core::RailVehicleRecord shown = p.store->GetVehicles().GetDisplayedVehicle();
            if (shown.inUse != 1 || shown.tag.valid != 1) return true;
            if (id == 1028) {
                p.forwarders->ForwardTagBluetooth(shown.tag, 1);
            } else {
                p.forwarders->ForwardTagNetwork(shown.tag, 1);
            }
            return true;
        }
        default:
            return false;
    }
}

bool Program::QuitCommand(bool answerYes) {
    if (!started_ || ended_) return ended_;
    if (answerYes) parts_->shell.AnswerNextBoxWith(platform::BoxResult::Yes);
    const platform::BoxResult answer =
        parts_->shell.MessageBox("Are you sure you want to exit the program?", "Quit Request",
                                 platform::BoxButtons::YesNo, platform::BoxIcon::Question);
    if (answer != platform::BoxResult::Yes) return false;
    Quit();
    return true;
}

void Program::Quit() {
    if (!started_ || ended_) return;
    Parts& p = *parts_;
    p.store->GetDataFiles().SaveAllFiles();
    p.diagnostics.WriteMaintLog("Program closed");
    p.compass.CompassOff();
    p.devices.Close();
    // The senders' connections are shut down here; their threads close them and end.
    p.scheduler->Shutdown();
    core::TrackTables& tracks = p.store->GetTracks();
    if (p.options.YardsEnabled == 1) {
        const int yard = tracks.CurrentYardIndex();
        if (yard >= 0) {
            tracks.StoreYardTracks(yard);
            p.store->GetDataFiles().SaveYardFiles();
        }
    }
    ended_ = true;
}

JsonObject Program::State() {
    Parts& p = *parts_;
    if (!started_) return JsonObject();
    return BuildProgramState(StateSources{p.trackInventory->GetActiveTracks(), p.trackInventory->GetPendingSpot(),
                                          *p.store, p.formats, p.diagnostics, p.shell});
}

}  // namespace app
