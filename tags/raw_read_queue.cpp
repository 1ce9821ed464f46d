#include "tags/raw_read_queue.h"

namespace tags {

namespace {

// Negative indexes are refused like those of 100 or more: either would address memory outside the table.
bool ValidSlot(int index) { return index >= 0 && index < kRawReadSlots; }

}  // namespace

RawReadQueue::RawReadQueue(core::Diagnostics& diagnostics) : diagnostics_(diagnostics), slots_{} {}

int RawReadQueue::AddMessageRFComm(const RawTagRead& read) {
    std::lock_guard lock(mutex_);
    if (count_ >= kRawReadSlots) return -1;
    for (int i = 0; i < kRawReadSlots; ++i) {
        if (slots_[i].inUse == 1) continue;
        slots_[i] = read;
        slots_[i].inUse = 1;
        ++count_;
        return i;
    }
    return -1;
}

int RawReadQueue::FindNextMessageRFComm() const {
    std::lock_guard lock(mutex_);
    if (count_ <= 0) return -1;
    int candidate = -1;
    int seen = 0;
    for (int i = 0; i < kRawReadSlots && seen < count_; ++i) {
        if (slots_[i].inUse != 1) continue;
        ++seen;
        if (candidate == -1 || slots_[i].readTime < slots_[candidate].readTime) candidate = i;
    }
    return candidate;
}

RawTagRead RawReadQueue::GetMessageQueRFComm(int index) const {
    RawTagRead copy;
    {
        std::lock_guard lock(mutex_);
        copy = slots_[ValidSlot(index) ? index : 0];
    }
    if (!ValidSlot(index)) diagnostics_.DataTrap("Message index error - GetMessageQueRFComm", index, 0);
    return copy;
}

void RawReadQueue::RemoveMessageRFComm(int index) {
    if (!ValidSlot(index)) {
        diagnostics_.DataTrap("Message index error - RemoveMessageRFComm", index, 0);
        return;
    }
    bool wasFree = false;
    {
        std::lock_guard lock(mutex_);
        if (slots_[index].inUse != 1) {
            wasFree = true;
        } else {
            slots_[index].inUse = 0;
            --count_;
        }
    }
    if (wasFree) diagnostics_.DataTrap("Removing unused record - RemoveMessageRFComm", index, 0);
}

int RawReadQueue::Count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace tags
