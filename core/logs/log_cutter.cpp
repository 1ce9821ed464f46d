#include "core/logs/log_cutter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <string_view>

namespace core {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and tells whether the close reported an error (a late write failure shows there).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Reads up to size bytes at the offset; the count read, or -1 on a read error.
ssize_t ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Where the kept part starts: just after the first "\r\n" whose "\r" lies within the search window at
// the cut point, or nothing. One byte past the window is read so that a line break split across its end
// still counts.
enum class StartSearch { Found, NotFound, ReadFailed };
StartSearch FindKeptStart(int log, std::uint64_t cutPoint, std::uint64_t size, std::uint64_t& keptStart) {
    std::array<char, kLogCutSearchBytes + 1> window{};
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(window.size(), size - cutPoint));
    const ssize_t got = ReadAt(log, window.data(), wanted, cutPoint);
    if (got < 0) return StartSearch::ReadFailed;
    const std::string_view text(window.data(), static_cast<std::size_t>(got));
    const std::size_t at = text.find("\r\n");
    if (at == std::string_view::npos || at >= kLogCutSearchBytes) return StartSearch::NotFound;
    keptStart = cutPoint + at + 2;
    return StartSearch::Found;
}

// Copies the log from the offset to its end into the temporary file and flushes it to disk. Cut when all
// went well, else which side failed.
LogCutResult CopyTail(int log, int temp, std::uint64_t from, std::uint64_t size) {
    std::array<char, 8192> block{};
    while (from < size) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - from));
        const ssize_t got = ReadAt(log, block.data(), wanted, from);
        if (got <= 0) return LogCutResult::LogUnreadable;
        if (!WriteAll(temp, block.data(), static_cast<std::size_t>(got))) return LogCutResult::TempFileFailed;
        from += static_cast<std::uint64_t>(got);
    }
    return ::fsync(temp) == 0 ? LogCutResult::Cut : LogCutResult::TempFileFailed;
}

void SyncFolderOf(const std::string& path) {
    const std::filesystem::path file(path);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

LogCutResult CutLog(const std::string& logPath, const std::string& tempPath, LogLimit limit) {
    // A log that is a link or anything but a regular file is never written, so it is not cut either.
    struct stat info {};
    if (::lstat(logPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return LogCutResult::Unchanged;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size <= limit.limit) return LogCutResult::Unchanged;

    // Delete and create anew: an older temporary file (or a link placed under its name) is never reused.
    ::unlink(tempPath.c_str());
    Descriptor temp(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!temp.Valid()) return LogCutResult::TempFileFailed;

    LogCutResult result = LogCutResult::TempFileFailed;
    {
        Descriptor log(::open(logPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!log.Valid()) {
            result = LogCutResult::LogUnreadable;
        } else {
            const std::uint64_t cutPoint = size > limit.keep ? size - limit.keep : 0;
            std::uint64_t keptStart = size;
            switch (FindKeptStart(log.Get(), cutPoint, size, keptStart)) {
                case StartSearch::ReadFailed:
                    result = LogCutResult::LogUnreadable;
                    break;
                case StartSearch::NotFound:
                    keptStart = size;  // nothing kept
                    [[fallthrough]];
                case StartSearch::Found:
                    result = CopyTail(log.Get(), temp.Get(), keptStart, size);
                    break;
            }
        }
    }
    if (!temp.Close() && result == LogCutResult::Cut) result = LogCutResult::TempFileFailed;
    if (result == LogCutResult::Cut && ::rename(tempPath.c_str(), logPath.c_str()) != 0) {
        result = LogCutResult::TempFileFailed;
    }
    if (result != LogCutResult::Cut) {
        ::unlink(tempPath.c_str());
        return result;
    }
    SyncFolderOf(logPath);
    return result;
}

}  // namespace core
