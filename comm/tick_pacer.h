#pragma once

#include <cstdint>

#include "comm/scheduler.h"
#include "platform/clock.h"

namespace comm {

// The pace of a window timer on a clock that moves by itself: after a tick the timer is armed for the next
// 100 ms, or, when the scheduler says that the coming ticks can change nothing, for the next tick at which
// something is due, the ticks in between counted as run. Every job that depends on time alone (the clock
// requests, the OEM folder scan, the housekeeping, the closed scanner's retry) therefore still runs at its
// tick, while an idle window wakes a few times a minute instead of ten times a second.
//
// What comes from outside while the timer sleeps (a key, a tap, a device event, a control command) calls
// Wake: the timer is armed again for the tick that a timer armed every 100 ms would have run next, so the
// program handles it as soon as it would have without the sleep. Main thread only; the scheduler and the
// clock must outlive the pacer.
class TickPacer {
  public:
    // The longest sleep, in ticks (the housekeeping's period).
    static constexpr std::uint64_t kMostSleepTicks = kCleanUpEveryTicks;

    TickPacer(Scheduler& scheduler, const platform::Clock& clock) : scheduler_(scheduler), clock_(clock) {}

    // A tick has just ended: the milliseconds to arm the timer for (100, or a multiple of 100 when it sleeps).
    std::int64_t AfterTick();
    // The timer has fired: the ticks slept over are counted as run. The caller runs the due tick next.
    void BeforeTick();
    // Something came from outside: when the timer sleeps, the ticks that have passed meanwhile are counted
    // as run and the result is the milliseconds to arm the timer for now (0 to 100); -1 while it is awake
    // (armed for at most 100 ms, which stays as it is).
    std::int64_t Wake();

    // Ticks the timer is armed to sleep over (0: awake).
    std::uint64_t SleepingTicks() const { return sleeping_; }

  private:
    Scheduler& scheduler_;
    const platform::Clock& clock_;
    std::uint64_t sleeping_ = 0;
    std::uint64_t armedAtMs_ = 0;
};

}  // namespace comm
