#include "core/queues/output_queue.h"

#include <algorithm>
#include <string>

#include "core/queues/message_file.h"
#include "core/records/record_layout.h"

namespace core {

namespace {

bool IsQueueIndex(int index) { return index >= 0 && index < kOutputQueueSize; }

// The any-FTP type is a wildcard only on the wanted side: wanted 19 matches an entry of type 4,
// while wanted 4 matches type 4 alone.
bool TypeMatches(int wanted, int type) { return wanted == kMessageAnyFtp ? IsFtpMessageType(type) : type == wanted; }

// The destination is stored as text when the message is queued, so a later change of the settings
// does not alter the history. queueIndex is the link by which the sent time finds this record
// again.
MessageStatusRecord StatusOf(const OutputMessage& message, int queueIndex, const std::string& destination) {
    MessageStatusRecord record = EmptyMessageStatusRecord();
    record.inUse = 1;
    record.messageType = message.messageType;
    record.transferMode = message.transferMode;
    record.creationTime = message.creationTime;
    // A view need not end in a null character, so the text goes through a std::string to give
    // SetText a terminated one.
    SetText(record.fileToSend, std::string(TextOf(message.fileToSend)).c_str());
    SetText(record.sourceFileName, std::string(TextOf(message.sourceFileName)).c_str());
    record.trackIndex = message.trackIndex;
    record.emailKind = message.emailKind;
    record.sentTime = 0;
    SetText(record.destination, destination.c_str());
    record.queueIndex = queueIndex;
    record.deleted = 0;
    return record;
}

}  // namespace

// Only the entries need filling here; the status table empties itself in its own constructor.
OutputQueue::OutputQueue(Diagnostics& diagnostics, const platform::Clock& clock)
    : diagnostics_(diagnostics), clock_(clock) {
    entries_.fill(EmptyOutputMessage());
}

void OutputQueue::SetDestinationSource(const MessageDestinationSource* source) { destinations_.store(source); }

void OutputQueue::SetListener(OutputQueueListener* listener) { listener_.store(listener); }

// Call this after the mutex is released. An empty trap does nothing, so callers can pass theirs on
// unconditionally.
void OutputQueue::Report(const std::optional<PendingTrap>& trap) const {
    if (trap) diagnostics_.DataTrap(trap->text, trap->index1, trap->index2);
}

// The release here pairs with the acquire in ChangeCount. Because every call is made under the
// mutex, CopyState can read a count that belongs exactly to the tables it copies.
void OutputQueue::Changed() { changes_.fetch_add(1, std::memory_order_release); }

// The pointer is loaded once, so the null test and the call use the same listener even if
// SetListener runs in between. Callers have released the mutex, so the listener may call the
// queue.
void OutputQueue::NotifyChanged() const {
    if (OutputQueueListener* listener = listener_.load()) listener->OutputQueueChanged();
}

std::optional<int> OutputQueue::AddOutMessage(const OutputMessage& message) {
    const std::optional<MessageTicket> ticket = AddOutMessageWithTicket(message);
    if (!ticket) return std::nullopt;
    return ticket->index;
}

std::optional<MessageTicket> OutputQueue::AddOutMessageWithTicket(const OutputMessage& message) {
    // The settings store has its own lock: read it before taking ours, so the two are never held together.
    const MessageDestinationSource* source = destinations_.load();
    const std::string destination =
        MessageDestination(message, source ? source->GetMessageDestinationSettings() : MessageDestinationSettings{});

    platform::MutexLock lock(mutex_);
    if (count_ >= kOutputQueueSize) return std::nullopt;
    for (int i = 0; i < kOutputQueueSize; ++i) {
        OutputMessage& entry = entries_[static_cast<std::size_t>(i)];
        if (entry.inUse == 1) continue;
        entry = message;
        entry.inUse = 1;
        const std::uint64_t serial = nextSerial_++;
        serials_[static_cast<std::size_t>(i)] = serial;
        attempts_[static_cast<std::size_t>(i)] = Attempts{};
        ++count_;
        status_.AddMessageStatus(StatusOf(entry, i, destination));
        Changed();
        return MessageTicket{i, serial};
    }
    return std::nullopt;  // not reached while the count matches the entries
}

OutputMessage OutputQueue::GetMessageOutQue(int index) const {
    std::optional<PendingTrap> trap;
    OutputMessage copy;
    {
        platform::MutexLock lock(mutex_);
        if (IsQueueIndex(index)) {
            copy = entries_[static_cast<std::size_t>(index)];
        } else {
            trap = PendingTrap{"Message index error - GetMessageOutQue", index, 0};
            copy = entries_[0];
        }
    }
    Report(trap);
    return copy;
}

void OutputQueue::RemoveOutMessage(int index) {
    std::optional<PendingTrap> trap;
    {
        platform::MutexLock lock(mutex_);
        if (!IsQueueIndex(index)) {
            trap = PendingTrap{"Message index error - RemoveOutMessage", index, 0};
        } else if (OutputMessage& entry = entries_[static_cast<std::size_t>(index)]; entry.inUse != 1) {
            trap = PendingTrap{"Removing unused record - RemoveOutMessage", index, 0};
        } else {
            entry.inUse = 0;
            --count_;
            Changed();
        }
    }
    Report(trap);
    if (!trap) NotifyChanged();
}

int OutputQueue::FindNextMessageout(int messageType, int after) const {
    if (messageType < kMessageTypeMin || messageType > kMessageTypeMax) {
        diagnostics_.DataTrap("Comm type error - FindNextMessageout", messageType, after);
        return -1;
    }
    if (after < -1 || after >= kOutputQueueSize) {
        // The entry's time would be read from outside the table.
        diagnostics_.DataTrap("Message index error - FindNextMessageout", after, messageType);
        return -1;
    }
    const std::uint32_t now = platform::LocalStamp32(clock_);

    platform::MutexLock lock(mutex_);
    // From the start (after -1) there is no lower bound, so a message stamped 0 while the clock was unset
    // is still sent once the clock is right.
    const bool fromStart = after == -1;
    const std::uint32_t low = fromStart ? 0 : entries_[static_cast<std::size_t>(after)].creationTime;
    return FindLocked(messageType, fromStart, low, now);
}

// One pass keeps the smallest creation time strictly between low and now. For times 100, 100 and
// 105 at indexes 3, 7 and 9 with now 110, a search from the start gives 3; with low 100 it gives 9
// and passes over 7.
int OutputQueue::FindLocked(int messageType, bool fromStart, std::uint32_t low, std::uint32_t now) const {
    if (count_ <= 0) return -1;
    int best = -1;
    std::uint32_t bestTime = 0;
    int seen = 0;
    // Stops once count_ occupied entries have been seen, so a nearly empty table is not scanned to
    // its end. This relies on count_ matching the inUse flags.
    for (int i = 0; i < kOutputQueueSize && seen < count_; ++i) {
        const OutputMessage& entry = entries_[static_cast<std::size_t>(i)];
        if (entry.inUse != 1) continue;
        ++seen;
        if (!TypeMatches(messageType, entry.messageType)) continue;
        const std::uint32_t time = entry.creationTime;
        if ((!fromStart && time <= low) || time >= now) continue;
        // The strict comparison keeps the first entry found among equal times, which is the lowest
        // index.
        if (best == -1 || time < bestTime) {
            best = i;
            bestTime = time;
        }
    }
    return best;
}

std::optional<QueuedMessage> OutputQueue::FindNextQueuedMessage(int messageType, const QueuedMessage* after) const {
    return FindDue(messageType, after);
}

std::optional<QueuedMessage> OutputQueue::FindQueuedMessageAfter(int messageType, const QueuedMessage& after) const {
    return FindDue(messageType, &after);
}

std::optional<QueuedMessage> OutputQueue::FindDue(int messageType, const QueuedMessage* after) const {
    if (messageType < kMessageTypeMin || messageType > kMessageTypeMax) {
        diagnostics_.DataTrap("Comm type error - FindNextMessageout", messageType, after ? after->ticket.index : -1);
        return std::nullopt;
    }
    const std::uint64_t nowMs = clock_.TickCountMs();
    platform::MutexLock lock(mutex_);
    const int index = FindDueLocked(messageType, after ? after->ticket.serial : 0, nowMs);
    if (index < 0) return std::nullopt;
    const auto i = static_cast<std::size_t>(index);
    return QueuedMessage{MessageTicket{index, serials_[i]}, entries_[i]};
}

int OutputQueue::FindDueLocked(int messageType, std::uint64_t afterSerial, std::uint64_t nowMs) const {
    int best = -1;
    for (int i = 0; i < kOutputQueueSize; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const OutputMessage& entry = entries_[at];
        if (entry.inUse != 1 || !TypeMatches(messageType, entry.messageType)) continue;
        if (serials_[at] <= afterSerial || attempts_[at].retryAtMs > nowMs) continue;
        if (best == -1 || serials_[at] < serials_[static_cast<std::size_t>(best)]) best = i;
    }
    return best;
}

int OutputQueue::CountDueMessages(int messageType) const {
    const std::uint64_t nowMs = clock_.TickCountMs();
    platform::MutexLock lock(mutex_);
    int count = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].inUse == 1 && TypeMatches(messageType, entries_[i].messageType) &&
            attempts_[i].retryAtMs <= nowMs) {
            ++count;
        }
    }
    return count;
}

std::uint64_t OutputQueue::BackOffMs(std::uint32_t failures) {
    constexpr std::uint64_t kFirstMs = 1000;
    constexpr std::uint64_t kLongestMs = 5 * 60 * 1000;
    if (failures == 0) return 0;
    std::uint64_t wait = kFirstMs;
    for (std::uint32_t n = 1; n < failures && wait < kLongestMs; ++n) wait *= 2;
    return std::min(wait, kLongestMs);
}

bool OutputQueue::NoteFailedAttempt(const MessageTicket& ticket, std::string_view reason) {
    const std::uint64_t nowMs = clock_.TickCountMs();
    {
        platform::MutexLock lock(mutex_);
        if (!MatchesLocked(ticket)) return false;
        Attempts& attempts = attempts_[static_cast<std::size_t>(ticket.index)];
        if (attempts.failures < 64) ++attempts.failures;
        attempts.retryAtMs = nowMs + BackOffMs(attempts.failures);
        if (!reason.empty()) SetText(attempts.reason, std::string(reason).c_str());
    }
    NotifyChanged();
    return true;
}

void OutputQueue::NoteWaitReason(int messageType, std::string_view reason) {
    {
        platform::MutexLock lock(mutex_);
        const std::string text(reason);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].inUse == 1 && TypeMatches(messageType, entries_[i].messageType)) {
                SetText(attempts_[i].reason, text.c_str());
            }
        }
    }
    NotifyChanged();
}

std::string OutputQueue::WaitReason(int queueIndex) const {
    if (!IsQueueIndex(queueIndex)) return {};
    platform::MutexLock lock(mutex_);
    const auto i = static_cast<std::size_t>(queueIndex);
    if (entries_[i].inUse != 1) return {};
    return std::string(TextOf(attempts_[i].reason));
}

// Both tests are needed: a freed entry keeps its old serial, and a reused one is in use under
// another. If index 4 held serial 17 and was refilled with serial 18, a ticket of 4 and 17 fails.
bool OutputQueue::MatchesLocked(const MessageTicket& ticket) const {
    if (!ticket.valid() || !IsQueueIndex(ticket.index)) return false;
    const auto i = static_cast<std::size_t>(ticket.index);
    return entries_[i].inUse == 1 && serials_[i] == ticket.serial;
}

std::optional<OutputMessage> OutputQueue::GetMessageOutQue(const MessageTicket& ticket) const {
    platform::MutexLock lock(mutex_);
    if (!MatchesLocked(ticket)) return std::nullopt;
    return entries_[static_cast<std::size_t>(ticket.index)];
}

bool OutputQueue::IsQueued(const MessageTicket& ticket) const {
    platform::MutexLock lock(mutex_);
    return MatchesLocked(ticket);
}

MessageTicket OutputQueue::TicketOf(int index) const {
    if (index < 0 || index >= kOutputQueueSize) return {};
    platform::MutexLock lock(mutex_);
    const auto slot = static_cast<std::size_t>(index);
    if (entries_[slot].inUse != 1) return {};
    return MessageTicket{index, serials_[slot]};
}

bool OutputQueue::UpdateOutMessage(const MessageTicket& ticket, const OutputMessage& message) {
    platform::MutexLock lock(mutex_);
    if (!MatchesLocked(ticket)) return false;
    OutputMessage& entry = entries_[static_cast<std::size_t>(ticket.index)];
    entry = message;
    entry.inUse = 1;
    Changed();
    return true;
}

platform::Status OutputQueue::FinishOutMessage(const MessageTicket& ticket, MessageEnd end) {
    const std::uint32_t now = platform::LocalStamp32(clock_);
    std::optional<PendingTrap> trap;
    {
        platform::MutexLock lock(mutex_);
        if (!MatchesLocked(ticket)) return platform::Status::NotFound("the message is no longer queued");
        trap = status_.UpdateMessageStatusTimeSent(ticket.index, end, now);
        DeleteFileUnlessSharedLocked(ticket.index);
        entries_[static_cast<std::size_t>(ticket.index)].inUse = 0;
        --count_;
        Changed();
    }
    Report(trap);
    NotifyChanged();
    return platform::Status::Ok();
}

int OutputQueue::GetOutMessageCount() const {
    platform::MutexLock lock(mutex_);
    return count_;
}

int OutputQueue::CountMessages(int messageType) const {
    platform::MutexLock lock(mutex_);
    int count = 0;
    for (const OutputMessage& entry : entries_) {
        if (entry.inUse == 1 && TypeMatches(messageType, entry.messageType)) ++count;
    }
    return count;
}

void OutputQueue::ClearOutQueue() {
    const std::uint32_t now = platform::LocalStamp32(clock_);
    std::array<std::int32_t, kOutputQueueSize> missing{};
    int missingCount = 0;
    {
        platform::MutexLock lock(mutex_);
        for (int i = 0; i < kOutputQueueSize; ++i) {
            OutputMessage& entry = entries_[static_cast<std::size_t>(i)];
            if (entry.inUse != 1) continue;
            if (status_.UpdateMessageStatusTimeSent(i, MessageEnd::GivenUp, now))
                missing[static_cast<std::size_t>(missingCount++)] = i;
            entry.inUse = 0;
        }
        count_ = 0;
        Changed();
    }
    for (int k = 0; k < missingCount; ++k) {
        Report(PendingTrap{"Cannot find message status record to update sent time - UpdateMessageStatusTimeSent",
                           missing[static_cast<std::size_t>(k)], 0});
    }
    NotifyChanged();
}

void OutputQueue::DeleteOldMessageFile(int index) {
    FunctionTrace trace(diagnostics_, "DeleteOldMessageFile");
    std::optional<PendingTrap> trap;
    {
        // The check and the deletion happen under the lock, so an entry added meanwhile that names the same
        // file is either seen (and the file kept) or added after the file is gone.
        platform::MutexLock lock(mutex_);
        if (!IsQueueIndex(index)) {
            trap = PendingTrap{"Message out index error - DeleteOldMessageFile", index, 0};
        } else if (entries_[static_cast<std::size_t>(index)].inUse != 1) {
            trap = PendingTrap{"Message que entry not used - DeleteOldMessageFile", index, 0};
        } else {
            DeleteFileUnlessSharedLocked(index);
        }
    }
    Report(trap);
}

// Needs the mutex and an occupied entry at a valid index. When two messages name one file,
// finishing the first keeps it and finishing the second deletes it, because the first entry is no
// longer in use by then.
void OutputQueue::DeleteFileUnlessSharedLocked(int index) {
    const std::string_view name = TextOf(entries_[static_cast<std::size_t>(index)].fileToSend);
    for (int j = 0; j < kOutputQueueSize; ++j) {
        const OutputMessage& other = entries_[static_cast<std::size_t>(j)];
        if (j == index || other.inUse != 1) continue;
        if (TextOf(other.fileToSend) == name || TextOf(other.sourceFileName) == name) return;
    }
    // A file left behind (a bare name, or one that cannot be removed) is the housekeeping's to delete later.
    (void)DeleteStoredMessageFile(name);
}

void OutputQueue::EmptyOutputQueue() {
    {
        platform::MutexLock lock(mutex_);
        entries_.fill(EmptyOutputMessage());
        attempts_.fill(Attempts{});
        count_ = 0;
        status_.Empty();
        Changed();
    }
    NotifyChanged();
}

void OutputQueue::AddMessageStatus(const MessageStatusRecord& record) {
    platform::MutexLock lock(mutex_);
    status_.AddMessageStatus(record);
    Changed();
}

MessageStatusRecord OutputQueue::GetMessageStatus(int index) const {
    std::optional<PendingTrap> trap;
    MessageStatusRecord copy;
    {
        platform::MutexLock lock(mutex_);
        copy = status_.GetMessageStatus(index, trap);
    }
    Report(trap);
    return copy;
}

void OutputQueue::UpdateMessageStatusTimeSent(int queueIndex, MessageEnd end) {
    const std::uint32_t now = platform::LocalStamp32(clock_);
    std::optional<PendingTrap> trap;
    {
        platform::MutexLock lock(mutex_);
        trap = status_.UpdateMessageStatusTimeSent(queueIndex, end, now);
        Changed();
    }
    Report(trap);
}

void OutputQueue::CopyState(OutputQueueState& state) const {
    platform::MutexLock lock(mutex_);
    state.entries = entries_;
    for (std::size_t i = 0; i < entries_.size(); ++i) state.tickets[i] = entries_[i].inUse == 1 ? serials_[i] : 0;
    state.nextTicket = nextSerial_;
    state.status = status_.Records();
    state.statusAdded = status_.Added();
    state.changeCount = changes_.load(std::memory_order_relaxed);
}

void OutputQueue::RestoreState(const OutputQueueState& state) {
    {
        platform::MutexLock lock(mutex_);
        entries_ = state.entries;
        attempts_.fill(Attempts{});
        std::uint64_t next = state.nextTicket == 0 ? 1 : state.nextTicket;
        for (const std::uint64_t ticket : state.tickets) next = std::max(next, ticket + 1);
        count_ = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].inUse != 1) {
                serials_[i] = 0;
                continue;
            }
            ++count_;
            serials_[i] = state.tickets[i] != 0 ? state.tickets[i] : next++;
        }
        nextSerial_ = next;
        status_.Restore(state.status, state.statusAdded);
        Changed();
    }
    NotifyChanged();
}

bool OutputQueue::IsMessageFileInUse(std::string_view name, std::string_view path) const {
    platform::MutexLock lock(mutex_);
    for (const OutputMessage& entry : entries_) {
        if (entry.inUse != 1) continue;
        const std::string_view file = TextOf(entry.fileToSend);
        const std::string_view source = TextOf(entry.sourceFileName);
        // An empty text (tag messages have no fileToSend) names no file.
        for (const std::string_view stored : {file, source}) {
            if (!stored.empty() && (stored == name || stored == path)) return true;
        }
    }
    return false;
}

bool OutputQueue::IsBodyFileInUse(std::string_view path) const {
    if (path.empty()) return false;
    platform::MutexLock lock(mutex_);
    for (const OutputMessage& entry : entries_) {
        if (entry.inUse == 1 && TextOf(entry.bodyFile) == path) return true;
    }
    return false;
}

}  // namespace core
