#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/store/journal_reader.h"
#include "core/store/journal_writer.h"
#include "core/store/range_set.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/files.h"

namespace core {

// How the data files are written.
enum class SaveMethod {
    Journal,    // the changed byte ranges go to the journal, and into the files in place at checkpoints
    WholeFile,  // every save writes its file whole (the way the device wrote before the journal, kept to
                // compare the two)
};

// The moments of a checkpoint, for the tests that cut one short.
enum class CheckpointStep {
    Marked,       // the journal says where each file will stand; no data file written yet
    WritingFile,  // a data file written in place up to half of its ranges, not yet flushed
    FileWritten,  // a data file written and flushed (once for each file)
    BeforeReset,  // every data file written; the journal not yet reset
};

struct JournalPolicy {
    SaveMethod method = SaveMethod::Journal;
    // A commit that leaves the journal at least this long is followed by a checkpoint.
    std::uint64_t checkpointSize = 256 * 1024;
    // A commit that finds no change for this long checkpoints a journal of at least idleCheckpointSize bytes.
    // Smaller journals wait for the size above or the quit: writing the settings file whole (150 KB) for the
    // clean-up's time stamp every five minutes is the very flash wear the journal is there to save.
    std::uint64_t idleCheckpointMs = 10000;
    std::uint64_t idleCheckpointSize = 32 * 1024;
    // The room a new journal is given in advance (a little more than checkpointSize), so that its commits do
    // not grow the file.
    std::uint64_t journalRoom = 320 * 1024;
    // The most of a journal a start reads.
    std::size_t journalLargest = 64u * 1024u * 1024u;
    // Called at each step of a checkpoint (tests only; empty in the program).
    std::function<void(CheckpointStep)> checkpointProbe;
};

// The data files as the store's loads and saves see them, with the write-ahead journal "journal.ads"
// beneath.
//
// A save hands over the file's whole new image (Write); nothing reaches the disk until Commit, which writes
// the byte ranges that changed since the last commit of every file written meanwhile as one commit group of
// the journal and makes it durable with one fdatasync (nothing at all when nothing changed). A checkpoint
// first appends a mark for each file the journal holds changes for, then writes into each file, in place, the
// byte ranges its changes touched (extending or cutting it to its new size) with one fdatasync per file, and
// then starts a new, empty journal: when the journal passes JournalPolicy::checkpointSize, at Checkpoint (the
// quit), and after a quiet spell. A file that is not there to be written in place (the journal created it, it
// was removed or changed its size meanwhile, it was no regular file) is written whole instead (a temporary
// file, flushed, renamed over the file, the folder flushed). A reset at any moment therefore leaves the files
// and the journal of some commit, whole: never half a commit, never one older than the last commit that
// returned; a file a checkpoint was writing when it was cut short is brought to its new state by the mark.
//
// A read gives the data file with the journal's changes applied: the sound groups in order, up to a group cut
// short or damaged, which is ignored with one maintenance log line (and cut away, or set aside with what
// follows it, before anything is appended). Changes apply only to the very file they were made to (size and
// CRC-32C, recorded in the journal): a file replaced or removed while the program was stopped is taken as it
// is, with one log line.
//
// The journal is only ever used as a regular file of its own: one that cannot be read is never replaced and
// nothing is saved while it is there (it may hold the newest changes of every file; told as a load problem);
// a folder, FIFO or device in its place is left alone and the files are written whole instead. A data file
// that cannot be read is never written (its journaled changes are carried into every new journal until a
// start can read it).
//
// User-interface thread only. The referenced objects must outlive this one.
class JournaledFiles {
  public:
    JournaledFiles(Diagnostics& diagnostics, const platform::DataFolder& folder, const platform::Clock& clock,
                   JournalPolicy policy = {});

    JournaledFiles(const JournaledFiles&) = delete;
    JournaledFiles& operator=(const JournaledFiles&) = delete;

    // The data file as the journal leaves it, at most `largest` bytes. The status is that of the data file
    // itself as platform::ReadRegularFile gives it, except that a file the journal creates reads as Read.
    // Once a file has been read whole or written, its image in memory is what later reads give.
    platform::FileReadResult Read(std::string_view name, std::size_t largest);

    // What Read gives, without copying an image that is held in memory.
    struct FileView {
        platform::FileReadResult result;  // status, size and cause; its bytes only for a file that has no image
        std::string_view image;           // the image in memory (inMemory)
        bool inMemory = false;
        // Valid until the file's next Write, WritePatches, Read or View.
        std::string_view Bytes() const { return inMemory ? image : std::string_view(result.bytes); }
    };
    // Read, the bytes viewed where the image lies: for a load, which only copies them into its tables.
    FileView View(std::string_view name, std::size_t largest);

    // The file's new image, written by the next Commit. failureLine is the maintenance log line should the
    // file itself fail to be written. False when the file's saves are refused (it, or the journal, cannot be
    // read); the refusal is logged once per file.
    bool Write(std::string_view name, std::string image, std::string_view failureLine);

    // One stretch of a file's next image: `bytes` at `offset`.
    struct ImagePatch {
        std::uint32_t offset = 0;
        std::string_view bytes;
    };

    // The file's next image: the last one written (or, before any, the file as read) with the patches
    // written over it, the size unchanged. For a save that knows which of its records changed: only those
    // bytes are compared and copied, not the whole image. False, with nothing taken, when there is no image
    // of that size to patch (none yet, another size, a file to be written whole, refused saves, the
    // whole-file method, a patch beyond the size); the caller then hands over the whole image (Write).
    bool WritePatches(std::string_view name, std::size_t size, std::span<const ImagePatch> patches,
                      std::string_view failureLine);
    // The same for a save that changes the file's size (a table that grows or shrinks): the image of `size`
    // bytes is cut or extended with zeros to `newSize`, then the patches (within newSize) are written over
    // it. The caller patches every byte whose value changes, the moved ones and the new ones included.
    bool WritePatches(std::string_view name, std::size_t size, std::size_t newSize, std::span<const ImagePatch> patches,
                      std::string_view failureLine);

    // The newest image of the file (written or committed, patches applied), without any change of state;
    // empty when there is none. For checks.
    std::string PendingImage(std::string_view name) const;

    // Makes everything written since the last commit durable as one unit (see above), then checkpoints when
    // that is due. True when nothing written is left waiting: a failure keeps the images for the next
    // commit, which writes them with whatever came after.
    bool Commit();

    // Writes a file that lies outside the journal (the setup export the PC collects) whole, at once and the
    // atomic way; counted in Writes(). False when it could not be written.
    bool WriteWholeNow(std::string_view name, std::string_view bytes);

    // Commit, then the checkpoint: every file the journal holds changes for written whole and the journal
    // emptied. For the quit. True when it was done.
    bool Checkpoint();

    SaveMethod Method() const { return method_; }
    // True while saves are held back on purpose because the journal cannot be read (the user is told at
    // start): a commit that leaves them waiting has not failed to write.
    bool SavesHeldBack() const { return state_ == JournalState::Unreadable; }
    // What the user must be told about the journal (one text each), oldest first.
    const std::vector<std::string>& LoadProblems() const { return loadProblems_; }
    // Everything written to the data folder so far, the journal included.
    DataFolderWrites Writes() const;
    // What of that went to the data files themselves (the journal left out).
    const DataFolderWrites& DataFileWrites() const { return wholeWrites_; }
    // The images handed over as patches (WritePatches) so far.
    std::uint64_t PatchedImages() const { return patchedImages_; }
    // The journal's length in use (its room in advance left out), 0 while there is none.
    std::uint64_t JournalSize() const;
    // The memory the files' images take (the capacity of every image and patch buffer): between saves one
    // copy of each file.
    std::uint64_t HeldImageBytes() const;

  private:
    struct FileState {
        std::string name;
        std::size_t index = 0;  // in files_
        // `committed` is the file as the data file and the journal hold it; it is the one copy of the file kept
        // between saves (stagedImage holds a whole new image only until its commit).
        bool resolved = false;
        bool present = false;
        std::string committed;
        bool staged = false;
        std::string stagedImage;  // the newest image, not yet committed
        // While `patched`, the newest image is not in stagedImage but is `committed` cut or extended to
        // patchSize with the ranges of patchBytes (one after the other) written over it: ascending, not
        // overlapping.
        bool patched = false;
        std::uint32_t patchSize = 0;
        std::vector<ByteRange> patchRanges;
        std::string patchBytes;
        std::string failureLine;
        // The journal in use has an identity entry in force for the file: its changes may follow.
        bool anchored = false;
        // The journal holds changes that the data file lacks.
        bool dirty = false;
        // The data file could not be read: it is never written.
        bool refused = false;
        bool refusalLogged = false;
        // Not a regular file, or longer than any valid file: its next save writes it whole.
        bool wholeNext = false;
        // The data file as it lies in the folder: whether it is there, its size, and where `committed` may
        // differ from it (what a checkpoint in place writes).
        bool diskPresent = false;
        std::uint32_t diskSize = 0;
        RangeSet diskChanges;
    };
    enum class JournalState {
        NotOpened,
        Absent,      // no journal: a new one is started when the first change comes
        Found,       // a sound journal, appended to after its sound groups
        NeedsFresh,  // the journal in place cannot be appended to: the next commit checkpoints
        Open,        // appending
        LeftAlone,   // not a regular file: never touched; the files are written whole
        Unreadable,  // never touched; nothing is saved
    };

    void Open();
    void SetAside(std::string_view why);
    FileState& StateOf(std::string_view name);
    // Turns a patched image into a whole one in stagedImage.
    void Materialize(FileState& file);
    static void ClearPatches(FileState& file);
    // The staged image has been written whole to the data file: it is the committed one, and the journal's
    // earlier changes no longer apply to the file.
    static void CommittedWhole(FileState& file);
    // Writes the file's pending patches over the image (its committed one, or a copy).
    static void ApplyPatches(const FileState& file, std::string& image);
    FileState* FindState(std::string_view name);
    const FileState* FindState(std::string_view name) const;
    FileView ImageOf(const FileState& file, std::size_t largest) const;
    bool CommitToJournal();
    // Writes every file waiting (and every one the journal holds changes for) whole; with a journal in use,
    // then starts a new one. False when a file could not be written.
    bool CommitWhole();
    bool WriteWhole(FileState& file, const std::string& image);
    // Writes the committed image into the data file in place: its changed ranges, its size, one fdatasync.
    // False, with the file perhaps written in part, when it could not; `gone` then tells that the data file
    // is not the one expected (missing, not regular, another size), to be written whole instead.
    bool WriteInPlace(FileState& file, bool& gone);
    void Probe(CheckpointStep step) const;
    bool StartFreshJournal();
    bool CheckpointNow();
    void MarkMissingFilesDirty();
    void CheckpointWhenDue();
    bool AnyDirty() const;
    void LogJournalFailure(const std::string& what);
    std::string JournalPath() const;

    Diagnostics& diagnostics_;
    const platform::DataFolder& folder_;
    const platform::Clock& clock_;
    const JournalPolicy policy_;
    SaveMethod method_;
    JournalState state_ = JournalState::NotOpened;
    JournalContent found_;
    JournalWriter writer_;
    std::deque<FileState> files_;  // references stay valid as files are added
    std::vector<std::size_t> stagedOrder_;
    std::vector<std::string> loadProblems_;
    DataFolderWrites wholeWrites_;
    // The journal file still holds the groups found at start as they were found.
    bool foundInPlace_ = false;
    // The journal's length when it was last started afresh: what lies beyond are this run's groups.
    std::uint64_t freshSize_ = 0;
    std::uint64_t lastChangeMs_ = 0;
    std::uint64_t checkpointRetryMs_ = 0;
    bool failureLogged_ = false;
    std::uint64_t patchedImages_ = 0;
};

}  // namespace core
