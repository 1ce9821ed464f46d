#include "core/store/journal_reader.h"

#include <algorithm>
#include <cstring>

#include "core/store/crc32c.h"
#include "core/store/range_set.h"

namespace core {

namespace {

// Copies the record out because it may lie at an unaligned offset. The caller must have made sure
// that sizeof(T) bytes are left at `at`.
template <typename T>
T RecordAt(std::string_view bytes, std::size_t at) {
    static_assert(kIsFileRecord<T>);
    T record;
    std::memcpy(static_cast<void*>(&record), bytes.data() + at, sizeof(T));
    return record;
}

// A slash or a dot name could lead out of the data folder; ParseEntries refuses the whole group
// for it.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string TailLine(std::size_t from, std::size_t length, const char* what, int groups) {
    return std::string(kJournalFileName) + ": " + std::to_string(length) + " bytes from byte " + std::to_string(from) +
           " are " + what + "; they are ignored and the " + std::to_string(groups) + " whole groups before them count";
}

// Scan recognizes this case by comparing the pointer, not the text, so each cut-short exit must
// use this constant.
constexpr const char* kCutShort = "a group cut short";

}  // namespace

// The view points into `header`, which must outlive it. A name without a zero in its 24 bytes
// comes back empty, which IsPlainName then refuses.
std::string_view JournalEntryFileName(const JournalEntryHeader& header) {
    const std::size_t n = ::strnlen(header.file, kJournalFileNameSize);
    if (n == kJournalFileNameSize) return {};
    return std::string_view(header.file, n);
}

bool JournalContent::ParseEntries(std::string_view bytes, std::size_t payloadAt, std::size_t payloadSize,
                                  std::uint32_t entryCount, std::uint32_t version, std::vector<Entry>& found) {
    const std::size_t end = payloadAt + payloadSize;
    std::size_t at = payloadAt;
    for (std::uint32_t e = 0; e < entryCount; ++e) {
        if (end - at < sizeof(JournalEntryHeader)) return false;
        Entry entry;
        entry.header = RecordAt<JournalEntryHeader>(bytes, at);
        entry.at = at;
        std::size_t next = at + sizeof(JournalEntryHeader);
        const JournalEntryHeader& h = entry.header;
        if (!IsPlainName(JournalEntryFileName(h)) || h.size > kJournaledFileLargest) return false;
        if (h.type == kJournalIdentityEntry) {
            if (h.present > 1 || (h.present == 0 && h.size != 0)) return false;
        } else if (h.type == kJournalCheckpointEntry) {
            if (version < 2 || h.present != 1) return false;
        } else if (h.type == kJournalChangeEntry) {
            for (std::uint32_t r = 0; r < h.value; ++r) {
                if (end - next < sizeof(JournalRange)) return false;
                const JournalRange range = RecordAt<JournalRange>(bytes, next);
                next += sizeof(JournalRange);
                if (std::uint64_t{range.offset} + range.length > h.size || end - next < range.length) return false;
                next += range.length;
            }
        } else {
            return false;
        }
        entry.size = next - at;
        found.push_back(entry);
        at = next;
    }
    return at == end;
}

JournalContent JournalContent::Scan(std::string bytes) {
    JournalContent content;
    content.bytes_ = std::move(bytes);
    const std::string_view all = content.bytes_;
    if (all.empty()) return content;
    if (all.size() < sizeof(JournalFileHeader)) {
        content.header_ = JournalHeaderState::NotAJournal;
        return content;
    }
    const auto fileHeader = RecordAt<JournalFileHeader>(all, 0);
    if (std::memcmp(fileHeader.magic, kJournalMagic, sizeof kJournalMagic) != 0) {
        content.header_ = JournalHeaderState::NotAJournal;
        return content;
    }
    if (fileHeader.version > kJournalVersion) {
        content.header_ = JournalHeaderState::NewerVersion;
        return content;
    }
    if (fileHeader.version < kJournalOldestVersion) {
        content.header_ = JournalHeaderState::NotAJournal;
        return content;
    }
    content.header_ = JournalHeaderState::Sound;
    content.version_ = fileHeader.version;

    std::size_t at = sizeof(JournalFileHeader);
    // Behind the last byte that is not zero lies the room the file was given in advance.
    std::size_t dataEnd = all.size();
    while (dataEnd > at && all[dataEnd - 1] == '\0') --dataEnd;
    content.dataEnd_ = dataEnd;
    const char* problem = nullptr;
    // A group cut short in that room leaves its first bytes and zeros where the rest was to go.
    const auto cutInRoom = [&](std::size_t groupEnd) { return dataEnd < all.size() && dataEnd < groupEnd; };
    while (at < dataEnd) {
        const std::size_t left = all.size() - at;
        if (left < sizeof(JournalGroupHeader)) {
            problem = kCutShort;
            break;
        }
        const auto header = RecordAt<JournalGroupHeader>(all, at);
        if (header.magic != kJournalGroupMagic) {
            problem = cutInRoom(at + sizeof(JournalGroupHeader)) ? kCutShort : "not a group";
            break;
        }
        const std::size_t payloadAt = at + sizeof(JournalGroupHeader);
        if (left - sizeof(JournalGroupHeader) < std::uint64_t{header.payloadSize} + kJournalCrcSize) {
            problem = kCutShort;
            break;
        }
        const std::size_t crcAt = payloadAt + header.payloadSize;
        if (Crc32c(all.substr(at, crcAt - at)) != RecordAt<std::uint32_t>(all, crcAt)) {
            problem = cutInRoom(crcAt + kJournalCrcSize) ? kCutShort : "a damaged group (its check sum does not match)";
            break;
        }
        if (content.groups_ > 0 ? header.sequence != content.lastSequence_ + 1 : header.sequence == 0) {
            problem = "a group out of sequence";
            break;
        }
        std::vector<Entry> found;
        if (!ParseEntries(all, payloadAt, header.payloadSize, header.entryCount, fileHeader.version, found)) {
            problem = "a group whose entries do not add up";
            break;
        }
        content.entries_.insert(content.entries_.end(), found.begin(), found.end());
        content.lastSequence_ = header.sequence;
        ++content.groups_;
        at = crcAt + kJournalCrcSize;
    }
    content.goodLength_ = at;
    if (problem) {
        content.tailProblem_ = TailLine(at, all.size() - at, problem, content.groups_);
        content.tailCutShort_ = problem == kCutShort;
    }
    return content;
}

std::string_view JournalContent::FileOf(const Entry& entry) const { return JournalEntryFileName(entry.header); }

std::vector<std::string> JournalContent::MentionedFiles() const {
    std::vector<std::string> files;
    for (const Entry& entry : entries_) {
        const std::string_view name = FileOf(entry);
        if (std::find(files.begin(), files.end(), name) == files.end()) files.emplace_back(name);
    }
    return files;
}

namespace {

// What an identity entry or a checkpoint mark names.
FileIdentity IdentityIn(const JournalEntryHeader& h) { return FileIdentity{h.present == 1, h.size, h.value}; }

}  // namespace

namespace {

// Room for `size` bytes without the doubling of a string's own growth (reserve on a string that holds a
// buffer at least doubles it): a file image grown by its journal is held at its size.
void ReserveExactly(std::string& image, std::size_t size) {
    if (image.capacity() >= size) return;
    std::string room;
    room.reserve(size);  // from an empty string: exactly that much
    room.assign(image);
    image.swap(room);
}

}  // namespace

JournalReplay JournalContent::Replay(std::string_view file, std::optional<std::string_view> disk) const {
    return ReplayOver(file, disk ? std::optional<std::string>(std::string(*disk)) : std::nullopt);
}

JournalReplay JournalContent::ReplayOver(std::string_view file, std::optional<std::string> disk) const {
    JournalReplay replay;
    replay.diskSize = disk ? static_cast<std::uint32_t>(disk->size()) : 0;
    std::vector<const Entry*> mine;
    std::optional<std::size_t> lastMark;
    for (const Entry& entry : entries_) {
        if (FileOf(entry) != file) continue;
        if (entry.header.type == kJournalCheckpointEntry) lastMark = mine.size();
        mine.push_back(&entry);
    }
    if (mine.empty()) {
        replay.image = std::move(disk);
        return replay;
    }

    const FileIdentity onDisk = IdentityOf(disk ? std::optional<std::string_view>(*disk) : std::nullopt);
    std::optional<std::size_t> anchor;
    for (std::size_t k = mine.size(); k-- > 0;) {
        const JournalEntryHeader& h = mine[k]->header;
        // A mark the file matches is a checkpoint in place that wrote the file whole before the kill.
        if ((h.type == kJournalIdentityEntry || h.type == kJournalCheckpointEntry) && IdentityIn(h) == onDisk) {
            anchor = k;
            break;
        }
    }
    // No identity matches, but a checkpoint in place may have been cut short: the file is then a mix of the
    // file of the identity before the mark and the bytes its changes wrote, and those changes, applied again
    // over it, give the file the mark names.
    bool mixed = false;
    if (!anchor && lastMark && disk) {
        for (std::size_t k = *lastMark; k-- > 0;) {
            if (mine[k]->header.type == kJournalIdentityEntry) {
                anchor = k;
                mixed = true;
                break;
            }
        }
    }
    const std::string name(file);
    if (!anchor) {
        replay.image = std::move(disk);
        replay.outcome = ReplayOutcome::NotMatching;
        replay.problem = std::string(kJournalFileName) + ": " + name +
                         " is not the file its journaled changes were made to (it was replaced or removed); they "
                         "are not applied";
        return replay;
    }

    replay.outcome = ReplayOutcome::Applied;
    // Only a mixed file that turns out to lead nowhere is given back as it was: only then is a copy kept.
    std::optional<std::string> original;
    if (mixed) original = disk;
    bool present = disk.has_value();
    std::string image = disk ? std::move(*disk) : std::string();
    std::size_t largest = image.size();
    for (std::size_t k = *anchor + 1; k < mine.size(); ++k) {
        const JournalEntryHeader& h = mine[k]->header;
        if (h.type != kJournalIdentityEntry && h.type != kJournalCheckpointEntry) {
            largest = std::max<std::size_t>(largest, h.size);
        }
    }
    ReserveExactly(image, largest);
    RangeSet changed;
    for (std::size_t k = *anchor + 1; k < mine.size(); ++k) {
        const Entry& entry = *mine[k];
        const JournalEntryHeader& h = entry.header;
        if (h.type == kJournalIdentityEntry || h.type == kJournalCheckpointEntry) {
            // A later identity of the same file is where it stood when it was about to be written whole, a mark
            // where it was about to be written in place: the changes so far must have led there, or the ones
            // after it do not apply. Over a mixed file only the last mark holds (an earlier checkpoint cut
            // short may have been followed by changes that a later one wrote).
            if (mixed && h.type == kJournalCheckpointEntry && k != *lastMark) continue;
            const auto now = present ? std::optional<std::string_view>(image) : std::nullopt;
            if (!(IdentityOf(now) == IdentityIn(h))) {
                if (mixed) {
                    replay.outcome = ReplayOutcome::NotMatching;
                    replay.image = std::move(original);
                    replay.changedRanges.clear();
                    replay.changesApplied = 0;
                    replay.problem = std::string(kJournalFileName) + ": " + name +
                                     " is neither the file its journaled changes were made to nor one they were "
                                     "being written into; they are not applied";
                    return replay;
                }
                replay.problem = std::string(kJournalFileName) + ": the changes to " + name +
                                 " do not lead to the file the journal expected; the later changes are not applied";
                break;
            }
            continue;
        }
        const std::size_t before = present ? image.size() : 0;
        image.resize(h.size);
        if (h.size < before) changed.CutAt(h.size);
        if (h.size > before)
            changed.Add({static_cast<std::uint32_t>(before), static_cast<std::uint32_t>(h.size - before)});
        std::size_t at = entry.at + sizeof(JournalEntryHeader);
        for (std::uint32_t r = 0; r < h.value; ++r) {
            const JournalRange range = RecordAt<JournalRange>(bytes_, at);
            at += sizeof(JournalRange);
            std::memcpy(image.data() + range.offset, bytes_.data() + at, range.length);
            changed.Add({range.offset, range.length});
            at += range.length;
        }
        present = true;
        ++replay.changesApplied;
    }
    replay.changedRanges = changed.Ranges();
    replay.image = present ? std::optional<std::string>(std::move(image)) : std::nullopt;
    return replay;
}

std::size_t JournalContent::LargestChangedSize(std::string_view file) const {
    std::size_t largest = 0;
    for (const Entry& entry : entries_) {
        const std::uint32_t type = entry.header.type;
        if (FileOf(entry) != file || type == kJournalIdentityEntry || type == kJournalCheckpointEntry) continue;
        largest = std::max<std::size_t>(largest, entry.header.size);
    }
    return largest;
}

// Identities go along with the changes in their old order, so a replay from the new group can
// still find its anchor. The writer copies the bytes.
void JournalContent::CarryEntriesOf(std::string_view file, JournalGroupWriter& into) const {
    for (const Entry& entry : entries_) {
        if (FileOf(entry) == file) into.AddRawEntry(std::string_view(bytes_).substr(entry.at, entry.size));
    }
}

}  // namespace core
