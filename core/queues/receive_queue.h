#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/record_layout.h"
#include "platform/mutex.h"

namespace core {

inline constexpr int kReceiveQueueSize = 100;
inline constexpr int kReceiveDataSize = 152;  // up to 151 bytes and a zero

// One received read or line, as a reader thread delivers it.
struct ReceiveQueueEntry {
    std::int32_t inUse;      // 1 while the slot holds an entry not yet handled
    std::int32_t source;     // the delivering device's code
    std::int32_t encoding;   // how data is encoded
    std::uint32_t readTime;  // local seconds since 1970 of the read
    std::uint8_t data[kReceiveDataSize];
    std::int32_t length;  // number of data bytes, where the reader fills it
};

static_assert(kIsFileRecord<ReceiveQueueEntry>);
static_assert(sizeof(ReceiveQueueEntry) == 172);
static_assert(offsetof(ReceiveQueueEntry, inUse) == 0);
static_assert(offsetof(ReceiveQueueEntry, source) == 4);
static_assert(offsetof(ReceiveQueueEntry, encoding) == 8);
static_assert(offsetof(ReceiveQueueEntry, readTime) == 12);
static_assert(offsetof(ReceiveQueueEntry, data) == 16);
static_assert(offsetof(ReceiveQueueEntry, length) == 168);

// The data of an entry as text: up to the first zero byte, never past the field.
inline std::string_view DataText(const ReceiveQueueEntry& entry) {
    std::size_t n = 0;
    while (n < sizeof entry.data && entry.data[n] != 0) ++n;
    return std::string_view(reinterpret_cast<const char*>(entry.data), n);
}

// The Data Trap texts of one queue's accessors.
struct ReceiveQueueTexts {
    std::string_view getIndexError;     // index outside the table in the get
    std::string_view removeIndexError;  // index outside the table in the remove
    std::string_view removeUnused;      // remove of a free slot
};

template <typename Entry>
concept ReceiveQueueRecord = kIsFileRecord<Entry> && requires(Entry e) {
    { e.inUse } -> std::convertible_to<std::int32_t>;
    { e.readTime } -> std::convertible_to<std::uint32_t>;
};

// The 100-slot queue between a reader thread, which adds, and the user-interface thread, which finds,
// reads and removes. One lock makes every operation exclusive, so a slot is complete before it can be
// found; the entries leave only as copies. Data Traps are reported after the lock is released (a Data
// Trap box must never hold up the reader thread). Every operation may be called from any thread.
template <ReceiveQueueRecord Entry = ReceiveQueueEntry>
class ReceiveQueue {
  public:
    // diagnostics must outlive the queue; the texts must be literals. The queue starts empty.
    ReceiveQueue(Diagnostics& diagnostics, ReceiveQueueTexts texts) : diagnostics_(diagnostics), texts_(texts) {}

    // Copies the entry into the lowest free slot, marks it in use and returns the slot; none when 100
    // entries wait (the entry is lost).
    [[nodiscard]] std::optional<int> Add(const Entry& entry) {
        platform::MutexLock lock(mutex_);
        if (count_ >= kReceiveQueueSize) return std::nullopt;
        for (int i = 0; i < kReceiveQueueSize; ++i) {
            Entry& slot = slots_[static_cast<std::size_t>(i)];
            if (slot.inUse == 1) continue;
            slot = entry;
            slot.inUse = 1;
            ++count_;
            return i;
        }
        return std::nullopt;
    }

    // The slot of the oldest waiting entry (smallest readTime, the lower slot among equal times); -1 when
    // none waits.
    [[nodiscard]] int FindNext() const {
        platform::MutexLock lock(mutex_);
        if (count_ <= 0) return -1;
        int best = -1;
        int seen = 0;
        for (int i = 0; i < kReceiveQueueSize && seen < count_; ++i) {
            const Entry& slot = slots_[static_cast<std::size_t>(i)];
            if (slot.inUse != 1) continue;
            ++seen;
            if (best == -1 || slot.readTime < slots_[static_cast<std::size_t>(best)].readTime) best = i;
        }
        return best;
    }

    // A copy of the slot; an index outside 0-99 is a Data Trap and gives a copy of slot 0.
    Entry Get(int index) const {
        bool bad = false;
        Entry copy;
        {
            platform::MutexLock lock(mutex_);
            bad = !IsSlot(index);
            copy = slots_[bad ? 0 : static_cast<std::size_t>(index)];
        }
        if (bad) diagnostics_.DataTrap(texts_.getIndexError, index, 0);
        return copy;
    }

    // Frees the slot. A bad index or a free slot is a Data Trap and changes nothing.
    void Remove(int index) {
        std::optional<std::string_view> trap;
        {
            platform::MutexLock lock(mutex_);
            if (!IsSlot(index)) {
                trap = texts_.removeIndexError;
            } else if (Entry& slot = slots_[static_cast<std::size_t>(index)]; slot.inUse != 1) {
                trap = texts_.removeUnused;
            } else {
                slot.inUse = 0;
                --count_;
            }
        }
        if (trap) diagnostics_.DataTrap(*trap, index, 0);
    }

    // Every slot free, the count 0.
    void Clear() {
        platform::MutexLock lock(mutex_);
        for (Entry& slot : slots_) slot.inUse = 0;
        count_ = 0;
    }

    [[nodiscard]] int Count() const {
        platform::MutexLock lock(mutex_);
        return count_;
    }

  private:
    static bool IsSlot(int index) { return index >= 0 && index < kReceiveQueueSize; }

    Diagnostics& diagnostics_;
    const ReceiveQueueTexts texts_;
    mutable platform::Mutex mutex_;
    std::array<Entry, kReceiveQueueSize> slots_ GUARDED_BY(mutex_){};
    std::int32_t count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace core
