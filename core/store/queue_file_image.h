#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/queues/output_queue.h"
#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "core/store/data_file_images.h"

// "outqueue.ads": the output queue and the message status table, so that what waits to be sent survives a
// restart. Written through the journal like every data file, so the layout keeps the parts that change
// together small and in place:
//
// | Offset | Size  | Content                                                                  |
// |--------|-------|--------------------------------------------------------------------------|
// | 0      | 32    | QueueFileHeader                                                          |
// | 32     | 72000 | 200 x QueueFileEntry: the queue entries, each with its ticket            |
// | 72032  | 60000 | 200 x MessageStatusRecord as a ring: the record added as the k-th (from  |
// |        |       | 0, since the table was last emptied) at place k % 200                    |
//
// so that queuing a message changes one entry, one status record and the header, not the whole history.
namespace core {

inline constexpr std::string_view kQueueFileName = "outqueue.ads";
inline constexpr std::int32_t kQueueFileVersion = 1;

struct QueueFileHeader {
    std::int32_t version;
    std::int32_t count;         // occupied entries when written (the load counts them itself)
    std::uint64_t nextTicket;   // the ticket serial the next queued message gets
    std::uint64_t statusAdded;  // status records added since the table was emptied
    std::uint8_t reserved[8];
};

struct QueueFileEntry {
    std::uint64_t ticket;  // 0 for a free entry
    OutputMessage message;
};

static_assert(kIsFileRecord<QueueFileHeader>);
static_assert(sizeof(QueueFileHeader) == 32);
static_assert(offsetof(QueueFileHeader, count) == 4);
static_assert(offsetof(QueueFileHeader, nextTicket) == 8);
static_assert(offsetof(QueueFileHeader, statusAdded) == 16);
static_assert(kIsFileRecord<QueueFileEntry>);
static_assert(sizeof(QueueFileEntry) == 360);
static_assert(offsetof(QueueFileEntry, message) == 8);

inline constexpr std::size_t kQueueEntriesAt = sizeof(QueueFileHeader);
inline constexpr std::size_t kQueueStatusAt = kQueueEntriesAt + sizeof(QueueFileEntry) * kOutputQueueSize;
inline constexpr std::size_t kQueueFileSize = kQueueStatusAt + sizeof(MessageStatusRecord) * kMessageStatusSize;
static_assert(kQueueStatusAt == 72032);
static_assert(kQueueFileSize == 132032);
inline constexpr std::size_t kQueueFileLargest = kQueueFileSize + kOlderFileTailRoom;

// The whole image of the state.
void BuildQueueFileImage(const OutputQueueState& state, std::string& bytes);

struct QueueReadReport : FileReadReport {
    int entries = 0;  // occupied entries taken
};

// Reads a queue file of version 1 over `state`, which holds an empty queue. Trusts nothing: a file cut short
// gives only its whole entries and records, a flag other than 0 or 1 counts as a free entry, a message type
// outside 2-25 is dropped, and every text ends within its field; each fault is one log line.
QueueReadReport ReadQueueFileImage(std::string_view bytes, OutputQueueState& state);

}  // namespace core
