#include "comm/tick_runner.h"

#include <chrono>
#include <thread>

namespace comm {

namespace {

// Lets up to that much real time pass while a worker is busy; returns early once none is.
void WaitWhileBusy(const Scheduler& scheduler, std::int64_t milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (scheduler.AnyWorkerBusy() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The saves of a stretch of ticks held back to one write per data file, until released.
class HeldSaves {
  public:
    explicit HeldSaves(core::StoreFiles& files) : files_(files) {}
    ~HeldSaves() { Release(); }
    HeldSaves(const HeldSaves&) = delete;
    HeldSaves& operator=(const HeldSaves&) = delete;
    void Hold() {
        if (held_) return;
        files_.BeginSaveBatch();
        held_ = true;
    }
    void Release() {
        if (!held_) return;
        held_ = false;
        files_.EndSaveBatch();
    }

  private:
    core::StoreFiles& files_;
    bool held_ = false;
};

}  // namespace

void TickRunner::RunTick() {
    clock_.AdvanceMs(msToNextTick_);
    // The timer is armed again when a tick ends, so time spent inside a tick delays the next one.
    msToNextTick_ = kTickMs;
    scheduler_.DevicesCatchUp();
    scheduler_.TimerExec();
}

void TickRunner::Wait(std::int64_t milliseconds) {
    HeldSaves fastForward(storeFiles_);
    while (milliseconds >= msToNextTick_) {
        if (scheduler_.AnyWorkerBusy()) {
            // The saves held back so far land before real time passes.
            fastForward.Release();
            WaitWhileBusy(scheduler_, msToNextTick_);
        } else {
            fastForward.Hold();
            const auto reachable = static_cast<std::uint64_t>((milliseconds - msToNextTick_) / kTickMs + 1);
            if (const std::uint64_t idle = scheduler_.IdleTicksAhead(reachable); idle > 0) {
                // The clock stands at the last of the skipped ticks, as if it had just run.
                const std::int64_t skipped = msToNextTick_ + static_cast<std::int64_t>(idle - 1) * kTickMs;
                clock_.AdvanceMs(skipped);
                scheduler_.SkipTicks(idle);
                milliseconds -= skipped;
                msToNextTick_ = kTickMs;
                continue;
            }
        }
        milliseconds -= msToNextTick_;
        RunTick();
    }
    if (milliseconds > 0) {
        clock_.AdvanceMs(milliseconds);
        msToNextTick_ -= milliseconds;
    }
}

bool TickRunner::Settle(std::int64_t realMilliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMilliseconds);
    while (scheduler_.HasSenderWork()) {
        if (std::chrono::steady_clock::now() + std::chrono::milliseconds(msToNextTick_) > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(msToNextTick_));
        RunTick();
    }
    return true;
}

}  // namespace comm
