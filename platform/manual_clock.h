#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <optional>
#include <thread>

#include "platform/clock.h"
#include "platform/mutex.h"

namespace platform {

// A clock that moves only when told: the headless program's own time (a whole day's script runs in
// seconds), the report tool's given "now", and the tests' time. Sleeping advances it instead of waiting; the
// pauses of device threads (WaitMs) last until the driver has advanced it far enough, so the driver decides
// when a device thread's time has come.
// Setting it from a UTC time moves its readings as the real clock's do; by default it acts as a system clock
// the program may set, and after RefuseSystemTime(true) as one it may not (then it reports the offset it keeps).
// Safe to use from several threads.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(LocalTime start = LocalTime{2025, 3, 21, 9, 5, 3});

    void Set(const LocalTime& local);
    void AdvanceMs(std::int64_t milliseconds);
    void SetTimeZone(int biasMinutes, int daylightBiasMinutes, bool daylight);
    void RefuseSystemTime(bool refuse);

    LocalTime NowLocal() const override;
    std::uint64_t TickCountMs() const override;
    void SleepMs(std::uint32_t milliseconds) override;
    ClockSetResult SetSystemTimeUtc(const LocalTime& utc) override;
    int TimeZoneBiasMinutes() const override;
    int DaylightBiasMinutes() const override;
    bool IsDaylightTime() const override;
    bool WaitMs(std::uint32_t milliseconds, const std::function<bool()>& woken) const override;
    void WakeWaiters() const override;

    // For a driver that lets device threads catch up: how many threads pause in WaitMs now, and the tick
    // count (TickCountMs) at which the first of those pauses ends.
    int Waiters() const;
    bool WaitsDue() const override;
    // The thread's condition is tested here too, on the caller's thread: a device thread's conditions read
    // only atomics.
    bool ThreadWaits(std::thread::id thread) const override;
    std::optional<std::uint64_t> FirstWaitEndMs() const;

  private:
    mutable platform::Mutex mutex_;
    mutable std::condition_variable advanced_;
    struct Waiter {
        std::thread::id thread;
        const std::function<bool()>* woken;  // lives on the waiting thread while its entry is here
    };
    mutable std::multimap<std::uint64_t, Waiter> waitEnds_
        GUARDED_BY(mutex_);                        // the end tick of every pause in progress
    std::int64_t localMs_ GUARDED_BY(mutex_) = 0;  // local time, milliseconds since 1970 (calendar arithmetic)
    std::uint64_t tickMs_ GUARDED_BY(mutex_) = 0;
    int biasMinutes_ GUARDED_BY(mutex_) = 0;
    int daylightBiasMinutes_ GUARDED_BY(mutex_) = -60;
    bool daylight_ GUARDED_BY(mutex_) = false;
    bool refuseSystemTime_ GUARDED_BY(mutex_) = false;
    std::int64_t offsetMs_ GUARDED_BY(mutex_) = 0;  // what the readings are moved by since the last accepted setting
};

}  // namespace platform
