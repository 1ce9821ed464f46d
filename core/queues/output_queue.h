#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/queues/message_destination.h"
#include "core/queues/message_status_table.h"
#include "core/records/output_message.h"
#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/status.h"

namespace core {

// Told when queued messages have gone, so that open screens (the message counts and the status list)
// refresh. Called on the thread that removed the message, after the queue's lock is released; it must
// return at once (post a refresh, never show a box).
// The identity of one queued message. An entry index is reused as soon as the entry is freed (a sent
// message, ClearOutQueue), so a worker that holds a message across a transfer works through its ticket:
// an operation by ticket acts only while the entry still holds that same message.
struct MessageTicket {
    std::int32_t index = -1;
    std::uint64_t serial = 0;  // never 0 for a queued message

    bool valid() const { return index >= 0 && serial != 0; }
    friend bool operator==(const MessageTicket&, const MessageTicket&) = default;
};

// A copy of a queued message with its ticket.
struct QueuedMessage {
    MessageTicket ticket;
    OutputMessage message;
};

// Both tables whole, as the queue file keeps them.
struct OutputQueueState {
    std::array<OutputMessage, kOutputQueueSize> entries;
    std::array<std::uint64_t, kOutputQueueSize> tickets{};  // the ticket serial of each occupied entry
    std::uint64_t nextTicket = 1;
    std::array<MessageStatusRecord, kMessageStatusSize> status;  // index 0 the newest
    std::uint64_t statusAdded = 0;                               // status records added since the table was emptied
    std::uint64_t changeCount = 0;                               // the queue's ChangeCount when the state was taken
};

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
// A sender works by ticket: it finds a message with its ticket (FindNextQueuedMessage), sends it and
// finishes it (FinishOutMessage). ClearOutQueue may free the entry meanwhile and a producer reuse it; the
// ticket then no longer matches and the sender leaves the new message alone. The operations by index are
// for the user-interface thread.
class OutputQueue {
  public:
    // diagnostics and clock must outlive the queue. The queue starts empty.
    OutputQueue(Diagnostics& diagnostics, const platform::Clock& clock);

    // Both must outlive the queue; null (the start) means no destinations and no refresh.
    void SetDestinationSource(const MessageDestinationSource* source);
    void SetListener(OutputQueueListener* listener);

    // Stores the message in the lowest free entry (inUse set to 1), records it as the newest status record
    // with its destination, and returns the entry's index; none when 200 messages are queued, in which case
    // the status table is unchanged too.
    [[nodiscard]] std::optional<int> AddOutMessage(const OutputMessage& message);
    // The same, giving the entry's ticket, taken under the same lock: a worker may take, send and remove the
    // entry before the caller could ask for its ticket.
    [[nodiscard]] std::optional<MessageTicket> AddOutMessageWithTicket(const OutputMessage& message);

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
    // How many messages of the type are queued, whatever their age (19: every FTP type).
    [[nodiscard]] int CountMessages(int messageType) const;

    // ---- by ticket (the senders) ----

    // The senders take their messages in queue order, the order in which they were added, whatever the
    // clock says about their creation times (a clock set back must not hold the queue). A message waiting
    // out its back-off (NoteFailedAttempt) is passed over.
    //
    // The first due message of the type after `after` (the message the caller handled last, which may have
    // been finished meanwhile), null to search from the start; 19 matches every FTP type.
    [[nodiscard]] std::optional<QueuedMessage> FindNextQueuedMessage(int messageType, const QueuedMessage* after) const;
    // The same as FindNextQueuedMessage(messageType, &after).
    [[nodiscard]] std::optional<QueuedMessage> FindQueuedMessageAfter(int messageType,
                                                                      const QueuedMessage& after) const;
    // How many messages of the type a sender could take now (queued and not waiting out a back-off).
    [[nodiscard]] int CountDueMessages(int messageType) const;

    // An attempt at the message failed and it stays queued: it is not taken again for a while, 1 s after the
    // first failure, twice as long after every further one, at most 5 minutes (on the clock's tick count, so
    // setting the clock changes nothing). The reason is what the message status screen shows while the
    // message waits. False when the ticket no longer matches.
    bool NoteFailedAttempt(const MessageTicket& ticket, std::string_view reason);
    // Why every queued message of the type waits (a server that refuses the handheld as a whole): shown
    // for each of them; their back-off is unchanged.
    void NoteWaitReason(int messageType, std::string_view reason);
    // Why the message queued at the index waits, "" when no attempt at it has failed.
    [[nodiscard]] std::string WaitReason(int queueIndex) const;
    // The back-off that follows the given number of failed attempts in a row.
    static std::uint64_t BackOffMs(std::uint32_t failures);
    // A copy of the message while the ticket still names it.
    [[nodiscard]] std::optional<OutputMessage> GetMessageOutQue(const MessageTicket& ticket) const;
    // Whether the entry still holds the ticket's message.
    [[nodiscard]] bool IsQueued(const MessageTicket& ticket) const;
    // The ticket of the message queued at the index (a producer keeps it to recognise its message when a
    // sender reports it); an invalid ticket for a free entry or an index outside 0-199.
    [[nodiscard]] MessageTicket TicketOf(int index) const;
    // Replaces the message's fields (it stays queued under the same ticket); false, and nothing changed,
    // when the ticket no longer matches.
    bool UpdateOutMessage(const MessageTicket& ticket, const OutputMessage& message);
    // What a sender does when it is done with a message, in one step: the status record is stamped (and
    // marked dropped when the message was given up), the file is deleted as DeleteOldMessageFile does, and
    // the entry is freed and the listener told. NotFound, and nothing done, when the ticket no longer matches
    // (ClearOutQueue took the message meanwhile).
    platform::Status FinishOutMessage(const MessageTicket& ticket, MessageEnd end);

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
    // Stamps the status record of the message queued at that index with the current time; a message given
    // up is also marked dropped. A record that has been pushed out of the table is a Data Trap.
    void UpdateMessageStatusTimeSent(int queueIndex, MessageEnd end);

    // ---- the queue file ----

    // How often the tables have changed since the queue was made: the saver compares it with the count of
    // the state it saved last. Any thread.
    [[nodiscard]] std::uint64_t ChangeCount() const { return changes_.load(std::memory_order_acquire); }
    // Both tables copied at once under the lock. Any thread.
    void CopyState(OutputQueueState& state) const;
    // Puts a state read from the queue file in place (the start-up load, before the senders start): occupied
    // entries keep their tickets (one without becomes a new one), the count is taken from the entries, and
    // the tickets handed out later go on after every ticket restored, so none is ever given twice.
    void RestoreState(const OutputQueueState& state);

    // For the housekeeping: whether some queued message names the file, by its bare name or its full path,
    // as fileToSend or sourceFileName / as bodyFile.
    [[nodiscard]] bool IsMessageFileInUse(std::string_view name, std::string_view path) const;
    [[nodiscard]] bool IsBodyFileInUse(std::string_view path) const;

  private:
    void Report(const std::optional<PendingTrap>& trap) const;
    void NotifyChanged() const;
    // After every change of the tables.
    void Changed() REQUIRES(mutex_);
    int FindLocked(int messageType, bool fromStart, std::uint32_t low, std::uint32_t now) const REQUIRES(mutex_);
    int FindDueLocked(int messageType, std::uint64_t afterSerial, std::uint64_t nowMs) const REQUIRES(mutex_);
    std::optional<QueuedMessage> FindDue(int messageType, const QueuedMessage* after) const;
    bool MatchesLocked(const MessageTicket& ticket) const REQUIRES(mutex_);
    void DeleteFileUnlessSharedLocked(int index) REQUIRES(mutex_);

    Diagnostics& diagnostics_;
    const platform::Clock& clock_;
    std::atomic<const MessageDestinationSource*> destinations_{nullptr};
    std::atomic<OutputQueueListener*> listener_{nullptr};

    mutable platform::Mutex mutex_;
    std::array<OutputMessage, kOutputQueueSize> entries_ GUARDED_BY(mutex_);
    std::array<std::uint64_t, kOutputQueueSize> serials_
        GUARDED_BY(mutex_){};  // the ticket serial of each occupied entry
    std::uint64_t nextSerial_ GUARDED_BY(mutex_) = 1;
    std::int32_t count_ GUARDED_BY(mutex_) = 0;
    MessageStatusTable status_ GUARDED_BY(mutex_);
    // The failed attempts of each queued message (memory only: a restart tries every message at once).
    struct Attempts {
        std::uint32_t failures = 0;
        std::uint64_t retryAtMs = 0;
        char reason[80] = {};
    };
    std::array<Attempts, kOutputQueueSize> attempts_ GUARDED_BY(mutex_){};
    // Raised under the lock by every change of the tables.
    std::atomic<std::uint64_t> changes_{0};
};

}  // namespace core
