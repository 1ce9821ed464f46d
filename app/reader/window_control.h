#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/reader/script_tokenizer.h"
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

// The script commands of AUTOMATION.md run against the real window, for its control socket: each command
// gives one JSON reply line, {"reply": command, "ok": true|false, ...}, with "events" (the boxes, dialogs,
// screens and sounds since the previous reply, each as the headless transcript writes it) and "error" for a
// command that could not be run. A command that opens a box or dialog replies as soon as it is up, with
// "open" (kind, caption, text), so that the next command can answer it; its later effects come with the
// replies that follow. "read" replies when the program has handled every tag, "wait" after that much real
// time. Window thread only; every part must outlive the object.
class WindowControl {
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
    using Words = std::vector<ScriptToken>;

    void Finish(const std::shared_ptr<Pending>& pending, bool ok, const std::string& error, JsonObject extra = {});
    void Opened(const std::string& kind, const std::string& caption, const std::string& text);
    void Read(const Words& words, const std::shared_ptr<Pending>& pending);
    using Tags = std::vector<std::vector<std::uint8_t>>;
    void PullTrigger(const std::shared_ptr<const Tags>& tags, const std::shared_ptr<Pending>& pending, int polls);
    void Scan(const Words& words, const std::shared_ptr<Pending>& pending);
    void StartScan(const std::string& label, const std::shared_ptr<Pending>& pending, int polls);
    void WaitUntilScanned(const std::shared_ptr<Pending>& pending, int readsBefore, int polls);
    void WaitUntilRead(const std::shared_ptr<Pending>& pending, int polls);
    std::string Menu(const Words& words);
    std::string TakeEvents();

    Parts parts_;
    std::ostringstream events_;
    Transcript transcript_{events_};
    std::vector<std::shared_ptr<Pending>> running_;  // commands not yet replied to, oldest first
};

}  // namespace app
