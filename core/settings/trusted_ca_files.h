#pragma once

#include <string>
#include <utility>

#include "platform/mutex.h"

namespace core {

// The PEM files trusted beside the system's store for the certificates of the mail server and of the FTP
// servers, as the e-mail and FTP setups last set them (at start the accounts file's). Not saved here: the
// accounts file holds them. Any thread.
class TrustedCaFiles {
  public:
    TrustedCaFiles(std::string smtpCaFile, std::string ftpCaFile)
        : smtpCaFile_(std::move(smtpCaFile)), ftpCaFile_(std::move(ftpCaFile)) {}
    TrustedCaFiles(const TrustedCaFiles&) = delete;
    TrustedCaFiles& operator=(const TrustedCaFiles&) = delete;

    std::string SmtpCaFile() const {
        platform::MutexLock lock(mutex_);
        return smtpCaFile_;
    }
    void UpdateSmtpCaFile(std::string path) {
        platform::MutexLock lock(mutex_);
        smtpCaFile_ = std::move(path);
    }
    std::string FtpCaFile() const {
        platform::MutexLock lock(mutex_);
        return ftpCaFile_;
    }
    void UpdateFtpCaFile(std::string path) {
        platform::MutexLock lock(mutex_);
        ftpCaFile_ = std::move(path);
    }

  private:
    mutable platform::Mutex mutex_;
    std::string smtpCaFile_ GUARDED_BY(mutex_);
    std::string ftpCaFile_ GUARDED_BY(mutex_);
};

}  // namespace core
