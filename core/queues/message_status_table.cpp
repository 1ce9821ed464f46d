#include "core/queues/message_status_table.h"

#include <algorithm>

namespace core {

void MessageStatusTable::Empty() {
    records_.fill(EmptyMessageStatusRecord());
    added_ = 0;
}

void MessageStatusTable::AddMessageStatus(const MessageStatusRecord& record) {
    std::copy_backward(records_.begin(), records_.end() - 1, records_.end());
    records_[0] = record;
    ++added_;
}

void MessageStatusTable::Restore(const std::array<MessageStatusRecord, kMessageStatusSize>& records,
                                 std::uint64_t added) {
    records_ = records;
    added_ = added;
}

MessageStatusRecord MessageStatusTable::GetMessageStatus(int index, std::optional<PendingTrap>& trap) const {
    if (index < 0 || index >= kMessageStatusSize) {
        // The text is the one the device has always logged for this fault.
        trap = PendingTrap{"Rail car index error - DeleteCarComments", index, 0};
        return records_[0];
    }
    return records_[static_cast<std::size_t>(index)];
}

std::optional<PendingTrap> MessageStatusTable::UpdateMessageStatusTimeSent(int queueIndex, MessageEnd end,
                                                                           std::uint32_t sentTime) {
    if (queueIndex < 0 || queueIndex >= kOutputQueueSize) {
        return PendingTrap{"Message que index error - UpdateMessageStatusTimeSent", queueIndex, 0};
    }
    // Queue indexes are reused; the newest record of the index is the one of the message now queued there.
    for (MessageStatusRecord& record : records_) {
        if (record.inUse == 1 && record.queueIndex == queueIndex) {
            record.sentTime = sentTime;
            if (end == MessageEnd::GivenUp) record.deleted = static_cast<std::uint8_t>(MessageEnd::GivenUp);
            return std::nullopt;
        }
    }
    return PendingTrap{"Cannot find message status record to update sent time - UpdateMessageStatusTimeSent",
                       queueIndex, 0};
}

}  // namespace core
