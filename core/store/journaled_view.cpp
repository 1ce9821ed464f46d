#include "core/store/journaled_view.h"

#include <optional>
#include <utility>

namespace core {

namespace {

// The most of a journal a reader takes in.
constexpr std::size_t kJournalReadLargest = 64u * 1024u * 1024u;

}  // namespace

JournaledFolderView::JournaledFolderView(const platform::DataFolder& folder) : folder_(folder) {
    platform::FileReadResult journal = platform::ReadRegularFile(folder.PathOf(kJournalFileName), kJournalReadLargest);
    switch (journal.status) {
        case platform::FileReadStatus::Missing:
            return;
        case platform::FileReadStatus::NotRegular:
            unusable_ = true;
            problems_.push_back(journal.Problem(kJournalFileName) + "; not read");
            return;
        case platform::FileReadStatus::Unreadable:
            unusable_ = true;
            problems_.push_back("journal.ads cannot be read (" + journal.Cause() +
                                "); the device's latest changes may be in it");
            return;
        case platform::FileReadStatus::Read:
        case platform::FileReadStatus::TooLarge:
            break;
    }
    content_ = JournalContent::Scan(std::move(journal.bytes));
    switch (content_.HeaderState()) {
        case JournalHeaderState::NotAJournal:
            unusable_ = true;
            problems_.push_back("journal.ads is not a journal of this program; not read");
            break;
        case JournalHeaderState::NewerVersion:
            unusable_ = true;
            problems_.push_back("journal.ads was written by a newer version of the program; not read");
            break;
        case JournalHeaderState::NoJournal:
        case JournalHeaderState::Sound:
            break;
    }
    if (!content_.TailProblem().empty()) problems_.push_back(content_.TailProblem());
}

JournaledRead JournaledFolderView::Read(std::string_view name, std::size_t largest) const {
    JournaledRead read;
    read.file = platform::ReadRegularFile(folder_.PathOf(name), largest);
    const bool onDisk = read.file.status == platform::FileReadStatus::Read;
    // A missing file goes on to the replay, since the journal may hold the changes that create it.
    if (!onDisk && read.file.status != platform::FileReadStatus::Missing) return read;
    // nullopt tells the replay that there is no file, which an empty view could not: that stands
    // for a file of 0 bytes.
    JournalReplay replay =
        content_.Replay(name, onDisk ? std::optional<std::string_view>(read.file.bytes) : std::nullopt);
    read.changesApplied = replay.changesApplied;
    read.problem = std::move(replay.problem);
    if (replay.outcome != ReplayOutcome::Applied) return read;
    // Applied without an image means that the changes leave no file, even if the disk still has
    // one.
    if (!replay.image) {
        read.file = platform::FileReadResult{};  // Missing
        return read;
    }
    read.file.size = replay.image->size();
    read.file.status = platform::FileReadStatus::Read;
    // The size keeps the full length while the bytes are cut: with largest 100, an image of 150
    // bytes gives TooLarge, size 150 and 100 bytes.
    if (replay.image->size() > largest) {
        read.file.status = platform::FileReadStatus::TooLarge;
        replay.image->resize(largest);
    }
    read.file.bytes = std::move(*replay.image);
    return read;
}

}  // namespace core
