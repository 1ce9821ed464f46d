#include "core/store/journal_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/store/journal_format.h"
#include "platform/files.h"

namespace core {

namespace {

constexpr mode_t kJournalMode = 0600;  // it holds pieces of the settings, passwords included

// A flush counts once the disk has it: only a sync that returned 0.
bool SyncData(int fd, DataFolderWrites& writes) {
    if (::fdatasync(fd) != 0) return false;
    ++writes.flushes;
    return true;
}

}  // namespace

JournalWriter::~JournalWriter() { Close(); }

void JournalWriter::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool JournalWriter::OpenForAppend() {
    Close();
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = errno != 0 ? errno : EINVAL;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    fileLength_ = size_;
    return true;
}

void JournalWriter::Preallocate() {
    if (fd_ < 0 || fileLength_ >= preallocate_) return;
    // Where the file system cannot, the appends grow the file as they go.
    if (::fallocate(fd_, 0, 0, static_cast<off_t>(preallocate_)) == 0) fileLength_ = preallocate_;
}

bool JournalWriter::Resume(std::uint64_t goodLength, std::uint64_t dataEnd, std::uint64_t lastSequence) {
    if (!OpenForAppend()) return false;
    if (size_ < goodLength || size_ < dataEnd) {
        // Not the file that was read: someone else wrote it meanwhile.
        error_ = ESTALE;
        Close();
        return false;
    }
    if (dataEnd > goodLength) {
        // Cut, then given its room again: a reset in between leaves the sound groups and nothing behind them.
        if (::ftruncate(fd_, static_cast<off_t>(goodLength)) != 0 || !SyncData(fd_, writes_)) {
            error_ = errno;
            Close();
            return false;
        }
        fileLength_ = goodLength;
    }
    size_ = goodLength;
    lastSequence_ = lastSequence;
    Preallocate();
    return true;
}

bool JournalWriter::StartFresh(const JournalGroupWriter* first, std::uint64_t lastSequence) {
    Close();
    std::string bytes = JournalFileHeaderBytes();
    std::uint64_t sequence = lastSequence;
    if (first && !first->Empty()) bytes += first->Finish(++sequence);
    writes_.bytes += bytes.size();
    if (!platform::WriteFileAtomically(path_, bytes, kJournalMode)) {
        error_ = errno;
        return false;
    }
    writes_.flushes += 2;  // the file and its folder
    ++writes_.wholeFiles;
    if (!OpenForAppend()) return false;
    if (size_ != bytes.size()) {
        error_ = ESTALE;
        Close();
        return false;
    }
    lastSequence_ = sequence;
    Preallocate();
    return true;
}

bool JournalWriter::Append(const JournalGroupWriter& group) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    const std::string bytes = group.Finish(lastSequence_ + 1);
    writes_.bytes += bytes.size();
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok && !SyncData(fd_, writes_)) ok = false;
    if (!ok) {
        error_ = errno;
        // Cut back to the groups before it (and so without its room in advance, until the next new journal).
        if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
            Close();
        } else {
            fileLength_ = size_;
        }
        return false;
    }
    size_ += bytes.size();
    fileLength_ = std::max(fileLength_, size_);
    ++lastSequence_;
    return true;
}

}  // namespace core
