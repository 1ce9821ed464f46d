#pragma once

#include <cstdint>

#include "core/logs/diagnostics.h"
#include "core/records/settings_records.h"
#include "platform/mutex.h"

namespace core {

// The run-time status of each FTP setup and of the maker's server: the error flags and the time of the last
// error the FTP error log keeps. Not saved; all clear at every start. Any thread; each entry is copied in
// and out under one lock. A bad index is a Data Trap: the getter then gives entry 0, the update stores
// nothing. The diagnostics must outlive the table.
class FtpSetupStatusTable {
  public:
    explicit FtpSetupStatusTable(Diagnostics& diagnostics);
    FtpSetupStatusTable(const FtpSetupStatusTable&) = delete;
    FtpSetupStatusTable& operator=(const FtpSetupStatusTable&) = delete;

    FtpSetupStatus GetFTPSetupStatus(int index) const;
    void UpdateFTPSetupStatus(int index, const std::uint8_t (&errorFlags)[8], std::uint32_t lastErrorTime);
    FtpSetupStatus GetMakerFTPSetupStatus() const;
    void UpdateMakerFTPSetupStatus(const std::uint8_t (&errorFlags)[8], std::uint32_t lastErrorTime);

  private:
    Diagnostics& diagnostics_;
    mutable platform::Mutex mutex_;
    FtpSetupStatus setups_[kFtpSetupCount] GUARDED_BY(mutex_){};
    FtpSetupStatus maker_ GUARDED_BY(mutex_){};
};

}  // namespace core
