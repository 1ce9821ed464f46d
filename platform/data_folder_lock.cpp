#include "platform/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Result DataFolderLock::Take(const std::filesystem::path& dataDir, std::string& error) {
    if (fd_ >= 0) return Result::Taken;
    const std::string lockPath = (dataDir / kFileName).string();
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A folder or lock file the program may not write is still locked through the file as it is, so that the
    // program starts and can tell the clerk nothing can be saved.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "cannot open \"" + lockPath + "\": " + std::strerror(errno);
        return Result::Failed;
    }
    // The lock belongs to this open file: another open of the same file, in this process or another, is
    // refused while it is held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK) return Result::InUse;
        error = "cannot lock \"" + lockPath + "\": " + std::strerror(cause);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Taken;
}

}  // namespace platform
