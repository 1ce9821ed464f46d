#include "app/tool/reader_sim_command.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string_view>
#include <thread>

#include "app/tool/tool_args.h"
#include "tools/reader_simulator_host.h"

namespace tool {

namespace {

// The handler may do little more than set a flag of this type; printing or closing the device
// there would not be signal-safe.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) { stopRequested = 1; }

// Installs the stop handler for SIGINT and SIGTERM for the lifetime of the object.
class StopSignals {
  public:
    StopSignals() {
        // Cleared before the handlers go in, so a stop from an earlier run in the same process
        // does not end this one at once.
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// The poll is the single control byte 0x05, which would not show in the printed list.
std::string Shown(const std::string& command) { return command == "\x05" ? "(poll)" : command; }

}  // namespace

int RunReaderSimCommand(const std::vector<std::string>& args, ToolIo& io) {
    static constexpr OptionRule kRules[] = {
        {"--pty", false}, {"--port", true}, {"--tags", true}, {"--silent", false}, {"--error-after", true},
    };
    ParsedArgs parsed;
    if (const platform::Status given = ParseArgs(args, kRules, parsed); !given.ok()) {
        return FailCommand(io, "reader-sim", given);
    }
    if (!parsed.positionals.empty()) return FailCommand(io, "reader-sim", "takes no arguments");
    if (parsed.Has("--pty") && parsed.Has("--port")) {
        return FailCommand(io, "reader-sim", "--pty and --port exclude each other");
    }

    tools::ReaderSimulatorOptions options;
    options.silent = parsed.Has("--silent");
    if (parsed.Has("--error-after")) {
        const std::optional<int> n = ParseIntInRange(parsed.options["--error-after"], 0, 1000000);
        if (!n) return FailCommand(io, "reader-sim", "--error-after needs a number of commands (0 to 1000000)");
        options.errorAfter = *n;
    }
    if (parsed.Has("--tags")) {
        errno = 0;
        std::ifstream file(parsed.options["--tags"], std::ios::binary);
        if (!file) {
            return FailRun(
                io, "reader-sim",
                "cannot read the tag file " + parsed.options["--tags"] + ": " + ErrorText(errno != 0 ? errno : EIO));
        }
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) options.tagLines.push_back(line);
        }
    }

    tools::ReaderSimulatorHost host(options);
    const int error = parsed.Has("--port") ? host.OpenPort(parsed.options["--port"]) : host.OpenPty();
    if (error != 0) {
        const std::string line =
            parsed.Has("--port") ? parsed.options["--port"] : std::string("(a new pseudo-terminal)");
        return FailRun(io, "reader-sim", "cannot open the serial line " + line + ": " + ErrorText(error));
    }
    const StopSignals signals;
    io.out << host.DevicePath() << std::endl;
    while (stopRequested == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host.CloseDevice();

    const std::vector<std::string> commands = host.Reader().Commands();
    io.out << "received " << commands.size() << " commands:";
    for (const std::string& command : commands) io.out << " " << Shown(command);
    io.out << "\n" << host.Reader().TagLinesWaiting() << " tag lines not fetched\n";
    return kExitOk;
}

}  // namespace tool
