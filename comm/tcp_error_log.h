#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "platform/clock.h"
#include "platform/mutex.h"

namespace comm {

// The kinds of error a TCP sender (host link, e-mail) meets, each remembered on its own.
enum class TcpErrorKind : int {
    kConnect = 0,  // the server was not reached
    kSession = 1,  // a send or receive failed, or a reply was not the one expected
    kRefusal = 2,  // the server refused the handheld as a whole
    kTls = 3,      // TLS could not be set up, or the server's certificate is not trusted
};

// The error memory of one sender's server, so that an error that lasts reaches the maintenance log once an
// hour although the message is tried again and again: each kind has a flag and the time it was last
// written; an attempt that succeeds clears every flag, and another server (the setup was changed) starts
// with none. Measured on the clock's tick count, so setting the clock neither silences nor repeats a line.
//
// Any thread; one sender's worker uses it at a time. diagnostics must outlive it.
class TcpErrorLog {
  public:
    explicit TcpErrorLog(core::Diagnostics& diagnostics) : diagnostics_(diagnostics) {}
    TcpErrorLog(const TcpErrorLog&) = delete;
    TcpErrorLog& operator=(const TcpErrorLog&) = delete;

    // True when an error of this kind of that server is due to be logged now (and counts it as logged):
    // the first one, or the first one an hour after the last.
    bool Due(std::string_view server, TcpErrorKind kind);
    // Due, and then the line to the maintenance log. True when it was written.
    bool Write(std::string_view server, TcpErrorKind kind, std::string_view line);
    // The server took a message: the next error of any kind is logged at once.
    void Succeeded(std::string_view server);

    static constexpr std::uint64_t kQuietMs = 3600ULL * 1000;

  private:
    void SwitchTo(std::string_view server) REQUIRES(mutex_);

    core::Diagnostics& diagnostics_;
    platform::Mutex mutex_;
    std::string server_ GUARDED_BY(mutex_);
    std::array<bool, 4> flagged_ GUARDED_BY(mutex_){};
    std::array<std::uint64_t, 4> writtenMs_ GUARDED_BY(mutex_){};
};

// Where the failure lines of a transfer go: the maintenance log, or, with an error log, the log once an hour
// per server.
struct SessionErrors {
    TcpErrorLog* log = nullptr;
    std::string_view server;

    void Write(core::Diagnostics& diagnostics, TcpErrorKind kind, std::string_view line) const {
        if (log) {
            (void)log->Write(server, kind, line);  // false only while the line is quiet for the hour
        } else {
            diagnostics.WriteMaintLog(line);
        }
    }
};

}  // namespace comm
