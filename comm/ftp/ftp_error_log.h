#pragma once

#include <cstdint>
#include <string_view>

#include "comm/ftp/ftp_destination.h"
#include "core/logs/diagnostics.h"
#include "core/records/settings_records.h"
#include "core/settings/ftp_setup_status.h"
#include "platform/clock.h"

namespace comm {

// The kinds of FTP error, each with its flag in the server's error memory.
enum class FtpErrorKind : int { kConnect = 0, kDirectory = 1, kSend = 2 };

// The error memory of the FTP servers, so that an error that lasts reaches the maintenance log once an hour
// although the upload is tried every second. Each server's memory holds a flag per kind and the time the
// last error was recorded; a step that succeeds clears its kind. The memories of the four FTP setups and of
// the maker's server are the settings' FTP status records; that of the servers OEM transmit files name is
// kept here.
//
// The FTP worker thread only (one worker at a time); must outlive every session that uses it.
class FtpErrorLog {
  public:
    FtpErrorLog(core::FtpSetupStatusTable& status, core::Diagnostics& diagnostics, const platform::Clock& clock);

    // Writes "<server> <text>" (the text alone when no server is named) to the maintenance log and stamps
    // the memory with the current time, unless this kind is already flagged for the slot and the last error
    // was recorded less than 3600 seconds ago. True when the line was written.
    bool Record(int slot, FtpErrorKind kind, std::string_view server, std::string_view text);
    void Clear(int slot, FtpErrorKind kind);

  private:
    core::FtpSetupStatus Get(int slot) const;
    void Put(int slot, const core::FtpSetupStatus& status);

    core::FtpSetupStatusTable& status_;
    core::Diagnostics& diagnostics_;
    const platform::Clock& clock_;
    core::FtpSetupStatus oem_{};
};

}  // namespace comm
