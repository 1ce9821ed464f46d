#pragma once

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/reader/script_interpreter.h"
#include "app/reader/transcript.h"
#include "devices/rf_reader.h"
#include "devices/scanner.h"
#include "platform/simulated_compass.h"
#include "platform/simulated_rfid.h"
#include "platform/simulated_scanner.h"
#include "program/device.h"
#include "ui/qt/control_server.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_shell.h"

namespace app {

// The script commands of AUTOMATION.md run against the real window, for its control socket, through the
// script interpreter: each command gives one JSON reply line, {"reply": command, "ok": true|false, ...}, with
// "events" (the boxes, dialogs, screens and sounds since the previous reply, each as the headless transcript
// writes it) and "error" for a command that could not be run. A command that opens a box or dialog replies as
// soon as it is up, with "open" (kind, caption, text), so that the next command can answer it; its later
// effects come with the replies that follow. "read" replies when the program has handled every tag, "wait"
// after that much real time. Window thread only; every part must outlive the object.
class WindowControl final : private ScriptFrontEnd {
  public:
    struct Parts {
        program::Device& device;
        ui::MainWindow& window;
        ui::QtShell& shell;
        platform::SimulatedRfid& rfid;
        devices::RfReader& reader;
        platform::SimulatedScanner& scannerApi;
        devices::Scanner& scanner;
        platform::SimulatedCompass& compass;
        std::ostream* echo;  // every event line is also written here (null: nowhere)
    };

    explicit WindowControl(const Parts& parts);

    // The transcript events go to the next reply (and, as lines, to the stream given here).
    Transcript& Events() { return transcript_; }

    void Run(const std::string& line, ui::ControlServer::Reply reply);

  private:
    struct Pending;

    void Finish(const std::shared_ptr<Pending>& pending, const CommandResult& result);
    void Opened(const std::string& kind, const std::string& caption, const std::string& text);
    void PopupOpened(const std::vector<std::string>& items);
    // True (and done called with the refusal) when a box is open: the main window takes no input then.
    bool RefusedUnderBox(const std::string& command, const CommandDone& done);
    void PullTrigger(const std::shared_ptr<const Tags>& tags, const CommandDone& done, int polls);
    void StartScan(const std::string& label, const CommandDone& done, int polls);
    void WaitUntilScanned(const CommandDone& done, int readsBefore, int polls);
    void WaitUntilRead(const CommandDone& done, int polls);
    std::string TakeEvents();

    // ---- ScriptFrontEnd: the window; read, scan and wait finish from its event loop ----
    void Clock(const platform::LocalTime& time, CommandDone done) override;
    void Wait(std::int64_t milliseconds, CommandDone done) override;
    void Settle(std::int64_t milliseconds, const std::string& asWritten, CommandDone done) override;
    void Read(Tags tags, CommandDone done) override;
    void Trigger(bool down, CommandDone done) override;
    void Scan(const std::string& label, CommandDone done) override;
    void Key(const std::string& name, bool down, CommandDone done) override;
    void Heading(std::optional<int> degrees, CommandDone done) override;
    void Answer(const std::string& button, CommandDone done) override;
    void Fill(const std::string& label, const std::string& value, CommandDone done) override;
    void Menu(int id, CommandDone done) override;
    void Tap(int x, int y, CommandDone done) override;
    void State(CommandDone done) override;
    void Screenshot(const std::string& path, CommandDone done) override;
    void Quit(CommandDone done) override;

    Parts parts_;
    std::ostringstream events_;
    Transcript transcript_{events_};
    ScriptInterpreter interpreter_{*this};
    std::vector<std::shared_ptr<Pending>> running_;  // commands not yet replied to, oldest first
};

}  // namespace app
