#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/records/record_layout.h"

// The layout of the data folder's write-ahead journal, "journal.ads". The data files keep their own formats;
// the journal holds the changes made to them since they were last written whole.
//
// The file is a JournalFileHeader followed by commit groups. A group is a JournalGroupHeader, `payloadSize`
// bytes of entries, and the CRC-32C of the header and the entries. Groups carry consecutive sequence numbers.
// An entry is a JournalEntryHeader that names a data file and is either
//   - an identity: "the changes to this file that follow apply to the file that has this size and CRC-32C (or
//     to no file at all)", written before a file's first change in a journal and before the file is written
//     whole, or
//   - a change: the file's new size, then `rangeCount` times a JournalRange followed by its bytes, or
//   - a checkpoint mark (from version 2 on): "the file is about to be written in place, along the ranges of
//     its changes since its last identity, into the file that has this size and CRC-32C". A checkpoint cut
//     short leaves the data file a mix of the old bytes and the new ones, which matches no identity; every
//     byte it wrote lies in a range of those changes, so applying them again over the mix gives that file.
// A group is applied whole or not at all: the changes of one timer tick form one group, so a load never sees
// half a tick. All integers are little-endian.
namespace core {

inline constexpr std::string_view kJournalFileName = "journal.ads";
// Where a journal that cannot be taken over (a damaged header, a newer version) is moved, kept for a person.
inline constexpr std::string_view kSetAsideJournalFileName = "journal-set-aside.ads";

inline constexpr char kJournalMagic[8] = {'A', 'E', 'I', 'J', 'R', 'N', 'L', '\0'};
inline constexpr std::uint32_t kJournalVersion = 2;
// Journals of version 1 (which have no checkpoint marks) are still read.
inline constexpr std::uint32_t kJournalOldestVersion = 1;
inline constexpr std::uint32_t kJournalGroupMagic = 0x50524747u;  // "GGRP" in the file

// The data file names an entry may carry (up to 23 characters and a zero).
inline constexpr std::size_t kJournalFileNameSize = 24;

// No data file of the store comes near this; a size beyond it marks a damaged entry.
inline constexpr std::uint32_t kJournaledFileLargest = 8u * 1024u * 1024u;

struct JournalFileHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t reserved;
};

struct JournalGroupHeader {
    std::uint32_t magic;  // kJournalGroupMagic
    std::uint32_t entryCount;
    std::uint64_t sequence;
    std::uint32_t payloadSize;  // the bytes of the entries behind this header
    std::uint32_t reserved;
};

inline constexpr std::uint8_t kJournalIdentityEntry = 1;
inline constexpr std::uint8_t kJournalChangeEntry = 2;
inline constexpr std::uint8_t kJournalCheckpointEntry = 3;

struct JournalEntryHeader {
    std::uint8_t type;     // kJournalIdentityEntry, kJournalChangeEntry or kJournalCheckpointEntry
    std::uint8_t present;  // identity: 1 when the file exists; checkpoint mark: 1
    std::uint8_t reserved[2];
    char file[kJournalFileNameSize];
    std::uint32_t size;   // identity, checkpoint mark: the file's size; change: the file's size after the change
    std::uint32_t value;  // identity, checkpoint mark: the CRC-32C of the file; change: the number of ranges
    std::uint32_t reserved2;
};

struct JournalRange {
    std::uint32_t offset;
    std::uint32_t length;  // the bytes that follow
};

inline constexpr std::size_t kJournalCrcSize = sizeof(std::uint32_t);

static_assert(kIsFileRecord<JournalFileHeader>);
static_assert(sizeof(JournalFileHeader) == 16);
static_assert(offsetof(JournalFileHeader, version) == 8);
static_assert(kIsFileRecord<JournalGroupHeader>);
static_assert(sizeof(JournalGroupHeader) == 24);
static_assert(offsetof(JournalGroupHeader, entryCount) == 4);
static_assert(offsetof(JournalGroupHeader, sequence) == 8);
static_assert(offsetof(JournalGroupHeader, payloadSize) == 16);
static_assert(kIsFileRecord<JournalEntryHeader>);
static_assert(sizeof(JournalEntryHeader) == 40);
static_assert(offsetof(JournalEntryHeader, present) == 1);
static_assert(offsetof(JournalEntryHeader, file) == 4);
static_assert(offsetof(JournalEntryHeader, size) == 28);
static_assert(offsetof(JournalEntryHeader, value) == 32);
static_assert(kIsFileRecord<JournalRange>);
static_assert(sizeof(JournalRange) == 8);
static_assert(offsetof(JournalRange, length) == 4);

// What a data file is: whether it exists, its size and its CRC-32C.
struct FileIdentity {
    bool present = false;
    std::uint32_t size = 0;
    std::uint32_t crc = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of a file's bytes; nothing (a missing file) gives the identity of no file.
FileIdentity IdentityOf(std::optional<std::string_view> bytes);

// One changed byte range of a file image.
struct ByteRange {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

}  // namespace core
