#include "core/store/journal_group.h"

#include <cstring>

#include "core/store/crc32c.h"

namespace core {

namespace {

template <typename T>
void AppendRecord(std::string& out, const T& record) {
    static_assert(kIsFileRecord<T>);
    out.append(reinterpret_cast<const char*>(&record), sizeof(T));
}

// The header starts zeroed and at most 23 characters of the name are copied, so the last byte
// stays zero. JournalEntryFileName needs that zero: without it the name reads as empty and the
// whole group is refused.
JournalEntryHeader EntryHeader(std::uint8_t type, std::string_view file) {
    JournalEntryHeader header{};
    header.type = type;
    std::memcpy(header.file, file.data(), std::min(file.size(), kJournalFileNameSize - 1));
    return header;
}

}  // namespace

FileIdentity IdentityOf(std::optional<std::string_view> bytes) {
    // An empty file gives present = true with size 0, so it does not compare equal to a missing
    // one.
    if (!bytes) return FileIdentity{};
    return FileIdentity{true, static_cast<std::uint32_t>(bytes->size()), Crc32c(*bytes)};
}

void JournalGroupWriter::AddHeader(const JournalEntryHeader& header) {
    AppendRecord(payload_, header);
    ++entryCount_;
}

void JournalGroupWriter::AddIdentity(std::string_view file, const FileIdentity& identity) {
    JournalEntryHeader header = EntryHeader(kJournalIdentityEntry, file);
    header.present = identity.present ? 1 : 0;
    header.size = identity.size;
    header.value = identity.crc;
    AddHeader(header);
}

void JournalGroupWriter::AddCheckpointMark(std::string_view file, const FileIdentity& target) {
    JournalEntryHeader header = EntryHeader(kJournalCheckpointEntry, file);
    header.present = 1;
    header.size = target.size;
    header.value = target.crc;
    AddHeader(header);
}

void JournalGroupWriter::AddChange(std::string_view file, std::string_view image, std::span<const ByteRange> ranges) {
    AddChangeEntry(file, static_cast<std::uint32_t>(image.size()), ranges,
                   [image](const ByteRange& range, std::size_t) { return image.substr(range.offset, range.length); });
}

// With ranges {10, 4} and {50, 2}, the first four of `bytes` belong at offset 10 and the next two
// at 50. It must hold all six, as substr returns fewer without an error.
void JournalGroupWriter::AddChange(std::string_view file, std::uint32_t size, std::span<const ByteRange> ranges,
                                   std::string_view bytes) {
    AddChangeEntry(file, size, ranges,
                   [bytes](const ByteRange& range, std::size_t at) { return bytes.substr(at, range.length); });
}

template <typename BytesOfRange>
void JournalGroupWriter::AddChangeEntry(std::string_view file, std::uint32_t size, std::span<const ByteRange> ranges,
                                        BytesOfRange&& bytesOf) {
    JournalEntryHeader header = EntryHeader(kJournalChangeEntry, file);
    header.size = size;
    header.value = static_cast<std::uint32_t>(ranges.size());
    std::size_t bytes = 0;
    for (const ByteRange& range : ranges) bytes += sizeof(JournalRange) + range.length;
    payload_.reserve(payload_.size() + sizeof header + bytes);
    AddHeader(header);
    std::size_t at = 0;  // the ranges' bytes so far
    for (const ByteRange& range : ranges) {
        AppendRecord(payload_, JournalRange{range.offset, range.length});
        payload_.append(bytesOf(range, at));
        at += range.length;
    }
}

// Takes exactly one whole entry, header included, since the count rises by one.
void JournalGroupWriter::AddRawEntry(std::string_view entry) {
    payload_.append(entry);
    ++entryCount_;
}

std::string JournalGroupWriter::Finish(std::uint64_t sequence) const {
    JournalGroupHeader header{};
    header.magic = kJournalGroupMagic;
    header.entryCount = entryCount_;
    header.sequence = sequence;
    header.payloadSize = static_cast<std::uint32_t>(payload_.size());
    std::string group;
    group.reserve(sizeof header + payload_.size() + kJournalCrcSize);
    AppendRecord(group, header);
    group.append(payload_);
    // Taken before the CRC itself is appended, so it covers the header and the payload, the same
    // span that Scan checks.
    const std::uint32_t crc = Crc32c(group);
    AppendRecord(group, crc);
    return group;
}

std::string JournalFileHeaderBytes() {
    JournalFileHeader header{};
    std::memcpy(header.magic, kJournalMagic, sizeof header.magic);
    header.version = kJournalVersion;
    std::string bytes;
    AppendRecord(bytes, header);
    return bytes;
}

}  // namespace core
