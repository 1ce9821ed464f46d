#include "app/reader/program.h"

#include <chrono>
#include <thread>

#include "app/reader/program_state.h"
#include "comm/scheduler.h"
#include "core/store/store.h"
#include "devices/device_set.h"
#include "inventory/inventory.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/host_identity.h"
#include "platform/manual_clock.h"
#include "platform/power.h"
#include "platform/simulated_compass.h"
#include "platform/simulated_rfid.h"
#include "platform/simulated_scanner.h"
#include "platform/ui_events.h"
#include "platform/unit_id.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_format.h"
#include "ui/dialogs/inventory_forms.h"

namespace app {

namespace {

// Ticks a read may take before the read command gives up waiting (10 seconds of the program's time).
constexpr int kMostTicksPerRead = 100;
// Program time a read cycle may take, and real time its thread may take to get to its next wait.
constexpr std::int64_t kMostCycleMs = 10'000;
constexpr auto kMostRealCycleTime = std::chrono::seconds(5);

std::string ReadScreenName(int readState) {
    switch (readState) {
        case devices::kReading:
            return "Reading Tag";
        case devices::kReadNoTag:
        case devices::kReadNoTagRearmed:
            return "No Tag Read";
        default:
            return {};
    }
}

}  // namespace

// The headless environment of the Device.
struct Program::Environment {
    Environment(const ProgramConfig& config, const ProgramObserver& observer)
        : dataDir(config.dataDir),
          options(config.options),
          clock(config.startTime),
          shell(platform::QueuedAnswerShell::Observer{observer.box, observer.dialog, observer.screen, {}},
                observer.error),
          sound(observer.sound),
          readScreen(observer.readScreen),
          screen(observer.screen) {
        // The program keeps its own clock, in the machine's time zone.
        const platform::RealClock machine;
        clock.SetTimeZone(machine.TimeZoneBiasMinutes(), machine.DaylightBiasMinutes(), machine.IsDaylightTime());
    }

    program::DeviceEnvironment Devices() {
        return program::DeviceEnvironment{clock,   shell, sound,   power,  unitId, hostIdentity,
                                          compass, rfid,  scanner, events, forms};
    }

    const std::filesystem::path dataDir;
    const core::OptionsRecord options;
    platform::ManualClock clock;
    HeadlessShell shell;
    ui::ShellInventoryForms forms{shell};
    HeadlessSound sound;
    platform::NoPower power;
    platform::MachineUnitId unitId;
    platform::MachineHostIdentity hostIdentity;
    platform::SimulatedCompass compass;
    // The handheld's RF reader and barcode scanner: simulators whose tags and labels the script gives.
    platform::SimulatedRfid rfid{clock};
    platform::SimulatedScanner scanner;
    // No window: the device events wait here for the program's loop.
    platform::UiEventQueue events;
    const std::function<void(std::string_view)> readScreen;
    const std::function<void(int)> screen;
};

// The window's side of a headless run: a pop-up menu is reported and closes again, the logs are not shown.
class Program::WindowPorts final : public ui::WindowPorts {
  public:
    WindowPorts(Program& program, std::function<void(const std::vector<std::string>&)> popup)
        : program_(program), popup_(std::move(popup)) {}
    int ShowPopupMenu(const std::vector<ui::PopupItem>& items, const std::vector<bool>&) override {
        std::vector<std::string> texts;
        for (const ui::PopupItem& item : items) {
            if (!item.IsSeparator()) texts.push_back(item.text);
        }
        if (popup_) popup_(texts);
        return 0;
    }
    bool OpenWithViewer(const std::filesystem::path&, std::string& code, std::string& text) override {
        code = "1";
        text = "no desktop to show it on";
        return false;
    }
    void ProgramEnded() override { program_.ended_ = true; }
    void EnableLockItem(bool) override {}

  private:
    Program& program_;
    std::function<void(const std::vector<std::string>&)> popup_;
};

Program::Program(const ProgramConfig& config, ProgramObserver observer)
    : environment_(std::make_unique<Environment>(config, observer)),
      windowPorts_(std::make_unique<WindowPorts>(*this, std::move(observer.popup))),
      handheld_(std::make_unique<ui::NoHandheldInputs>()) {}

Program::~Program() = default;

HeadlessShell& Program::Shell() { return environment_->shell; }

bool Program::Start() {
    if (started_) return true;
    Environment& e = *environment_;
    // The folder comes first: the maintenance log's first line and every data file live in it.
    if (!platform::DataFolder(e.dataDir).Create()) return false;
    device_ = std::make_unique<program::Device>(e.Devices(), program::DeviceConfig{e.dataDir, e.options});
    device_->Start();
    timer_ = std::make_unique<comm::TickRunner>(device_->Scheduler(), e.clock, device_->Store().GetStoreFiles());
    window_ = std::make_unique<ui::WindowLogic>(*device_, *handheld_, *windowPorts_);
    started_ = true;
    return true;
}

std::vector<std::string> Program::StartUpProblems() const {
    if (!started_) return {};
    return device_->StartUpProblems();
}

void Program::Tick() {
    if (!started_ || ended_) return;
    device_->Tick();
}

void Program::Wait(std::int64_t milliseconds) {
    // Before the start nothing runs; the timer is first armed by the start.
    if (!started_) return environment_->clock.AdvanceMs(milliseconds);
    if (ended_) return;
    timer_->Wait(milliseconds);
    ReportReadScreen();
}

bool Program::Settle(std::int64_t milliseconds) {
    if (!started_ || ended_) return true;
    return timer_->Settle(milliseconds);
}

void Program::SetLocalTime(const platform::LocalTime& time) { environment_->clock.Set(time); }

void Program::StartDevices() {
    while (device_->Scheduler().StartUpState() < comm::kDevicesStarted && !ended_) Wait(timer_->MsToNextTick());
}

void Program::DispatchDeviceEvents() {
    while (const std::optional<platform::UiEvent> event = environment_->events.TakeUiEvent()) {
        device_->Devices().HandleUiEvent(*event);
    }
    ReportReadScreen();
}

void Program::RunReadCycle() {
    devices::RfReader& reader = device_->Devices().RFReader();
    const auto realEnd = std::chrono::steady_clock::now() + kMostRealCycleTime;
    std::int64_t waited = 0;
    while (!reader.CycleSettled() && waited < kMostCycleMs && std::chrono::steady_clock::now() < realEnd) {
        if (reader.InCycle() && reader.ThreadWaiting() && !environment_->clock.WaitsDue()) {
            // The cycle waits for its inventory or its pause to end: the program's time moves on.
            const std::int64_t step = timer_->MsToNextTick();
            Wait(step);
            waited += step;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ReportReadScreen();
    }
    ReportReadScreen();
}

void Program::ReportReadScreen() {
    const devices::RfReader& reader = device_->Devices().RFReader();
    const std::uint32_t displaysStarted = reader.ReadDisplaysStarted();
    const std::string screen = ReadScreenName(reader.RFReadState());
    const std::string reading = ReadScreenName(devices::kReading);
    if (displaysStarted != readDisplaysReported_) {
        // A press started a display that a tag may have ended already: it was shown all the same.
        readDisplaysReported_ = displaysStarted;
        if (readScreen_ != reading && screen != reading) {
            readScreen_ = reading;
            if (environment_->readScreen) environment_->readScreen(reading);
        }
    }
    if (screen == readScreen_) return;
    readScreen_ = screen;
    // The end of a read display shows the chosen screen again.
    if (!environment_->readScreen) return;
    if (!screen.empty()) {
        environment_->readScreen(screen);
    } else if (environment_->screen) {
        environment_->screen(environment_->shell.CurrentScreen());
    }
}

ReadOutcome Program::Read(std::vector<std::vector<std::uint8_t>> tags) {
    ReadOutcome outcome;
    if (!started_ || ended_) return outcome;
    StartDevices();
    Environment& e = *environment_;
    devices::RfReader& reader = device_->Devices().RFReader();
    outcome.offered = static_cast<int>(tags.size());
    const int queuedBefore = reader.QueuedReads();
    e.rfid.PresentTags(std::move(tags));
    PressTrigger(true);
    RunReadCycle();  // the tags answer the first inventory
    PressTrigger(false);
    RunReadCycle();
    // What the reader did not read has passed its field.
    outcome.read = outcome.offered - static_cast<int>(e.rfid.TagsWaiting());
    e.rfid.ClearTags();
    outcome.queued = reader.QueuedReads() - queuedBefore;
    tags::RawReadQueue& rawReads = device_->RawReads();
    for (int tick = 0; tick < kMostTicksPerRead && !rawReads.Empty() && !ended_; ++tick) Wait(timer_->MsToNextTick());
    outcome.handled = rawReads.Empty();
    ReportReadScreen();
    return outcome;
}

void Program::PressTrigger(bool down) {
    Environment& e = *environment_;
    // The trigger reports itself through the reader's callback; with no reader open its key still reaches
    // the window, as on the handheld.
    const bool told = down ? e.rfid.PressTrigger() : e.rfid.ReleaseTrigger();
    if (!told) {
        devices::DeviceSet& devices = device_->Devices();
        // F13 is one of the trigger's keys: never false.
        (void)(down ? devices.KeyDown(devices::kKeyF13) : devices.KeyUp(devices::kKeyF13));
    }
    DispatchDeviceEvents();
}

void Program::Trigger(bool down) {
    if (!started_ || ended_) return;
    StartDevices();
    PressTrigger(down);
    if (down) {
        // The cycle runs on while the trigger is held: only its thread gets to its first inventory.
        device_->Devices().CatchUp();
        ReportReadScreen();
    } else {
        RunReadCycle();
    }
}

ScanOutcome Program::Scan(const std::string& label) {
    ScanOutcome outcome;
    if (!started_ || ended_) return outcome;
    StartDevices();
    Environment& e = *environment_;
    devices::DeviceSet& devices = device_->Devices();
    (void)devices.KeyDown(devices::kKeyEnter);  // Enter is the scanner's key: always taken
    outcome.started = devices.BarcodeScanner().ScanInProgress();
    e.scanner.PresentLabel(label);
    DispatchDeviceEvents();
    (void)devices.KeyUp(devices::kKeyEnter);  // as above
    // A label not read is taken away again: it must not be read by the next scan.
    outcome.read = !e.scanner.ClearLabel();
    DispatchDeviceEvents();
    return outcome;
}

bool Program::Key(int virtualKey, bool down) {
    if (!started_ || ended_) return false;
    StartDevices();
    devices::DeviceSet& devices = device_->Devices();
    const bool taken = down ? devices.KeyDown(virtualKey) : devices.KeyUp(virtualKey);
    DispatchDeviceEvents();
    if (down) {
        devices.CatchUp();
        ReportReadScreen();
    } else {
        RunReadCycle();
    }
    return taken;
}

bool Program::SetCompassHeading(std::optional<int> degrees) {
    environment_->compass.SetHeading(degrees.value_or(-1));
    return true;
}

bool Program::RunMenuCommand(int id) {
    if (!started_ || ended_) return false;
    return window_->Command(id);
}

bool Program::Tap(int x, int y) {
    if (!started_ || ended_) return false;
    (void)window_->Paint();  // the soft buttons a tap may hit are those the screen draws now
    window_->Tap(x, y);
    return true;
}

bool Program::QuitCommand(bool answerYes) {
    if (!started_ || ended_) return ended_;
    if (answerYes) environment_->shell.AnswerNextBoxWith(platform::BoxResult::Yes);
    if (!device_->QuitCommand()) return false;
    Quit();
    return true;
}

void Program::Quit() {
    if (!started_ || ended_) return;
    device_->Quit();
    ended_ = true;
}

JsonObject Program::State() {
    if (!started_) return JsonObject();
    program::Device& d = *device_;
    return BuildProgramState(StateSources{d.Inventory().GetActiveTracks(), d.Inventory().GetPendingSpot(), d.Store(),
                                          d.Formats(), d.Diagnostics(), d.Shell(), &d.Sites()});
}

}  // namespace app
