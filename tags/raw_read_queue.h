#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/logs/diagnostics.h"
#include "core/queues/receive_queue.h"
#include "core/records/record_layout.h"

namespace tags {

inline constexpr int kRawReadSlots = core::kReceiveQueueSize;
inline constexpr int kRawReadDataSize = 152;  // up to 151 data bytes and a zero

// One raw read as the RF reader thread delivers it. It lives in memory only, but it is kept a plain
// record with a fixed layout so that it can be copied whole in and out of the queue.
struct RawTagRead {
    std::int32_t inUse;      // 1 while the slot holds an unprocessed read
    std::int32_t source;     // device code of the reader (12 for the handheld RF reader); not used by the intake
    std::int32_t encoding;   // how data is encoded: 0 six-bit text, 3 hex text, 4 one six-bit value per byte
    std::uint32_t readTime;  // local seconds since 1970 (low 32 bits) of the read cycle; 0 before 1900
    std::uint8_t data[kRawReadDataSize];
    std::int32_t length;  // number of data bytes; not trusted by the intake (clamped before decoding)
};

static_assert(core::kIsFileRecord<RawTagRead>);
static_assert(sizeof(RawTagRead) == 172);
static_assert(offsetof(RawTagRead, inUse) == 0);
static_assert(offsetof(RawTagRead, source) == 4);
static_assert(offsetof(RawTagRead, encoding) == 8);
static_assert(offsetof(RawTagRead, readTime) == 12);
static_assert(offsetof(RawTagRead, data) == 16);
static_assert(offsetof(RawTagRead, length) == 168);

// The 100-slot queue between the RF reader thread and the tag intake. It lives in memory only; at
// construction every slot is free.
//
// One lock makes the four operations mutually exclusive: the reader thread calls AddMessageRFComm, the
// main thread the others. A slot is fully written before it counts as occupied. Data Traps are raised
// after the lock is released, so a Data Trap box never holds up the reader thread.
class RawReadQueue {
  public:
    explicit RawReadQueue(core::Diagnostics& diagnostics);

    // Copies the read into the lowest free slot, marks it in use and returns the slot index; none when all
    // 100 slots are occupied (the read is lost without a message). Reader thread.
    [[nodiscard]] std::optional<int> AddMessageRFComm(const RawTagRead& read) { return queue_.Add(read); }

    // The slot of the oldest unprocessed read (smallest readTime, unsigned; the lower slot among equal
    // times), or -1 when the queue is empty.
    [[nodiscard]] int FindNextMessageRFComm() const { return queue_.FindNext(); }

    // A copy of the slot. An index outside 0-99 raises "Message index error - GetMessageQueRFComm" and
    // gives a copy of slot 0.
    [[nodiscard]] RawTagRead GetMessageQueRFComm(int index) const { return queue_.Get(index); }

    // Frees the slot. An index outside 0-99 raises "Message index error - RemoveMessageRFComm", a free
    // slot "Removing unused record - RemoveMessageRFComm"; neither changes anything.
    void RemoveMessageRFComm(int index) { queue_.Remove(index); }

    // The number of occupied slots: the intake's cheap test for an empty queue.
    [[nodiscard]] int Count() const { return queue_.Count(); }
    [[nodiscard]] bool Empty() const { return Count() <= 0; }

  private:
    core::ReceiveQueue<RawTagRead> queue_;
};

}  // namespace tags
