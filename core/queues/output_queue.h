#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/queues/message_destination.h"
#include "core/queues/message_status_table.h"
#include "core/records/output_message.h"
#include "platform/clock.h"

namespace core {

// Told when queued messages have gone, so that open screens (the message counts and the status list)
// refresh. Called on the thread that removed the message, after the queue's lock is released; it must
// return at once (post a refresh, never show a box).
class OutputQueueListener {
  public:
    virtual ~OutputQueueListener() = default;
    virtual void OutputQueueChanged() = 0;
};

// Everything the handheld sends: the 200-entry output queue and, beside it, the history of the last 200
// messages queued (the message status table).
//
// Producers on the user-interface thread add entries while the senders on worker threads find, read,
// mark and remove the entries of their own types, so both tables sit behind one lock that every public
// operation takes. No operation hands out a reference into the tables: readers get copies. Data Traps
// are reported after the lock is released, so a Data Trap box waiting for the user never blocks another
// thread's queue call. Every operation may be called from any thread.
//
// A sender works by index: it finds an entry, copies it, sends it, marks it in the status table, deletes
// its file and removes it. Only the sender of a type removes entries of that type (and ClearOutQueue, on
// the user's command, removes all), so an index stays valid for its sender between those calls.
class OutputQueue {
  public:
    // diagnostics and clock must outlive the queue. The queue starts empty.
    OutputQueue(Diagnostics& diagnostics, const platform::Clock& clock);

    // Both must outlive the queue; null (the start) means no destinations and no refresh.
    void SetDestinationSource(const MessageDestinationSource* source);
    void SetListener(OutputQueueListener* listener);

    // Stores the message in the lowest free entry (inUse set to 1), records it as the newest status record
    // with its destination, and returns the entry's index; -1 when 200 messages are queued, in which case
    // the status table is unchanged too.
    [[nodiscard]] int AddOutMessage(const OutputMessage& message);

    // A copy of the entry; an index outside 0-199 is a Data Trap and gives a copy of entry 0.
    OutputMessage GetMessageOutQue(int index) const;

    // Frees the entry and tells the listener. A bad index or a free entry is a Data Trap and changes
    // nothing. The entry's other fields stay as they were, so a later search may still pass this index as
    // its "after".
    void RemoveOutMessage(int index);

    // The index of the oldest queued message of that type created after entry `after` (any time when after
    // is -1) and before the current second, lower index first among equal times; -1 when there is none.
    // Type 19 matches every FTP type (4, 5, 7, 17, 22). A message created in the current second is found
    // from the next second on. A type outside 2-25 or an `after` outside -1..199 is a Data Trap and gives -1.
    [[nodiscard]] int FindNextMessageout(int messageType, int after) const;

    [[nodiscard]] int GetOutMessageCount() const;

    // Drops every pending message: each is marked sent-and-deleted in the status table, then freed; the
    // count becomes 0. Their files stay on disk for the housekeeping.
    void ClearOutQueue();

    // Deletes the file that the entry's fileToSend names, unless another queued entry names the same file
    // as its fileToSend or sourceFileName. The name is used as stored: an absolute path is deleted, a bare
    // name deletes nothing (see DeleteStoredMessageFile). The entry itself stays queued. A bad index or a
    // free entry is a Data Trap.
    void DeleteOldMessageFile(int index);

    // Empties both tables as at start (texts empty, trackIndex and messageNumber -1, other numbers 0, count
    // 0): the defaults and the setup loaded from the PC do this.
    void EmptyOutputQueue();

    // Puts the record at index 0 of the status table; the oldest record is lost.
    void AddMessageStatus(const MessageStatusRecord& record);
    // A copy of a status record; an index outside 0-199 is a Data Trap and gives record 0.
    MessageStatusRecord GetMessageStatus(int index) const;
    // Stamps the status record of the message queued at that index with the current time; deleted 1 also
    // marks it dropped (senders pass 0 after a send, 1 when they give a message up). A record that has
    // been pushed out of the table is a Data Trap.
    void UpdateMessageStatusTimeSent(int queueIndex, int deleted);

    // For the housekeeping: whether some queued message names the file, by its bare name or its full path,
    // as fileToSend or sourceFileName / as bodyFile.
    [[nodiscard]] bool IsMessageFileInUse(std::string_view name, std::string_view path) const;
    [[nodiscard]] bool IsBodyFileInUse(std::string_view path) const;

  private:
    void Report(const std::optional<PendingTrap>& trap) const;
    void NotifyChanged() const;

    Diagnostics& diagnostics_;
    const platform::Clock& clock_;
    std::atomic<const MessageDestinationSource*> destinations_{nullptr};
    std::atomic<OutputQueueListener*> listener_{nullptr};

    mutable std::mutex mutex_;
    std::array<OutputMessage, kOutputQueueSize> entries_;
    std::int32_t count_ = 0;
    MessageStatusTable status_;
};

}  // namespace core
