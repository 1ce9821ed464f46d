#include "app/tool/host_receiver_command.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "app/tool/host_receiver.h"
#include "app/tool/tool_args.h"

namespace tool {

namespace {

constexpr OptionRule kOptions[] = {
    {"--listen", true},
    {"--dir", true},
    {"--help", false},
};

int Fail(ToolIo& io, const std::string& message) { return FailCommand(io, "host-receiver", message); }

// SIGINT and SIGTERM arrive on a descriptor instead of interrupting the program, so the receiver can end
// its connections and exit cleanly.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
        fd_ = ::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~StopSignals() {
        if (fd_ >= 0) {
            // The signal that ended the run is taken here; left pending, it would end the process as soon as
            // the mask is restored.
            signalfd_siginfo info{};
            while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            }
            ::close(fd_);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    int fd() const { return fd_; }

  private:
    sigset_t set_{};
    sigset_t old_{};
    int fd_ = -1;
};

}  // namespace

int RunHostReceiverCommand(const std::vector<std::string>& args, ToolIo& io) {
    ParsedArgs parsed;
    if (const platform::Status given = ParseArgs(args, kOptions, parsed); !given.ok()) {
        return Fail(io, std::string(given.message()));
    }
    if (parsed.Has("--help")) {
        io.out << kHostReceiverUsage << "\n";
        return kExitOk;
    }
    if (!parsed.positionals.empty()) return Fail(io, "unexpected argument \"" + parsed.positionals[0] + "\"");
    if (!parsed.Has("--listen") || !parsed.Has("--dir")) return Fail(io, "needs --listen ADDRESS:PORT and --dir DIR");
    const std::filesystem::path dir = parsed.options.at("--dir");
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return Fail(io, "no such folder \"" + dir.string() + "\"");

    // The signals are blocked before any thread starts, so every connection thread inherits the mask.
    StopSignals signals;
    if (signals.fd() < 0) return Fail(io, "cannot wait for signals");
    HostReceiver receiver(dir, [&io](const app::JsonObject& event) { io.out << event.Text() << std::endl; });
    // A port in use is no mistake in the command line: a failure at run time, not a usage error.
    if (const platform::Status listening = receiver.Listen(parsed.options.at("--listen")); !listening.ok()) {
        const std::string message(listening.message());
        return listening.IsIoError() ? FailRun(io, "host-receiver", message) : Fail(io, message);
    }
    receiver.Run(signals.fd());
    return kExitOk;
}

}  // namespace tool
