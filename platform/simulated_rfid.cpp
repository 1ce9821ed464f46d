#include "platform/simulated_rfid.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Results of the simulated driver: 0 success, anything else a failure.
constexpr int kOk = 0;
constexpr int kNotOpen = 1;
constexpr int kNoReader = 2;
constexpr int kInventoryFailed = 3;
constexpr RfidRegistration kRegistration = 1;

}  // namespace

SimulatedRfid::SimulatedRfid(const Clock& clock) : clock_(clock) {}

void SimulatedRfid::SetAbsent(bool absent) {
    platform::MutexLock lock(mutex_);
    absent_ = absent;
}

void SimulatedRfid::FailInventories(int count) {
    platform::MutexLock lock(mutex_);
    failures_ = std::max(count, 0);
}

void SimulatedRfid::PresentTags(std::vector<std::vector<std::uint8_t>> tags) {
    {
        platform::MutexLock lock(mutex_);
        for (std::vector<std::uint8_t>& tag : tags) field_.push_back(std::move(tag));
    }
    Changed();
}

void SimulatedRfid::ClearTags() {
    platform::MutexLock lock(mutex_);
    field_.clear();
}

bool SimulatedRfid::PressTrigger() { return TellTrigger(true); }

// Changed runs even when no callback was told, so a release ends a pausing inventory either way. A
// press does not end one.
bool SimulatedRfid::ReleaseTrigger() {
    const bool told = TellTrigger(false);
    Changed();
    return told;
}

bool SimulatedRfid::TellTrigger(bool pressed) {
    RfidTriggerCallback* callback = nullptr;
    {
        platform::MutexLock lock(mutex_);
        if (pressed_ == pressed) return false;
        pressed_ = pressed;
        callback = callback_;
    }
    if (callback == nullptr) return false;
    (void)callback->OnRfidTrigger(pressed ? 1 : 0);  // the device does not act on its callback's answer
    return true;
}

// The count goes up before the wake-up, so that a woken waiter testing its condition already sees
// a different number.
void SimulatedRfid::Changed() {
    changes_.fetch_add(1);
    clock_.WakeWaiters();
}

bool SimulatedRfid::TriggerPressed() const {
    platform::MutexLock lock(mutex_);
    return pressed_;
}

bool SimulatedRfid::TriggerCallbackRegistered() const {
    platform::MutexLock lock(mutex_);
    return callback_ != nullptr;
}

bool SimulatedRfid::ReaderOpen() const {
    platform::MutexLock lock(mutex_);
    return readerOpen_;
}

int SimulatedRfid::PowerState() const {
    platform::MutexLock lock(mutex_);
    return powerState_;
}

std::vector<int> SimulatedRfid::PowerStateHistory() const {
    platform::MutexLock lock(mutex_);
    return powerHistory_;
}

int SimulatedRfid::PowerStateQueries() const {
    platform::MutexLock lock(mutex_);
    return powerQueries_;
}

int SimulatedRfid::Inventories() const {
    platform::MutexLock lock(mutex_);
    return inventories_;
}

std::size_t SimulatedRfid::TagsWaiting() const {
    platform::MutexLock lock(mutex_);
    return field_.size();
}

int SimulatedRfid::Open(RfidHandle* handle) {
    platform::MutexLock lock(mutex_);
    apiOpen_ = true;
    if (handle != nullptr) *handle = kApiHandle;
    return kOk;
}

int SimulatedRfid::FindFirst(RfidHandle handle, RfidReaderDescription* description, RfidSearchHandle* search) {
    platform::MutexLock lock(mutex_);
    if (!IsApiHandle(handle)) return kNotOpen;
    if (search != nullptr) *search = 1;
    if (absent_) return kNoReader;
    if (description != nullptr) {
        std::memset(description, 0, sizeof *description);
        description->words[1] = kReaderId;
    }
    return kOk;
}

int SimulatedRfid::FindClose(RfidHandle handle, RfidSearchHandle) {
    platform::MutexLock lock(mutex_);
    return IsApiHandle(handle) ? kOk : kNotOpen;
}

int SimulatedRfid::OpenReader(RfidHandle handle, std::uint32_t readerId) {
    platform::MutexLock lock(mutex_);
    if (!IsApiHandle(handle)) return kNotOpen;
    if (absent_ || readerId != kReaderId) return kNoReader;
    readerOpen_ = true;
    return kOk;
}

int SimulatedRfid::EnableTriggerCallback(RfidRegistration* registration, RfidHandle handle, int enable,
                                         RfidTriggerCallback* callback, std::uint32_t) {
    platform::MutexLock lock(mutex_);
    if (!readerOpen_ || !IsApiHandle(handle)) return kNotOpen;
    callback_ = enable != 0 ? callback : nullptr;
    if (registration != nullptr) *registration = enable != 0 ? kRegistration : 0;
    return kOk;
}

int SimulatedRfid::GetPowerState(RfidHandle handle, int* state) {
    platform::MutexLock lock(mutex_);
    ++powerQueries_;
    if (!readerOpen_ || !IsApiHandle(handle)) return kNotOpen;
    if (state != nullptr) *state = powerState_;
    return kOk;
}

int SimulatedRfid::SetPowerState(RfidHandle handle, int state) {
    platform::MutexLock lock(mutex_);
    if (!readerOpen_ || !IsApiHandle(handle)) return kNotOpen;
    powerState_ = state;
    powerHistory_.push_back(state);
    return kOk;
}

int SimulatedRfid::ReadTagInventory(RfidHandle handle, RfidInventory* inventory, int) {
    const std::uint64_t seen = changes_.load();
    {
        platform::MutexLock lock(mutex_);
        if (!readerOpen_ || !IsApiHandle(handle) || inventory == nullptr) return kNotOpen;
        ++inventories_;
        if (failures_ > 0) {
            --failures_;
            return kInventoryFailed;
        }
        if (field_.empty()) {
            // Nothing in the field: the inventory takes its time (outside the lock: tags may come).
        } else {
            const std::size_t count = std::min<std::size_t>(field_.size(), kRfidInventoryTags);
            for (std::size_t i = 0; i < count; ++i) {
                RfidTagEntry& entry = inventory->tags[i];
                const std::size_t n = std::min<std::size_t>(field_[i].size(), kRfidTagBytes);
                entry.byteCount = static_cast<std::uint8_t>(n);
                std::memcpy(entry.bytes, field_[i].data(), n);
            }
            field_.erase(field_.begin(), field_.begin() + static_cast<std::ptrdiff_t>(count));
            inventory->tagCount = static_cast<std::int32_t>(count);
            inventory->tagsFound = 1;
            return kOk;
        }
    }
    clock_.WaitMs(kInventoryMs, [this, seen] { return changes_.load() != seen; });
    platform::MutexLock lock(mutex_);
    return readerOpen_ ? kOk : kNotOpen;
}

int SimulatedRfid::CloseReader(RfidHandle handle) {
    {
        platform::MutexLock lock(mutex_);
        if (!IsApiHandle(handle)) return kNotOpen;
        readerOpen_ = false;
        callback_ = nullptr;
    }
    Changed();
    return kOk;
}

int SimulatedRfid::Close(RfidHandle* handle) {
    {
        platform::MutexLock lock(mutex_);
        apiOpen_ = false;
        readerOpen_ = false;
        callback_ = nullptr;
        if (handle != nullptr) *handle = 0;
    }
    Changed();
    return kOk;
}

}  // namespace platform
