#include "app/reader/program.h"

#include "app/reader/program_state.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/host_identity.h"
#include "platform/manual_clock.h"
#include "platform/power.h"
#include "platform/simulated_compass.h"
#include "platform/unit_id.h"

namespace app {

namespace {

// Ticks a read may take before the read command gives up waiting (10 seconds of the program's time).
constexpr int kMostTicksPerRead = 100;

}  // namespace

// The headless environment of the Device.
struct Program::Environment {
    Environment(const ProgramConfig& config, const ProgramObserver& observer)
        : dataDir(config.dataDir),
          options(config.options),
          clock(config.startTime),
          shell(platform::QueuedAnswerShell::Observer{observer.box, observer.dialog, observer.screen, {}}),
          sound(observer.sound) {
        // The program keeps its own clock, in the machine's time zone.
        const platform::RealClock machine;
        clock.SetTimeZone(machine.TimeZoneBiasMinutes(), machine.DaylightBiasMinutes(), machine.IsDaylightTime());
    }

    program::DeviceEnvironment Devices() {
        return program::DeviceEnvironment{clock, shell, sound, power, unitId, hostIdentity, compass};
    }

    const std::filesystem::path dataDir;
    const core::OptionsRecord options;
    platform::ManualClock clock;
    HeadlessShell shell;
    HeadlessSound sound;
    platform::NoPower power;
    platform::MachineUnitId unitId;
    platform::MachineHostIdentity hostIdentity;
    platform::SimulatedCompass compass;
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
    if (!ended_) timer_->Wait(milliseconds);
}

bool Program::Settle(std::int64_t milliseconds) {
    if (!started_ || ended_) return true;
    return timer_->Settle(milliseconds);
}

void Program::SetLocalTime(const platform::LocalTime& time) { environment_->clock.Set(time); }

ReadOutcome Program::Read(std::vector<std::vector<std::uint8_t>> tags) {
    ReadOutcome outcome;
    if (!started_ || ended_) return outcome;
    tags::RawReadQueue& rawReads = device_->RawReads();
    program::HandheldDevices& devices = device_->Devices();
    // The trigger is pulled once the reader runs (it is started at the third tick).
    while (!devices.Reader()) Wait(timer_->MsToNextTick());
    outcome.queued = devices.Reader()->Pull(std::move(tags));
    for (int tick = 0; tick < kMostTicksPerRead && !rawReads.Empty(); ++tick) Wait(timer_->MsToNextTick());
    outcome.handled = rawReads.Empty();
    return outcome;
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
                                          d.Formats(), d.Diagnostics(), d.Shell()});
}

}  // namespace app
