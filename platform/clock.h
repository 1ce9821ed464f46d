#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/mutex.h"

namespace platform {

// Broken-down local time, as the device clock shows it.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday
};

// What became of a request to set the clock.
enum class ClockSetOutcome {
    kSystemClockSet,  // the system clock shows the time now
    // The system refused (on Linux only a process with CAP_SYS_TIME may set it): the clock keeps the difference
    // and adds it to every reading from now on, so the program's records and reports carry the time given.
    kOffsetKept,
    kInvalidTime,  // the time given is no calendar time (month 13, 24 o'clock, before 1970): nothing changed
    // The clock keeps the program's time only (the system clock is not the program's to set): it keeps the
    // difference as for kOffsetKept, without asking the system.
    kProgramClockSet,
};

struct ClockSetResult {
    ClockSetOutcome outcome = ClockSetOutcome::kInvalidTime;
    int error = 0;              // errno of the system's refusal (kOffsetKept)
    std::int64_t offsetMs = 0;  // what the clock adds to the system's time from now on (kOffsetKept, kProgramClockSet)

    bool systemClockSet() const { return outcome == ClockSetOutcome::kSystemClockSet; }
};

// True for a time of the calendar from 1970 on: month 1-12, a day of that month, 0-23 h, 0-59 min and s,
// 0-999 ms.
bool IsCalendarTime(const LocalTime& time);

// The device's clock. Implementations are safe to call from any thread.
class Clock {
  public:
    virtual ~Clock() = default;

    virtual LocalTime NowLocal() const = 0;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual std::uint64_t TickCountMs() const = 0;
    virtual void SleepMs(std::uint32_t milliseconds) = 0;
    // Sets the clock from a UTC time: the system clock when the platform allows it, otherwise the readings of
    // this clock through an offset. A time that is no calendar time changes nothing.
    virtual ClockSetResult SetSystemTimeUtc(const LocalTime& utc) = 0;
    // Minutes to add to local standard time to get UTC (west of Greenwich is positive).
    virtual int TimeZoneBiasMinutes() const = 0;
    // Minutes added to the bias while daylight saving time is in force (usually -60).
    virtual int DaylightBiasMinutes() const = 0;
    virtual bool IsDaylightTime() const = 0;

    // A device thread's pause: returns once `milliseconds` of this clock's time have passed, or sooner
    // when `woken()` gives true (tested at the start and after every WakeWaiters call; it must be quick
    // and must not call the clock). Unlike SleepMs it never moves a clock on: on a clock that a test or a
    // headless run drives, the pause lasts until the driver has moved the clock far enough. Returns
    // woken(). Any thread.
    virtual bool WaitMs(std::uint32_t milliseconds, const std::function<bool()>& woken) const;
    // Makes every WaitMs in progress test its condition again. Any thread.
    virtual void WakeWaiters() const {}
    // True while a WaitMs whose time has come has not yet returned to its thread (a thread that the clock
    // has let go but that has not run yet). A clock that moves by itself never holds one back: false.
    virtual bool WaitsDue() const { return false; }
    // True while that thread pauses in WaitMs for a time of this clock yet to come, its condition not given:
    // what a driver that moves the clock waits for before it moves it. A clock that moves by itself is never
    // waited for: false.
    virtual bool ThreadWaits(std::thread::id /*thread*/) const { return false; }
};

// Seconds since 1 January 1970 of a local time taken as calendar time (no zone applied).
std::int64_t SecondsSince1970(const LocalTime& time);
// The inverse of SecondsSince1970.
LocalTime LocalTimeFromSeconds(std::int64_t seconds);

// The record time stamp: local seconds since 1970, low 32 bits; 0 when the clock's year is before 1900.
std::uint32_t LocalStamp32(const Clock& clock);
// The local time printed in log stamps: calendar time zero when the clock's year is before 1900.
LocalTime StampTime(const Clock& clock);

// Sets the system's real-time clock to that many milliseconds since 1970 UTC; 0 or the errno.
using SystemClockSetter = int (*)(std::int64_t utcMs);
int SetSystemRealTimeClock(std::int64_t utcMs);

// The host's real clock (local time from the process's time zone), corrected by an offset it keeps. Setting
// it moves only that offset unless the system clock may be set (SetSystemClockAllowed): then the system clock
// is asked, and the offset is kept only when the system refuses.
class RealClock final : public Clock {
  public:
    // setter: what sets the system clock (tests pass one that refuses or records).
    explicit RealClock(SystemClockSetter setter = SetSystemRealTimeClock);

    // Whether SetSystemTimeUtc sets the machine's system clock (off until allowed). Any thread.
    void SetSystemClockAllowed(bool allowed);

    LocalTime NowLocal() const override;
    std::uint64_t TickCountMs() const override;
    void SleepMs(std::uint32_t milliseconds) override;
    ClockSetResult SetSystemTimeUtc(const LocalTime& utc) override;
    int TimeZoneBiasMinutes() const override;
    int DaylightBiasMinutes() const override;
    bool IsDaylightTime() const override;
    bool WaitMs(std::uint32_t milliseconds, const std::function<bool()>& woken) const override;
    void WakeWaiters() const override;

  private:
    // The system's time with the offset applied, in milliseconds since 1970 UTC.
    std::int64_t CorrectedUtcMs() const;

    const SystemClockSetter setter_;
    std::atomic<bool> systemClockAllowed_{false};
    std::atomic<std::int64_t> offsetMs_{0};
    // Guards no data: it orders a wake-up after a waiter's test of its condition (WakeWaiters).
    mutable platform::Mutex waitMutex_;
    mutable std::condition_variable waitChanged_;
};

}  // namespace platform
