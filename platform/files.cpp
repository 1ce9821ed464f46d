#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// write may take fewer bytes than asked: if it takes 4 of 10, p moves on by 4 and the loop offers
// the other 6. Empty input succeeds without a call. On failure errno is still that of write, and
// earlier bytes may already be in the file.
bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

AppendResult AppendToRegularFile(const std::string& path, std::string_view bytes, mode_t mode) {
    // A device is never opened at all (opening one can have effects of its own); the open below refuses a
    // link itself and, without O_NONBLOCK, would wait for a FIFO's reader.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return AppendResult::NotRegular;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        // Something took the file's place since the lstat: a link (ELOOP), a FIFO (ENXIO), a folder.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR) return AppendResult::NotRegular;
        return AppendResult::OpenFailed;
    }
    AppendResult result = AppendResult::Written;
    // The name may change its meaning at any time, but the descriptor stays with what was opened,
    // so this check decides whether bytes go out.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = AppendResult::NotRegular;
    } else if (!WriteAll(fd, bytes)) {
        result = AppendResult::WriteFailed;
    }
    ::close(fd);
    return result;
}

bool AppendToFile(const std::string& path, std::string_view bytes, mode_t mode) {
    return AppendToRegularFile(path, bytes, mode) == AppendResult::Written;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // For "logs/day.txt" the template is "logs/.day.txt.XXXXXX". It has to be in the target's
    // folder, since rename cannot move a file to another file system.
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += ".XXXXXX";
    std::string temp = (folder / tempName).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file for its owner only, hence the fchmod. The fsync comes before the
    // rename, so the new name never points to content that is not yet on disk.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // The close stands first in the expression so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened or synced does not
    // turn the result into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool WriteThrough(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    // Only a regular file has a length to cut; ftruncate would fail on a FIFO or a terminal.
    if (ok && S_ISREG(info.st_mode)) ok = ::ftruncate(fd, 0) == 0;
    ok = ok && WriteAll(fd, bytes);
    // Keeps the errno of the failed step, which the close could overwrite.
    const int error = errno;
    if (::close(fd) != 0 && ok) return false;  // a late write failure shows at the close
    errno = error;
    return ok;
}

std::string FileReadResult::Cause() const {
    if (status != FileReadStatus::Unreadable) return {};
    return std::error_code(error, std::generic_category()).message();
}

std::string FileReadResult::Problem(std::string_view name) const {
    switch (status) {
        case FileReadStatus::NotRegular:
            return std::string(name) + ": not a regular file (a folder, a FIFO or a device)";
        case FileReadStatus::Unreadable:
            return "Could not read " + std::string(name) + " (" + Cause() + ")";
        case FileReadStatus::Read:
        case FileReadStatus::Missing:
        case FileReadStatus::TooLarge:
            break;
    }
    return {};
}

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::size_t room) {
    FileReadResult result;
    const auto unreadable = [&result](int error) {
        result.status = FileReadStatus::Unreadable;
        result.error = error;
        result.bytes.clear();
        return result;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return result;
        return unreadable(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = FileReadStatus::NotRegular;
        return result;
    }
    // O_NONBLOCK: should a FIFO take the file's place after the stat, the open does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return result;
        return unreadable(errno);
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (S_ISREG(info.st_mode)) return unreadable(error);
        result.status = FileReadStatus::NotRegular;
        return result;
    }
    result.size = static_cast<std::uint64_t>(info.st_size);
    result.bytes.reserve(std::max(room, static_cast<std::size_t>(std::min<std::uint64_t>(result.size, maxBytes))));
    char buffer[65536];
    // One byte more than the limit tells a file that is too long from one that is exactly that long.
    while (result.bytes.size() <= maxBytes) {
        const std::size_t wanted = std::min(sizeof buffer, maxBytes + 1 - result.bytes.size());
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return unreadable(error);
        }
        if (n == 0) break;
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (result.bytes.size() > maxBytes) {
        result.bytes.resize(maxBytes);
        result.status = FileReadStatus::TooLarge;
    } else {
        result.status = FileReadStatus::Read;
    }
    return result;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // One less than the largest string, so that maxBytes + 1 in the reader still fits.
    FileReadResult result = ReadRegularFile(path, std::string().max_size() - 1);
    if (result.status != FileReadStatus::Read) return std::nullopt;
    return std::move(result.bytes);
}

}  // namespace platform
