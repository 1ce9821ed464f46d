#pragma once

#include <signal.h>
#include <sys/resource.h>

// While it is set, a file the process writes may grow only to the given size: a write beyond it fails with
// EFBIG ("File too large"), as a full card refuses it, instead of raising SIGXFSZ. Lift() ends it early; the
// destructor ends it at the latest.
namespace testsupport {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &before_) != 0) return;
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit was set.
    bool IsSet() const { return set_; }
    // Gives the process its former limit back; false when that fails.
    bool Lift() {
        if (!set_) return true;
        set_ = false;
        return ::setrlimit(RLIMIT_FSIZE, &before_) == 0;
    }

  private:
    rlimit before_{};
    bool set_ = false;
};

}  // namespace testsupport
