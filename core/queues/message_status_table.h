#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/records/output_message.h"

namespace core {

// A fault found while a table's lock is held. It is reported only after the lock is released: a Data Trap
// may show a modal box, and a box waiting for the user must never hold up the other threads' queue calls.
struct PendingTrap {
    std::string_view text;  // a literal of the table's own texts
    std::int32_t index1 = 0;
    std::int32_t index2 = 0;
};

// How a sender is done with a queued message, as the status record's `deleted` byte keeps it in
// "outqueue.ads" (the message status screen shows a given-up message as dropped).
enum class MessageEnd : std::uint8_t {
    Sent = 0,
    GivenUp = 1,  // removed without being sent
};

// The history of the last 200 messages queued, index 0 the newest. Not locked itself: it lives inside the
// output queue and is only touched under the queue's lock.
class MessageStatusTable {
  public:
    MessageStatusTable() { Empty(); }

    // Every record empty (texts empty, trackIndex -1, other numbers 0).
    void Empty();

    // Moves records 0-198 one place down (record 199 is lost) and stores the record as record 0.
    void AddMessageStatus(const MessageStatusRecord& record);

    // The records, index 0 the newest, and how many were added since the table was last emptied (which
    // tells where each record stands in a file that keeps them as a ring, so that adding one record changes
    // one place of the file rather than all 200).
    const std::array<MessageStatusRecord, kMessageStatusSize>& Records() const { return records_; }
    std::uint64_t Added() const { return added_; }
    // Puts records back as Records() and Added() gave them (the start-up load).
    void Restore(const std::array<MessageStatusRecord, kMessageStatusSize>& records, std::uint64_t added);

    // A copy of the record; an index outside 0-199 gives record 0 and a trap.
    MessageStatusRecord GetMessageStatus(int index, std::optional<PendingTrap>& trap) const;

    // Marks the newest in-use record of that queue index as sent at sentTime (and dropped when the message
    // was given up). Traps a queue index outside 0-199 and a message whose record is no longer in the table.
    std::optional<PendingTrap> UpdateMessageStatusTimeSent(int queueIndex, MessageEnd end, std::uint32_t sentTime);

  private:
    std::array<MessageStatusRecord, kMessageStatusSize> records_;
    std::uint64_t added_ = 0;
};

}  // namespace core
