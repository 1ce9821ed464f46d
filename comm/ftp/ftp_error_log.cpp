#include "comm/ftp/ftp_error_log.h"

#include <string>

namespace comm {

namespace {

constexpr std::uint32_t kQuietSeconds = 3600;

}  // namespace

FtpErrorLog::FtpErrorLog(core::FtpSetupStatusTable& status, core::Diagnostics& diagnostics,
                         const platform::Clock& clock)
    : status_(status), diagnostics_(diagnostics), clock_(clock) {}

bool FtpErrorLog::Record(int slot, FtpErrorKind kind, std::string_view server, std::string_view text) {
    const auto flag = static_cast<std::size_t>(kind);
    core::FtpSetupStatus status = Get(slot);
    const std::uint32_t now = platform::LocalStamp32(clock_);
    // A clock set back makes the last error lie ahead: then it is no longer recent.
    const bool recent = now >= status.lastErrorTime && now - status.lastErrorTime < kQuietSeconds;
    // The time is shared by the kinds of a slot: with a connect error logged at 1000 and a send
    // error at 4000, another connect error at 5000 stays quiet, being 1000 seconds after the last
    // one.
    if (status.errorFlags[flag] == 1 && recent) return false;
    status.errorFlags[flag] = 1;
    status.lastErrorTime = now;
    Put(slot, status);
    diagnostics_.WriteMaintLog(server.empty() ? std::string(text) : std::string(server) + " " + std::string(text));
    return true;
}

void FtpErrorLog::Clear(int slot, FtpErrorKind kind) {
    core::FtpSetupStatus status = Get(slot);
    const auto flag = static_cast<std::size_t>(kind);
    // Spares a status update after each successful step when there is nothing to clear.
    if (status.errorFlags[flag] == 0) return;
    status.errorFlags[flag] = 0;
    Put(slot, status);
}

core::FtpSetupStatus FtpErrorLog::Get(int slot) const {
    if (slot == kMakerFtpSlot) return status_.GetMakerFTPSetupStatus();
    if (slot == kOemFtpSlot) return oem_;
    return status_.GetFTPSetupStatus(slot);
}

void FtpErrorLog::Put(int slot, const core::FtpSetupStatus& status) {
    if (slot == kMakerFtpSlot) {
        status_.UpdateMakerFTPSetupStatus(status.errorFlags, status.lastErrorTime);
    } else if (slot == kOemFtpSlot) {
        oem_ = status;
    } else {
        status_.UpdateFTPSetupStatus(slot, status.errorFlags, status.lastErrorTime);
    }
}

}  // namespace comm
