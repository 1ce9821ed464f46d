#include "core/store/journaled_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/store/image_diff.h"

namespace core {

namespace {

// The data files hold the setup passwords and the FTP and e-mail accounts: only their owner may read them.
constexpr mode_t kFileMode = 0600;
// A checkpoint that failed is tried again after this long, not at every tick.
constexpr std::uint64_t kCheckpointRetryMs = 60000;

std::string Cause(int error) { return std::error_code(error, std::generic_category()).message(); }

std::optional<std::string_view> CommittedBytesOf(bool present, const std::string& image) {
    return present ? std::optional<std::string_view>(image) : std::nullopt;
}

// Gives the buffer's memory back: an image that is no longer wanted is not kept beside the committed one.
void ReleaseImage(std::string& image) { std::string().swap(image); }

// Bytes that came from the disk without becoming an image.
JournaledFiles::FileView DiskView(platform::FileReadResult disk) {
    JournaledFiles::FileView view;
    view.result = std::move(disk);
    return view;
}

}  // namespace

JournaledFiles::JournaledFiles(Diagnostics& diagnostics, const platform::DataFolder& folder,
                               const platform::Clock& clock, JournalPolicy policy)
    : diagnostics_(diagnostics),
      folder_(folder),
      clock_(clock),
      policy_(policy),
      method_(policy.method),
      writer_(folder.PathOf(kJournalFileName), policy.method == SaveMethod::Journal ? policy.journalRoom : 0) {}

std::string JournaledFiles::JournalPath() const { return folder_.PathOf(kJournalFileName); }

JournaledFiles::FileState* JournaledFiles::FindState(std::string_view name) {
    for (FileState& file : files_) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

void JournaledFiles::ApplyPatches(const FileState& file, std::string& image) {
    if (!file.patched) return;
    image.resize(file.patchSize);
    std::size_t at = 0;
    for (const ByteRange& range : file.patchRanges) {
        image.replace(range.offset, range.length, file.patchBytes, at, range.length);
        at += range.length;
    }
}

const JournaledFiles::FileState* JournaledFiles::FindState(std::string_view name) const {
    for (const FileState& file : files_) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

// Gives the image the next commit would save. While `patched` is set, stagedImage is not filled
// in, so the result is built from the committed image and the patches. An unknown name gives an
// empty string.
std::string JournaledFiles::PendingImage(std::string_view name) const {
    const FileState* file = FindState(name);
    if (file == nullptr) return {};
    if (file->staged && !file->patched) return file->stagedImage;
    std::string image = file->committed;
    ApplyPatches(*file, image);
    return image;
}

// Creates the record on first use. stagedOrder_ refers to files by their index in files_, so
// records must not be removed or reordered.
JournaledFiles::FileState& JournaledFiles::StateOf(std::string_view name) {
    if (FileState* file = FindState(name)) return *file;
    files_.emplace_back();
    files_.back().name = std::string(name);
    files_.back().index = files_.size() - 1;
    return files_.back();
}

// ---- the journal found at start ----

void JournaledFiles::Open() {
    if (state_ != JournalState::NotOpened) return;
    platform::FileReadResult file = platform::ReadRegularFile(JournalPath(), policy_.journalLargest);
    switch (file.status) {
        case platform::FileReadStatus::Missing:
            state_ = JournalState::Absent;
            return;
        case platform::FileReadStatus::NotRegular:
            diagnostics_.WriteMaintLog(file.Problem(kJournalFileName) +
                                       "; it is left alone and the data files are written whole");
            state_ = JournalState::LeftAlone;
            method_ = SaveMethod::WholeFile;
            return;
        case platform::FileReadStatus::Unreadable:
            diagnostics_.WriteMaintLog(file.Problem(kJournalFileName) +
                                       "; it is not loaded and not saved over, and no data file is saved meanwhile");
            loadProblems_.push_back(
                "The data file journal.ads cannot be read (" + file.Cause() +
                "). It may hold the latest changes to the inventory, the settings and the message queue: they are not "
                "loaded, and nothing is saved until the program is started with it readable, so that nothing in it "
                "is lost.");
            state_ = JournalState::Unreadable;
            return;
        case platform::FileReadStatus::Read:
        case platform::FileReadStatus::TooLarge:
            break;
    }
    const bool tooLarge = file.status == platform::FileReadStatus::TooLarge;
    const std::uint64_t size = file.size;
    found_ = JournalContent::Scan(std::move(file.bytes));
    switch (found_.HeaderState()) {
        case JournalHeaderState::NoJournal:
            state_ = JournalState::Absent;  // an empty file: replaced by the first new journal
            return;
        case JournalHeaderState::NotAJournal:
            SetAside("is not a journal of this program (its header is damaged, or it is another file)");
            return;
        case JournalHeaderState::NewerVersion:
            SetAside("was written by a newer version of the program");
            return;
        case JournalHeaderState::Sound:
            break;
    }
    if (!found_.TailProblem().empty()) diagnostics_.WriteMaintLog(found_.TailProblem());
    if (tooLarge) {
        // Cutting it back to its sound groups would lose what was not read.
        SetAside("is larger than any journal (" + std::to_string(size) + " bytes); only its first " +
                 std::to_string(policy_.journalLargest) + " bytes are read");
    } else if (!found_.TailProblem().empty() && !found_.TailIsCutShort()) {
        // Damage rather than a reset during an append: the bytes are kept for a person to look at.
        SetAside("holds a damaged group");
    } else if (found_.Version() < kJournalVersion) {
        // A journal of an older program is read but never appended to: its reader would take a checkpoint's
        // marks for damage. The files it changed are written whole before a new journal begins.
        state_ = found_.HasEntries() ? JournalState::NeedsFresh : JournalState::Absent;
    } else {
        state_ = JournalState::Found;
        foundInPlace_ = found_.HasEntries();
    }
}

void JournaledFiles::SetAside(std::string_view why) {
    std::string name(kSetAsideJournalFileName);
    // The plain name is tried first, then -2, -3 and so on. lstat makes a dangling symbolic link
    // count as taken, and only ENOENT counts as free; after another error the next number is
    // tried.
    for (int n = 2; n < 100; ++n) {
        struct stat info {};
        if (::lstat(folder_.PathOf(name).c_str(), &info) != 0 && errno == ENOENT) break;
        char numbered[64];
        std::snprintf(numbered, sizeof numbered, "journal-set-aside-%d.ads", n);
        name = numbered;
    }
    // When the rename fails, the groups already scanned stay in found_, so Read still replays them
    // and CommitWhole writes the files they changed.
    if (std::rename(JournalPath().c_str(), folder_.PathOf(name).c_str()) != 0) {
        diagnostics_.WriteMaintLog("journal.ads " + std::string(why) + "; it could not be set aside (" + Cause(errno) +
                                   "), so it is left alone and the data files are written whole");
        state_ = JournalState::LeftAlone;
        method_ = SaveMethod::WholeFile;
        return;
    }
    diagnostics_.WriteMaintLog("journal.ads " + std::string(why) + "; it is kept as " + name +
                               " and a new journal is started");
    // The changes read from it stand; the files they changed are written whole before the new journal begins.
    state_ = found_.HasEntries() ? JournalState::NeedsFresh : JournalState::Absent;
}

// ---- reads ----

JournaledFiles::FileView JournaledFiles::ImageOf(const FileState& file, std::size_t largest) const {
    FileView view;
    if (!file.present) return view;  // Missing
    const std::string& image = file.staged ? file.stagedImage : file.committed;
    view.result.size = image.size();
    view.result.status = image.size() > largest ? platform::FileReadStatus::TooLarge : platform::FileReadStatus::Read;
    view.image = std::string_view(image).substr(0, largest);
    view.inMemory = true;
    return view;
}

platform::FileReadResult JournaledFiles::Read(std::string_view name, std::size_t largest) {
    FileView view = View(name, largest);
    if (view.inMemory) view.result.bytes = std::string(view.image);
    return std::move(view.result);
}

JournaledFiles::FileView JournaledFiles::View(std::string_view name, std::size_t largest) {
    FileState& file = StateOf(name);
    if (file.patched) Materialize(file);
    if (file.resolved) return ImageOf(file, largest);
    Open();
    platform::FileReadResult disk =
        platform::ReadRegularFile(folder_.PathOf(name), largest, std::min(largest, found_.LargestChangedSize(name)));
    switch (disk.status) {
        case platform::FileReadStatus::Unreadable:
            file.refused = true;
            return DiskView(std::move(disk));
        case platform::FileReadStatus::NotRegular:
        case platform::FileReadStatus::TooLarge:
            // Only a whole regular file can be the one the journal's changes were made to.
            file.wholeNext = true;
            return DiskView(std::move(disk));
        case platform::FileReadStatus::Read:
        case platform::FileReadStatus::Missing:
            break;
    }
    const bool onDisk = disk.status == platform::FileReadStatus::Read;
    const std::size_t diskSize = disk.bytes.size();
    // The bytes read become the image: the load holds one copy of the file.
    JournalReplay replay =
        found_.ReplayOver(name, onDisk ? std::optional<std::string>(std::move(disk.bytes)) : std::nullopt);
    if (!replay.problem.empty()) diagnostics_.WriteMaintLog(replay.problem);
    file.resolved = true;
    file.refused = false;
    file.wholeNext = false;
    file.present = replay.image.has_value();
    file.committed = file.present ? std::move(*replay.image) : std::string();
    file.dirty = replay.changesApplied > 0;
    file.anchored = replay.outcome == ReplayOutcome::Applied;
    file.diskPresent = onDisk;
    file.diskSize = onDisk ? static_cast<std::uint32_t>(diskSize) : 0;
    file.diskChanges.Clear();
    if (file.dirty) {
        for (const ByteRange& range : replay.changedRanges) file.diskChanges.Add(range);
    }
    if (file.anchored && !replay.problem.empty()) {
        // The journal's changes broke off before their end: the ones appended after them would never apply.
        // The file is written whole by its next save (or the next checkpoint) and its changes start afresh.
        file.anchored = false;
        file.wholeNext = true;
    }
    return ImageOf(file, largest);
}

// ---- saves ----

bool JournaledFiles::Write(std::string_view name, std::string image, std::string_view failureLine) {
    FileState& file = StateOf(name);
    file.failureLine = std::string(failureLine);
    Open();
    if (!file.resolved && !file.wholeNext && !file.refused && state_ != JournalState::Unreadable) {
        (void)Read(name, kJournaledFileLargest);  // only to learn the file's state; a refusal is handled below
    }
    if (state_ == JournalState::Unreadable || file.refused) {
        if (!file.refusalLogged) {
            file.refusalLogged = true;
            diagnostics_.WriteMaintLog(file.name + " not saved: it is kept as it is while " +
                                       (file.refused ? file.name : std::string(kJournalFileName)) + " cannot be read");
        }
        return false;
    }
    ClearPatches(file);
    file.stagedImage.swap(image);  // the image it replaces, if any, goes with `image`
    if (!file.staged) {
        file.staged = true;
        stagedOrder_.push_back(file.index);
    }
    return true;
}

bool JournaledFiles::WritePatches(std::string_view name, std::size_t size, std::span<const ImagePatch> patches,
                                  std::string_view failureLine) {
    return WritePatches(name, size, size, patches, failureLine);
}

bool JournaledFiles::WritePatches(std::string_view name, std::size_t size, std::size_t newSize,
                                  std::span<const ImagePatch> patches, std::string_view failureLine) {
    Open();
    if (method_ != SaveMethod::Journal ||
        (state_ != JournalState::Absent && state_ != JournalState::Found && state_ != JournalState::Open)) {
        return false;
    }
    FileState* found = FindState(name);
    if (found == nullptr) return false;
    FileState& file = *found;
    if (!file.resolved || !file.present || file.refused || file.wholeNext) return false;
    const bool whole = file.staged && !file.patched;
    const std::size_t current =
        whole ? file.stagedImage.size() : (file.patched ? file.patchSize : file.committed.size());
    if (current != size || newSize > kJournaledFileLargest) return false;
    bool ordered = true;
    std::size_t end = 0;
    for (const ImagePatch& patch : patches) {
        if (patch.offset > newSize || patch.bytes.size() > newSize - patch.offset) return false;
        ordered = ordered && patch.offset >= end;
        end = patch.offset + patch.bytes.size();
    }
    file.failureLine = std::string(failureLine);
    ++patchedImages_;
    // A second save before the commit (or patches out of order) is written over a whole image.
    if (file.patched && (!ordered || !patches.empty() || newSize != size)) Materialize(file);
    if (!file.staged && !ordered) {
        file.stagedImage.assign(file.committed);
        file.staged = true;
        stagedOrder_.push_back(file.index);
    }
    if (file.staged && !file.patched) {
        file.stagedImage.resize(newSize);
        for (const ImagePatch& patch : patches) {
            std::copy(patch.bytes.begin(), patch.bytes.end(), file.stagedImage.begin() + patch.offset);
        }
        return true;
    }
    if (file.patched) return true;  // no patches on top of the pending ones
    file.patched = true;
    file.patchSize = static_cast<std::uint32_t>(newSize);
    file.staged = true;
    stagedOrder_.push_back(file.index);
    for (const ImagePatch& patch : patches) {
        if (patch.bytes.empty()) continue;
        file.patchRanges.push_back({patch.offset, static_cast<std::uint32_t>(patch.bytes.size())});
        file.patchBytes.append(patch.bytes);
    }
    return true;
}

void JournaledFiles::Materialize(FileState& file) {
    if (!file.patched) return;
    file.stagedImage.assign(file.committed);
    ApplyPatches(file, file.stagedImage);
    ClearPatches(file);
}

void JournaledFiles::CommittedWhole(FileState& file) {
    file.committed.swap(file.stagedImage);
    ReleaseImage(file.stagedImage);
    file.staged = false;
    file.present = true;
    file.resolved = true;
    file.wholeNext = false;
    file.dirty = false;
    file.anchored = false;
}

void JournaledFiles::ClearPatches(FileState& file) {
    file.patched = false;
    file.patchRanges.clear();
    file.patchBytes.clear();
}

// NeedsFresh goes the whole-file way even when the method is Journal, because the changes held in
// memory must be in their files before a new journal replaces the old one.
bool JournaledFiles::Commit() {
    Open();
    bool done = true;
    if (state_ == JournalState::Unreadable) {
        done = stagedOrder_.empty();
    } else if (method_ == SaveMethod::WholeFile || state_ == JournalState::NeedsFresh ||
               state_ == JournalState::LeftAlone) {
        done = CommitWhole();
    } else {
        done = CommitToJournal();
    }
    // Reached with nothing staged as well, so an idle checkpoint can come due. Its failure does
    // not alter the result.
    CheckpointWhenDue();
    return done;
}

bool JournaledFiles::CommitToJournal() {
    if (stagedOrder_.empty()) return true;
    if (state_ == JournalState::Found &&
        !writer_.Resume(found_.GoodLength(), found_.DataEnd(), found_.LastSequence())) {
        diagnostics_.WriteMaintLog("journal.ads cannot be appended to (" + Cause(writer_.LastError()) +
                                   "); the data files are written whole and a new journal is started");
        state_ = JournalState::NeedsFresh;
        return CommitWhole();
    }
    if (state_ == JournalState::Found) state_ = JournalState::Open;
    if (state_ == JournalState::Absent && !StartFreshJournal()) return false;

    JournalGroupWriter group;
    std::vector<std::size_t> changed;
    std::vector<std::vector<ByteRange>> changedRanges;  // of each file in `changed`
    std::vector<std::size_t> rewritten;
    bool done = true;
    for (const std::size_t index : stagedOrder_) {
        FileState& file = files_[index];
        if (file.wholeNext) Materialize(file);
        if (file.patched) {
            // Only the patched stretches can differ from the committed image (and, behind its old end, the
            // zeros of a grown image, which the change's new size brings).
            std::vector<ByteRange> ranges;
            std::string bytes;
            std::size_t at = 0;
            const std::string_view old = file.committed;
            for (const ByteRange& patch : file.patchRanges) {
                const std::size_t inOld =
                    patch.offset < old.size() ? std::min<std::size_t>(patch.length, old.size() - patch.offset) : 0;
                const std::string_view before = old.substr(std::min<std::size_t>(patch.offset, old.size()), inOld);
                const std::string_view after = std::string_view(file.patchBytes).substr(at, patch.length);
                for (const ByteRange& range : ChangedRanges(before, after)) {
                    ranges.push_back({patch.offset + range.offset, range.length});
                    bytes.append(after.substr(range.offset, range.length));
                }
                at += patch.length;
            }
            if (ranges.empty() && file.patchSize == old.size()) {
                ClearPatches(file);
                file.staged = false;
                continue;
            }
            if (!file.anchored) group.AddIdentity(file.name, IdentityOf(file.committed));
            group.AddChange(file.name, file.patchSize, ranges, bytes);
            changed.push_back(index);
            changedRanges.push_back(std::move(ranges));
            continue;
        }
        if (file.wholeNext) {
            // A file that was not a regular one (or longer than any) cannot be changed in place: it is written
            // whole, and the journal learns which file its earlier changes no longer apply to.
            if (!WriteWhole(file, file.stagedImage)) {
                done = false;
                continue;
            }
            CommittedWhole(file);
            group.AddIdentity(file.name, IdentityOf(file.committed));
            rewritten.push_back(index);
            continue;
        }
        const std::string_view before = file.present ? std::string_view(file.committed) : std::string_view();
        std::vector<ByteRange> ranges = ChangedRanges(before, file.stagedImage);
        if (file.present && ranges.empty() && file.committed.size() == file.stagedImage.size()) {
            file.staged = false;
            ReleaseImage(file.stagedImage);
            continue;
        }
        if (!file.anchored) group.AddIdentity(file.name, IdentityOf(CommittedBytesOf(file.present, file.committed)));
        group.AddChange(file.name, file.stagedImage, ranges);
        changed.push_back(index);
        changedRanges.push_back(std::move(ranges));
    }

    if (!group.Empty()) {
        if (writer_.Append(group)) {
            for (std::size_t c = 0; c < changed.size(); ++c) {
                FileState& file = files_[changed[c]];
                for (const ByteRange& range : changedRanges[c]) file.diskChanges.Add(range);
                const auto before = static_cast<std::uint32_t>(file.committed.size());
                const auto after = static_cast<std::uint32_t>(file.patched ? file.patchSize : file.stagedImage.size());
                if (after < before) file.diskChanges.CutAt(after);
                if (after > before) file.diskChanges.Add({before, after - before});
                if (file.patched) {
                    ApplyPatches(file, file.committed);
                    ClearPatches(file);
                } else {
                    file.committed.swap(file.stagedImage);
                    ReleaseImage(file.stagedImage);
                }
                file.staged = false;
                file.present = true;
                file.anchored = true;
                file.dirty = true;
            }
            for (const std::size_t index : rewritten) files_[index].anchored = true;
            lastChangeMs_ = clock_.TickCountMs();
            failureLogged_ = false;
        } else {
            LogJournalFailure("Could not write journal.ads (" + Cause(writer_.LastError()) +
                              "); the changes are kept and written with the next save");
            // Cut back or not, a journal that could not take the group is replaced by the next commit.
            if (!writer_.IsOpen()) state_ = JournalState::NeedsFresh;
            done = false;
        }
    }
    std::erase_if(stagedOrder_, [this](std::size_t index) { return !files_[index].staged; });
    return done;
}

bool JournaledFiles::WriteWhole(FileState& file, const std::string& image) {
    wholeWrites_.bytes += image.size();
    wholeWrites_.flushes += 2;  // the file and the folder
    ++wholeWrites_.wholeFiles;
    if (platform::WriteFileAtomically(folder_.PathOf(file.name), image, kFileMode)) {
        file.diskPresent = true;
        file.diskSize = static_cast<std::uint32_t>(image.size());
        file.diskChanges.Clear();
        return true;
    }
    diagnostics_.WriteMaintLog(file.failureLine.empty() ? "Could not write " + file.name : file.failureLine);
    return false;
}

// Goes past the journal and the staged images: a file held in files_ keeps its old image in
// memory. A failure is only returned, not logged.
bool JournaledFiles::WriteWholeNow(std::string_view name, std::string_view bytes) {
    wholeWrites_.bytes += bytes.size();
    wholeWrites_.flushes += 2;
    ++wholeWrites_.wholeFiles;
    return platform::WriteFileAtomically(folder_.PathOf(name), bytes, kFileMode);
}

bool JournaledFiles::CommitWhole() {
    bool done = true;
    for (const std::size_t index : stagedOrder_) {
        FileState& file = files_[index];
        Materialize(file);
        if (!WriteWhole(file, file.stagedImage)) {
            done = false;
            continue;
        }
        CommittedWhole(file);
    }
    std::erase_if(stagedOrder_, [this](std::size_t index) { return !files_[index].staged; });
    // What the journal found at start changed and no save has written since.
    for (FileState& file : files_) {
        if (!file.dirty) continue;
        if (WriteWhole(file, file.committed)) {
            file.dirty = false;
            file.wholeNext = false;
        } else {
            done = false;
        }
    }
    if (!done || state_ == JournalState::LeftAlone) return done;
    if (method_ == SaveMethod::Journal) return state_ == JournalState::NeedsFresh ? StartFreshJournal() : true;

    // Whole-file saves: the journal found at start is done with once its changes are in the files, except for
    // the changes of files that could not be read, which it keeps.
    if (state_ == JournalState::Found || state_ == JournalState::NeedsFresh) {
        bool carried = false;
        for (const std::string& name : found_.MentionedFiles()) {
            const FileState* file = FindState(name);
            carried = carried || file == nullptr || !file->resolved;
        }
        if (carried) return StartFreshJournal();
        if (std::remove(JournalPath().c_str()) != 0 && errno != ENOENT) {
            LogJournalFailure("Could not remove journal.ads (" + Cause(errno) + ")");
            return false;
        }
        state_ = JournalState::Absent;
    }
    return true;
}

// Only entries of unresolved files are carried over, so the changes of resolved files must already
// be in their data files when this is called.
bool JournaledFiles::StartFreshJournal() {
    // Changes to files this run has not taken over (unreadable, or not used by this edition) go on to the new
    // journal as they are.
    JournalGroupWriter carried;
    for (const std::string& name : found_.MentionedFiles()) {
        const FileState* file = FindState(name);
        if (file == nullptr || !file->resolved) found_.CarryEntriesOf(name, carried);
    }
    // The writer's number is 0 until it first opens a journal, and found_ stays at the number read
    // at start. With 0 and 12 the numbers go on after 12; with 30 and 12, after 30.
    const std::uint64_t sequence = std::max(writer_.LastSequence(), found_.LastSequence());
    if (!writer_.StartFresh(&carried, sequence)) {
        LogJournalFailure("Could not write journal.ads (" + Cause(writer_.LastError()) +
                          "); the changes are kept and written with the next save");
        return false;
    }
    // The new journal holds no identity for the resolved files, so each one's next change has to
    // bring its own.
    for (FileState& file : files_) file.anchored = false;
    state_ = JournalState::Open;
    foundInPlace_ = false;
    // Lets CheckpointNow see whether anything was appended since.
    freshSize_ = writer_.Size();
    failureLogged_ = false;
    return true;
}

// ---- checkpoints ----

bool JournaledFiles::AnyDirty() const {
    return std::any_of(files_.begin(), files_.end(), [](const FileState& file) { return file.dirty; });
}

// Commit comes first because CheckpointNow writes only committed images; anything still staged
// would be left out.
bool JournaledFiles::Checkpoint() {
    if (!Commit()) return false;
    return CheckpointNow();
}

// Checks presence, type and size, not content. A 2048-byte image whose file is now 1000 bytes long
// becomes dirty and is written again. Files already dirty are passed over, since they will be
// written anyway and may rightly differ in size.
void JournaledFiles::MarkMissingFilesDirty() {
    for (FileState& file : files_) {
        if (!file.resolved || !file.present || file.dirty) continue;
        struct stat info {};
        const bool inPlace = ::stat(folder_.PathOf(file.name).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                             static_cast<std::uint64_t>(info.st_size) == file.committed.size();
        if (!inPlace) file.dirty = true;
    }
}

bool JournaledFiles::CheckpointNow() {
    if (method_ != SaveMethod::Journal) return true;
    // A data file removed or cut while the program ran comes back whole.
    MarkMissingFilesDirty();
    if (state_ == JournalState::Found) {
        // The journal found at start, never appended to: its changes are in memory and go to the files now.
        if (!AnyDirty() && !foundInPlace_) return true;
        if (writer_.Resume(found_.GoodLength(), found_.DataEnd(), found_.LastSequence())) {
            state_ = JournalState::Open;
        } else {
            state_ = JournalState::NeedsFresh;
            return CommitWhole();
        }
    }
    if (state_ != JournalState::Open) return true;
    if (!AnyDirty() && writer_.Size() <= freshSize_ && !foundInPlace_) return true;

    // Where each file will stand, so that a load after a reset among the writes below knows a file already
    // written from one still waiting for the changes before it, and one cut short in the middle of its writes
    // can be brought to its end. Without that mark nothing may be written in place.
    JournalGroupWriter intent;
    for (const FileState& file : files_) {
        if (!file.dirty) continue;
        const FileIdentity target = IdentityOf(CommittedBytesOf(file.present, file.committed));
        if (file.present && file.diskPresent) {
            intent.AddCheckpointMark(file.name, target);
        } else {
            intent.AddIdentity(file.name, target);
        }
    }
    if (!intent.Empty() && !writer_.Append(intent)) {
        LogJournalFailure("Could not write journal.ads (" + Cause(writer_.LastError()) +
                          "); the data files are written at a later checkpoint");
        if (!writer_.IsOpen()) state_ = JournalState::NeedsFresh;
        return false;
    }
    Probe(CheckpointStep::Marked);
    for (FileState& file : files_) {
        if (!file.dirty) continue;
        bool gone = !(file.present && file.diskPresent);
        if (!gone && !WriteInPlace(file, gone) && !gone) {
            diagnostics_.WriteMaintLog(file.failureLine.empty() ? "Could not write " + file.name : file.failureLine);
            return false;
        }
        // Written whole, the file matches the mark (or the identity) that was appended for it.
        if (gone && !WriteWhole(file, file.committed)) return false;
        file.dirty = false;
        file.wholeNext = false;
        Probe(CheckpointStep::FileWritten);
    }
    Probe(CheckpointStep::BeforeReset);
    return StartFreshJournal();
}

void JournaledFiles::Probe(CheckpointStep step) const {
    if (policy_.checkpointProbe) policy_.checkpointProbe(step);
}

bool JournaledFiles::WriteInPlace(FileState& file, bool& gone) {
    gone = false;
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
    } data{::open(folder_.PathOf(file.name).c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
    struct stat info {};
    if (data.fd < 0 || ::fstat(data.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != file.diskSize) {
        gone = true;
        return false;
    }
    // A file left by an older program may be open to others: it holds the passwords.
    bool ok = (info.st_mode & 0777) == kFileMode || ::fchmod(data.fd, kFileMode) == 0;
    const std::vector<ByteRange>& ranges = file.diskChanges.Ranges();
    const auto size = static_cast<std::uint32_t>(file.committed.size());
    for (std::size_t r = 0; ok && r < ranges.size(); ++r) {
        if (ranges[r].offset >= size) continue;
        const std::size_t length = std::min<std::size_t>(ranges[r].length, size - ranges[r].offset);
        const char* bytes = file.committed.data() + ranges[r].offset;
        std::size_t done = 0;
        while (ok && done < length) {
            const ssize_t n =
                ::pwrite(data.fd, bytes + done, length - done, static_cast<off_t>(ranges[r].offset + done));
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
        wholeWrites_.bytes += done;
        if (r + 1 == (ranges.size() + 1) / 2) Probe(CheckpointStep::WritingFile);
    }
    if (ok && size != file.diskSize) ok = ::ftruncate(data.fd, static_cast<off_t>(size)) == 0;
    if (ok) ok = ::fdatasync(data.fd) == 0;
    if (!ok) return false;
    ++wholeWrites_.flushes;  // counted once the disk has it
    ++wholeWrites_.inPlaceFiles;
    file.diskSize = size;
    file.diskChanges.Clear();
    return true;
}

// Two conditions start a checkpoint: the journal's size alone, or a smaller size together with a
// quiet spell and dirty files. A journal found at start counts only once it has been opened for
// appending.
void JournaledFiles::CheckpointWhenDue() {
    if (method_ != SaveMethod::Journal || state_ != JournalState::Open) return;
    const std::uint64_t now = clock_.TickCountMs();
    if (now < checkpointRetryMs_) return;
    const std::uint64_t size = writer_.Size();
    const bool full = size >= policy_.checkpointSize;
    const bool quiet =
        now - lastChangeMs_ >= policy_.idleCheckpointMs && size >= policy_.idleCheckpointSize && AnyDirty();
    // After a failure at 500000 ms the next attempt comes at 560000 ms at the earliest.
    if ((full || quiet) && !CheckpointNow()) checkpointRetryMs_ = now + kCheckpointRetryMs;
}

// Logs the first failure of a run of them, so repeated saves do not fill the log. A successful
// append or a fresh journal makes the next failure count as new.
void JournaledFiles::LogJournalFailure(const std::string& what) {
    if (failureLogged_) return;
    failureLogged_ = true;
    diagnostics_.WriteMaintLog(what);
}

DataFolderWrites JournaledFiles::Writes() const {
    DataFolderWrites writes = wholeWrites_;
    writes += writer_.Writes();
    return writes;
}

std::uint64_t JournaledFiles::HeldImageBytes() const {
    std::uint64_t held = 0;
    for (const FileState& file : files_) {
        held += file.committed.capacity() + file.stagedImage.capacity() + file.patchBytes.capacity();
    }
    return held;
}

std::uint64_t JournaledFiles::JournalSize() const {
    if (writer_.IsOpen()) return writer_.Size();
    return state_ == JournalState::Found ? found_.GoodLength() : 0;
}

}  // namespace core
