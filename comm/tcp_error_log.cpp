#include "comm/tcp_error_log.h"

namespace comm {

void TcpErrorLog::SwitchTo(std::string_view server) {
    if (server == server_) return;
    server_ = std::string(server);
    flagged_.fill(false);
}

bool TcpErrorLog::Due(std::string_view server, TcpErrorKind kind) {
    const std::uint64_t now = diagnostics_.Clock().TickCountMs();
    const auto k = static_cast<std::size_t>(kind);
    platform::MutexLock lock(mutex_);
    SwitchTo(server);
    if (flagged_[k] && now - writtenMs_[k] < kQuietMs) return false;
    flagged_[k] = true;
    writtenMs_[k] = now;
    return true;
}

bool TcpErrorLog::Write(std::string_view server, TcpErrorKind kind, std::string_view line) {
    if (!Due(server, kind)) return false;
    diagnostics_.WriteMaintLog(line);
    return true;
}

void TcpErrorLog::Succeeded(std::string_view server) {
    platform::MutexLock lock(mutex_);
    SwitchTo(server);
    flagged_.fill(false);
}

}  // namespace comm
