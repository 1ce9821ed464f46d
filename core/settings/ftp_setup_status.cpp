#include "core/settings/ftp_setup_status.h"

#include <cstring>

namespace core {

FtpSetupStatusTable::FtpSetupStatusTable(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

FtpSetupStatus FtpSetupStatusTable::GetFTPSetupStatus(int index) const {
    if (index < 0 || index >= kFtpSetupCount) {
        diagnostics_.DataTrap("Index error - GetFTPSetupStatus", index, 0);
        index = 0;
    }
    platform::MutexLock lock(mutex_);
    return setups_[index];
}

void FtpSetupStatusTable::UpdateFTPSetupStatus(int index, const std::uint8_t (&errorFlags)[8],
                                               std::uint32_t lastErrorTime) {
    if (index < 0 || index >= kFtpSetupCount) {
        diagnostics_.DataTrap("Index error - UpdateFTPSetupStatus", index, 0);
        return;
    }
    platform::MutexLock lock(mutex_);
    std::memcpy(setups_[index].errorFlags, errorFlags, sizeof errorFlags);
    setups_[index].lastErrorTime = lastErrorTime;
}

FtpSetupStatus FtpSetupStatusTable::GetMakerFTPSetupStatus() const {
    platform::MutexLock lock(mutex_);
    return maker_;
}

void FtpSetupStatusTable::UpdateMakerFTPSetupStatus(const std::uint8_t (&errorFlags)[8], std::uint32_t lastErrorTime) {
    platform::MutexLock lock(mutex_);
    std::memcpy(maker_.errorFlags, errorFlags, sizeof errorFlags);
    maker_.lastErrorTime = lastErrorTime;
}

}  // namespace core
