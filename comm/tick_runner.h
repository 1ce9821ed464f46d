#pragma once

#include <cstdint>
#include <optional>

#include "comm/scheduler.h"
#include "core/saves/store_files.h"
#include "platform/manual_clock.h"

namespace comm {

// The window timer of a program that keeps its own clock (the headless program): a tick at every 100 ms of
// that clock, the first 10 ms after the start, the next 100 ms after a tick ends.
//
// Program time passes at once while no worker is busy: the ticks in which nothing can happen are left out
// in one step (every job that depends on time alone still runs at its tick), and the saves of such a
// stretch are held back to one write per data file, since no real time passes meanwhile. While a worker is
// busy, time passes at real speed, so a healthy transfer is never cut off by a watchdog that program time
// has outrun. Main thread only; everything referenced must outlive the runner.
class TickRunner {
  public:
    TickRunner(Scheduler& scheduler, platform::ManualClock& clock, core::StoreFiles& storeFiles)
        : scheduler_(scheduler), clock_(clock), storeFiles_(storeFiles) {}

    // Lets that much program time pass, running the ticks that fall into it.
    void Wait(std::int64_t milliseconds);

    // Runs ticks at real speed until no worker is busy and nothing a sender can send is queued, or that much
    // real time has passed. True when the senders settled.
    bool Settle(std::int64_t realMilliseconds);

    // Program time until the next tick is due.
    std::int64_t MsToNextTick() const { return msToNextTick_; }

  private:
    void RunTick();

    Scheduler& scheduler_;
    platform::ManualClock& clock_;
    core::StoreFiles& storeFiles_;
    std::int64_t msToNextTick_ = 10;
};

}  // namespace comm
