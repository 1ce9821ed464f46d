#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/journal_format.h"
#include "core/store/journal_group.h"

namespace core {

enum class JournalHeaderState {
    NoJournal,     // no bytes at all
    Sound,         // a journal of this version or an older one this program still reads
    NotAJournal,   // a header that is not the journal's (damaged, or another file)
    NewerVersion,  // a journal of a newer program
};

enum class ReplayOutcome {
    NotInJournal,  // the journal holds nothing for the file: it stands as it is
    Applied,       // the file is the one the journal's changes were made to; they are applied (maybe none)
    NotMatching,   // the file is not the one the changes were made to (replaced or removed while the program
                   // was stopped): it stands as it is and the changes are not applied
};

// A data file as the journal leaves it.
struct JournalReplay {
    ReplayOutcome outcome = ReplayOutcome::NotInJournal;
    std::optional<std::string> image;  // the file's bytes; nothing: no file
    int changesApplied = 0;
    // Where the image may differ from the data file (every byte the applied changes wrote, and every byte
    // they added), ascending: what writing the file in place must write, besides cutting or extending it to
    // the image's size. diskSize: the data file's size.
    std::vector<ByteRange> changedRanges;
    std::uint32_t diskSize = 0;
    // A line for the maintenance log when the changes were not (all) applied; empty otherwise.
    std::string problem;
};

// The sound part of a journal file: every whole commit group from the start up to the first group that is
// cut short or damaged (a bad CRC, a sequence number out of turn, an entry that does not add up). Nothing
// behind that group counts, since a group may only be applied once every group before it has been.
//
// Trusts nothing in the bytes: sizes and counts are checked against the bytes there are before anything is
// used, and no entry can make a file larger than kJournaledFileLargest. Pure; any thread once built.
class JournalContent {
  public:
    JournalContent() = default;  // no journal
    static JournalContent Scan(std::string bytes);

    JournalHeaderState HeaderState() const { return header_; }
    // The version in the header of a sound journal (0 otherwise).
    std::uint32_t Version() const { return version_; }
    // The header and the whole sound groups: where the next group goes.
    std::uint64_t GoodLength() const { return goodLength_; }
    std::uint64_t FileLength() const { return bytes_.size(); }
    // The end of the bytes that are not zero (at least GoodLength): behind it, only the journal's room in
    // advance.
    std::uint64_t DataEnd() const { return std::max<std::uint64_t>(dataEnd_, goodLength_); }
    // The sequence number of the last sound group, 0 when there is none.
    std::uint64_t LastSequence() const { return lastSequence_; }
    int GroupCount() const { return groups_; }
    // One line for the maintenance log about the bytes behind the sound groups; empty when there are none.
    const std::string& TailProblem() const { return tailProblem_; }
    // The bytes behind the sound groups are the beginning of one group that was being written (what a reset
    // during an append leaves), rather than damage.
    bool TailIsCutShort() const { return tailCutShort_; }

    bool HasEntries() const { return !entries_.empty(); }
    // The data files the sound groups name, in the order they are first named.
    std::vector<std::string> MentionedFiles() const;

    // The file after the journal's changes, given the data file as it is (nothing: missing). The changes of
    // a file apply after its last identity entry that matches the data file; none matching: NotMatching.
    JournalReplay Replay(std::string_view file, std::optional<std::string_view> disk) const;
    // The same over the data file's bytes taken over: the changes are applied in that buffer (grown once to
    // the largest size they give), so that a load holds no second copy of the file.
    JournalReplay ReplayOver(std::string_view file, std::optional<std::string> disk) const;
    // The largest size the file's changes give it (0 when the journal holds none): the room to read it into.
    std::size_t LargestChangedSize(std::string_view file) const;

    // Adds every entry of the file, in order, to a group (to carry a file's changes into a fresh journal
    // unchanged, while the file itself cannot be read).
    void CarryEntriesOf(std::string_view file, JournalGroupWriter& into) const;

  private:
    struct Entry {
        JournalEntryHeader header;
        std::size_t at = 0;    // offset of the entry in bytes_
        std::size_t size = 0;  // bytes of the entry, ranges included
    };

    // Appends the entries of the payload to `found`; false when one does not add up.
    static bool ParseEntries(std::string_view bytes, std::size_t payloadAt, std::size_t payloadSize,
                             std::uint32_t entryCount, std::uint32_t version, std::vector<Entry>& found);
    std::string_view FileOf(const Entry& entry) const;

    std::string bytes_;
    JournalHeaderState header_ = JournalHeaderState::NoJournal;
    std::uint32_t version_ = 0;
    std::uint64_t goodLength_ = 0;
    std::uint64_t dataEnd_ = 0;
    std::uint64_t lastSequence_ = 0;
    int groups_ = 0;
    std::string tailProblem_;
    bool tailCutShort_ = false;
    std::vector<Entry> entries_;
};

// The name an entry carries, up to its zero; empty when the field is not zero-terminated.
std::string_view JournalEntryFileName(const JournalEntryHeader& header);

}  // namespace core
