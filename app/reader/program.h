#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/json_text.h"
#include "app/reader/headless_shell.h"
#include "comm/tick_runner.h"
#include "core/records/options_record.h"
#include "platform/clock.h"
#include "platform/queued_answer_shell.h"
#include "program/device.h"
#include "ui/window/window_logic.h"
#include "ui/window/window_ports.h"

namespace app {

// What a program is started with.
struct ProgramConfig {
    std::filesystem::path dataDir;  // the data folder; created at start
    core::OptionsRecord options{};  // the edition with its switches, fixed for the run
    platform::LocalTime startTime;  // the headless clock's local time at start
};

// Told of everything the program shows or does that a person would notice. Called on the main thread
// (boxes may also come from a worker thread); each callback must return at once.
struct ProgramObserver {
    std::function<void(const platform::QueuedAnswerShell::Box&)> box;
    std::function<void(const platform::QueuedAnswerShell::Dialog&)> dialog;
    std::function<void(int)> screen;
    std::function<void(std::string_view)> sound;
    // A pop-up menu a tap opened, with its items (separators left out); a script chooses with menu ID.
    std::function<void(const std::vector<std::string>&)> popup;
    // The RF reader's read display in place of the screen: "Reading Tag" or "No Tag Read" (when it ends, the
    // screen callback tells the chosen screen again).
    std::function<void(std::string_view)> readScreen;
    // A fault that loses data, which the window shows in an error box (none: a box here too).
    std::function<void(std::string_view)> error;
};

// The result of one trigger pull of the handheld reader.
struct ReadOutcome {
    int offered = 0;       // tags in the reader's field
    int read = 0;          // tags the reader read (none when the press was refused)
    int queued = 0;        // reads the raw-read queue took (a full queue drops the rest)
    bool handled = false;  // every queued read was handled within the ticks allowed
};

// The result of one scan.
struct ScanOutcome {
    bool started = false;  // the Enter key started a scan (not while the RF reader reads, nor without a scanner)
    bool read = false;     // the scanner read the label
};

// The headless program: the program's Device on the headless environment (its own clock, the script's
// shell, sounds and screens reported to the observer, no power states, this machine's unit id and host
// identity, the simulated compass), with the window timer stepped by the script (comm::TickRunner). Tests build their
// own program on a temp folder.
//
// A headless program keeps its own clock: time passes only through Wait and the ticks of Read, so a whole
// day's script runs in seconds. Every operation is for the main thread.
class Program {
  public:
    Program(const ProgramConfig& config, ProgramObserver observer);
    ~Program();

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The start-up sequence: the data folder is created, the Device built on it and started (see
    // program::Device::Start; the devices start at the third tick). False when the data folder cannot be
    // created (then nothing else is done).
    [[nodiscard]] bool Start();

    // What the start found that the user must be told (program::Device::StartUpProblems). Empty before Start.
    std::vector<std::string> StartUpProblems() const;

    // One 100 ms tick of the window timer (program::Device::Tick: the scheduler's TimerExec).
    void Tick();

    // Lets that much of the program's time pass, running a tick at every 100 ms boundary (the first tick
    // comes 10 ms after the start, as the window timer is first armed). Time passes at once while no
    // sender is at work (idle ticks are left out in one step; every periodic job still runs at its time),
    // and at real speed while one is.
    void Wait(std::int64_t milliseconds);
    // Runs ticks at real speed until no sender is at work and nothing a sender can send is queued, or that
    // much real time has passed. True when the senders settled.
    bool Settle(std::int64_t milliseconds);
    void SetLocalTime(const platform::LocalTime& time);

    // One trigger pull of the handheld RF reader in which these tags are in its field: the trigger pressed,
    // the read cycle run on the program's clock, the trigger released; then the program ticks until it has
    // handled every read (at most 10 seconds of its time). The devices are started first when the program
    // has not yet reached its third tick.
    ReadOutcome Read(std::vector<std::vector<std::uint8_t>> tags);
    // The trigger alone: pressed (a read cycle starts unless the reader refuses the press) or released (the
    // cycle ends).
    void Trigger(bool down);
    // A scan of the label: Enter pressed, the label read, Enter released.
    ScanOutcome Scan(const std::string& label);
    // A key of the handheld (virtual key code): Enter, F13, F15. False for a key no device takes.
    bool Key(int virtualKey, bool down);

    // What the compass reports from now on (nothing: no heading). False when the edition has no compass.
    bool SetCompassHeading(std::optional<int> degrees);

    // A command of the main window by its id. False for a command that this program does not have yet.
    bool RunMenuCommand(int id);
    // A tap on the main screen at client pixel (x, y), as the window takes it (its soft buttons as the
    // screen now draws them). False before the start or after the end.
    bool Tap(int x, int y);

    // The Quit command: asks "Are you sure you want to exit the program?" and on Yes runs Quit. True when
    // the program ended. answerYes answers the question Yes without the script's queued answers.
    bool QuitCommand(bool answerYes);
    // The quit sequence: saves, "Program closed", the devices closed. Called once; later calls do nothing.
    void Quit();
    bool Ended() const { return ended_; }

    // The program's state as the state command prints it: activeTracks, pendingSpot, displayedVehicle,
    // currentScreen, tracks, outputQueue.
    JsonObject State();

    HeadlessShell& Shell();
    // The program's wiring; only after a successful Start.
    program::Device& Device() { return *device_; }

  private:
    struct Environment;
    // Runs ticks until the devices run (the third tick).
    void StartDevices();
    // Hands the posted device events to the devices.
    void DispatchDeviceEvents();
    // Lets the RF reader's read cycle run to its end, the program's clock moving as the cycle waits.
    void RunReadCycle();
    // The trigger pressed or released, its event handed to the reader.
    void PressTrigger(bool down);
    // Tells the observer when the read display changed.
    void ReportReadScreen();
    std::unique_ptr<Environment> environment_;
    std::unique_ptr<program::Device> device_;
    std::unique_ptr<comm::TickRunner> timer_;
    class WindowPorts;
    std::unique_ptr<WindowPorts> windowPorts_;
    std::unique_ptr<ui::NoHandheldInputs> handheld_;
    std::unique_ptr<ui::WindowLogic> window_;
    bool started_ = false;
    bool ended_ = false;
    std::string readScreen_;
    std::uint32_t readDisplaysReported_ = 0;
};

}  // namespace app
