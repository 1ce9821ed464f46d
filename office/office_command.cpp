#include "office/office_command.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <charconv>
#include <map>
#include <ostream>

#include "office/office.h"
#include "office/web/html.h"

namespace office {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;

// SIGINT and SIGTERM as a readable descriptor, blocked before any thread starts so that every thread
// inherits the mask.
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
        if (fd_ >= 0) ::close(fd_);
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

bool ParseCount(const std::string& text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

int PrintTracks(const OfficeConfig& config, std::ostream& out, std::ostream& err) {
    platform::Status status;
    const auto now = platform::SecondsSince1970(platform::RealClock().NowLocal());
    const std::unique_ptr<SqlDatabase> database = OpenOfficeDatabase(config, now, status);
    if (!database) {
        err << "aei-office: " << status.message() << "\n";
        return kExitFailed;
    }
    ReportStore store(*database);
    const std::vector<TrackSummary> tracks = store.LatestTracks();
    if (tracks.empty()) out << "No report has been received.\n";
    for (const TrackSummary& t : tracks) {
        out << "Track " << t.track << (t.yard.empty() ? "" : " (yard " + t.yard + ")") << ": " << t.vehicleCount
            << (t.vehicleCount == 1 ? " car" : " cars") << ", " << t.orientation << " end first, written "
            << TimeText(t.createdAt) << ", report " << t.reportId << " (" << t.kind << ", handheld "
            << (t.readerId.empty() ? "not named" : t.readerId) << ")\n";
        for (const VehicleRow& v : store.Consist(t.reportId, t.track)) {
            char position[8];
            std::snprintf(position, sizeof position, "%03d", v.position);
            out << "  " << position << " " << v.initial << " " << v.number << " " << v.type
                << (v.spot.empty() ? "" : " spot " + v.spot) << "\n";
        }
    }
    return kExitOk;
}

}  // namespace

int RunOffice(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << kOfficeUsage << "\n";
        return kExitOk;
    }
    if (!args.empty() && args[0] == "--version") {
        out << "aei-office (Portable AEI Reader) " << AEI_OFFICE_VERSION << "\n";
        return kExitOk;
    }
    const bool tracks = !args.empty() && args[0] == "tracks";
    OfficeConfig config;
    std::uint64_t quietSeconds = config.quietMs / 1000;
    for (std::size_t i = tracks ? 1 : 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--no-web") {
            config.web.clear();
            continue;
        }
        if (i + 1 >= args.size()) {
            err << "aei-office: " << option << " needs a value\n" << kOfficeUsage << "\n";
            return kExitUsage;
        }
        const std::string& value = args[++i];
        if (option == "--state-dir") {
            config.stateDir = value;
        } else if (option == "--database") {
            config.database = value;
        } else if (option == "--host-link" && !tracks) {
            config.hostLink = value;
        } else if (option == "--ftp-dir" && !tracks) {
            config.ftpFolder = value;
        } else if (option == "--maildir" && !tracks) {
            config.maildir = value;
        } else if (option == "--web" && !tracks) {
            config.web = value;
        } else if (option == "--quiet-seconds" && !tracks && ParseCount(value, quietSeconds) && quietSeconds <= 3600) {
            config.quietMs = static_cast<std::uint32_t>(quietSeconds * 1000);
        } else if (option == "--largest-file" && !tracks && ParseCount(value, config.largestFile) &&
                   config.largestFile > 0) {
        } else {
            err << "aei-office: cannot use " << option << " \"" << value << "\"\n" << kOfficeUsage << "\n";
            return kExitUsage;
        }
    }
    if (config.stateDir.empty()) {
        err << "aei-office: --state-dir is needed\n" << kOfficeUsage << "\n";
        return kExitUsage;
    }
    for (const auto& folder : {config.ftpFolder, config.maildir}) {
        std::error_code ec;
        if (!folder.empty() && folder != config.maildir && !std::filesystem::is_directory(folder, ec)) {
            err << "aei-office: no such folder \"" << folder.string() << "\"\n";
            return kExitUsage;
        }
    }
    if (tracks) return PrintTracks(config, out, err);

    StopSignals signals;
    if (signals.fd() < 0) {
        err << "aei-office: cannot wait for signals\n";
        return kExitFailed;
    }
    platform::RealClock clock;
    Office office(config, clock, [&out](const std::string& line) { out << line << std::endl; });
    if (const platform::Status started = office.Start(); !started.ok()) {
        err << "aei-office: " << started.message() << "\n";
        return kExitFailed;
    }
    while (office.RunOnce(1000, signals.fd())) {
    }
    office.Stop();
    out << "stopped" << std::endl;
    return kExitOk;
}

}  // namespace office
