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
// One thread (the user-interface thread).
class JournalWriter {
  public:
    explicit JournalWriter(std::string path) : path_(std::move(path)) {}
    ~JournalWriter();

    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Takes over the journal found at start: keeps its first goodLength bytes, cuts what lies behind them (a
    // group cut short or damaged, which would hide every group appended after it) and appends from there,
    // with sequence numbers after lastSequence. False when the file cannot be opened for writing as a
    // regular file of its own or cut; the journal is then left as it is.
    [[nodiscard]] bool Resume(std::uint64_t goodLength, std::uint64_t lastSequence);

    // Replaces the journal with a new one that holds the header and, when given and not empty, `first` as
    // its first group; the sequence numbers go on. False when it could not be written; the old journal (if
    // any) then stays as it was, and the writer is closed.
    [[nodiscard]] bool StartFresh(const JournalGroupWriter* first, std::uint64_t lastSequence);

    // Appends the group and makes it durable with one fdatasync. On a failure the journal is cut back to its
    // size before the call, so that no part of the group stays to hide a later one; when even the cut fails
    // the writer closes, and only StartFresh opens it again.
    [[nodiscard]] bool Append(const JournalGroupWriter& group);

    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    std::uint64_t LastSequence() const { return lastSequence_; }
    // The errno of the last failure.
    int LastError() const { return error_; }
    const DataFolderWrites& Writes() const { return writes_; }

  private:
    bool OpenForAppend();
    void Close();

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t lastSequence_ = 0;
    int error_ = 0;
    DataFolderWrites writes_;
};

}  // namespace core
