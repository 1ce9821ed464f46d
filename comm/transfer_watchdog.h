#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace comm {

// The start of a worker's transfer, for the watchdog that cuts off a transfer that has stalled. Measured on
// the clock's tick count (milliseconds that never go backwards), so a transfer is cut off after the same
// time whether or not the clock is set meanwhile.
//
// Started and Stopped are for the worker thread; RunningLongerThan for the scheduler. The clock must outlive
// the watchdog.
class TransferWatchdog {
  public:
    explicit TransferWatchdog(const platform::Clock& clock) : clock_(clock) {}

    // A connection has been made: the transfer starts now.
    void Started() { startMs_.store(static_cast<std::int64_t>(clock_.TickCountMs()), std::memory_order_release); }
    // The attempt is over (the start goes back to "none").
    void Stopped() { startMs_.store(kNone, std::memory_order_release); }

    // True while a transfer has been running for more than that many milliseconds.
    bool RunningLongerThan(std::int64_t milliseconds) const {
        const std::int64_t start = startMs_.load(std::memory_order_acquire);
        return start != kNone && static_cast<std::int64_t>(clock_.TickCountMs()) - start > milliseconds;
    }

  private:
    static constexpr std::int64_t kNone = -1;
    const platform::Clock& clock_;
    std::atomic<std::int64_t> startMs_{kNone};
};

}  // namespace comm
