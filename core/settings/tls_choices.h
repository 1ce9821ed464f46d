#pragma once

#include <array>
#include <cstddef>

#include "core/settings/maker_accounts.h"
#include "platform/mutex.h"

namespace core {

// The TLS choice of the mail server and of FTP setups 1 to 4 (slots 0-3; the maker's FTP server: slot 4), as
// the setups last set them (at start the accounts file's). Not saved here: the accounts file holds them. Any
// thread.
class TlsChoices {
  public:
    explicit TlsChoices(const MakerAccounts& accounts)
        : smtp_(accounts.smtpTls),
          ftp_{accounts.ftpTls[0], accounts.ftpTls[1], accounts.ftpTls[2], accounts.ftpTls[3], accounts.makerFtpTls} {}
    TlsChoices(const TlsChoices&) = delete;
    TlsChoices& operator=(const TlsChoices&) = delete;

    TlsChoice Smtp() const {
        platform::MutexLock lock(mutex_);
        return smtp_;
    }
    void UpdateSmtp(TlsChoice choice) {
        platform::MutexLock lock(mutex_);
        smtp_ = choice;
    }
    // A slot outside 0-4 (a server an OEM transmit file names) is "when offered".
    TlsChoice Ftp(int slot) const {
        platform::MutexLock lock(mutex_);
        return IsSlot(slot) ? ftp_[static_cast<std::size_t>(slot)] : TlsChoice::kWhenOffered;
    }
    void UpdateFtp(int slot, TlsChoice choice) {
        platform::MutexLock lock(mutex_);
        if (IsSlot(slot)) ftp_[static_cast<std::size_t>(slot)] = choice;
    }

  private:
    static constexpr int kSlots = 5;
    static bool IsSlot(int slot) { return slot >= 0 && slot < kSlots; }

    mutable platform::Mutex mutex_;
    TlsChoice smtp_ GUARDED_BY(mutex_);
    std::array<TlsChoice, kSlots> ftp_ GUARDED_BY(mutex_);
};

}  // namespace core
