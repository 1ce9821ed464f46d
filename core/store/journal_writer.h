#pragma once

#include <cstdint>
#include <string>

#include "core/store/journal_group.h"

namespace core {

// What the program has written to the data folder's files (the logs aside), for the benchmark's figures.
struct DataFolderWrites {
    std::uint64_t bytes = 0;    // bytes handed to write()
    std::uint64_t flushes = 0;  // fsync and fdatasync calls, the folder's included
    std::uint64_t wholeFiles = 0;
    std::uint64_t inPlaceFiles = 0;  // data files written in place by a checkpoint

    DataFolderWrites& operator+=(const DataFolderWrites& other) {
        bytes += other.bytes;
        flushes += other.flushes;
        wholeFiles += other.wholeFiles;
        inPlaceFiles += other.inPlaceFiles;
        return *this;
    }
};

// Appends commit groups to the journal file. The journal file is only ever opened as a regular file of its
// own (never through a symbolic link, never a FIFO or a device), created owner-only, and replaced whole only
// atomically (a temporary file renamed over it), so a reset at any moment leaves the old journal or the new
// one, and at worst one group cut short at its end, which the reader ignores.
//
// The file is given its room in advance (zeros behind the groups, up to `preallocate` bytes, without writing
// them): an append within that room leaves the file's size as it is, so its fdatasync flushes the group's
// bytes alone and not the file's size too.
//
// One thread (the user-interface thread).
class JournalWriter {
  public:
    explicit JournalWriter(std::string path, std::uint64_t preallocate = 0)
        : path_(std::move(path)), preallocate_(preallocate) {}
    ~JournalWriter();

    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Takes over the journal found at start: keeps its first goodLength bytes, cuts what lies behind them up
    // to dataEnd (a group cut short or damaged, which would hide every group appended after it; beyond
    // dataEnd there are only zeros) and appends from there, with sequence numbers after lastSequence. False
    // when the file cannot be opened for writing as a regular file of its own or cut; the journal is then
    // left as it is.
    [[nodiscard]] bool Resume(std::uint64_t goodLength, std::uint64_t dataEnd, std::uint64_t lastSequence);

    // Replaces the journal with a new one that holds the header and, when given and not empty, `first` as
    // its first group; the sequence numbers go on. False when it could not be written; the old journal (if
    // any) then stays as it was, and the writer is closed.
    [[nodiscard]] bool StartFresh(const JournalGroupWriter* first, std::uint64_t lastSequence);

    // Appends the group and makes it durable with one fdatasync. On a failure the journal is cut back to its
    // size before the call, so that no part of the group stays to hide a later one; when even the cut fails
    // the writer closes, and only StartFresh opens it again.
    [[nodiscard]] bool Append(const JournalGroupWriter& group);

    bool IsOpen() const { return fd_ >= 0; }
    // The bytes in use: where the next group goes.
    std::uint64_t Size() const { return size_; }
    // The file's length, its room in advance included.
    std::uint64_t FileLength() const { return fileLength_; }
    std::uint64_t LastSequence() const { return lastSequence_; }
    // The errno of the last failure.
    int LastError() const { return error_; }
    const DataFolderWrites& Writes() const { return writes_; }

  private:
    bool OpenForAppend();
    // Gives the file its room in advance, as far as the file system allows (nothing written either way).
    void Preallocate();
    void Close();

    std::string path_;
    std::uint64_t preallocate_ = 0;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t fileLength_ = 0;
    std::uint64_t lastSequence_ = 0;
    int error_ = 0;
    DataFolderWrites writes_;
};

}  // namespace core
