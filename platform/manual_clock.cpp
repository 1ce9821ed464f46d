#include "platform/manual_clock.h"

#include <cerrno>

namespace platform {

ManualClock::ManualClock(LocalTime start) { Set(start); }

void ManualClock::Set(const LocalTime& local) {
    platform::MutexLock lock(mutex_);
    localMs_ = SecondsSince1970(local) * 1000 + local.millisecond;
}

void ManualClock::AdvanceMs(std::int64_t milliseconds) {
    {
        platform::MutexLock lock(mutex_);
        localMs_ += milliseconds;
        if (milliseconds > 0) tickMs_ += static_cast<std::uint64_t>(milliseconds);
    }
    advanced_.notify_all();
}

void ManualClock::SetTimeZone(int biasMinutes, int daylightBiasMinutes, bool daylight) {
    platform::MutexLock lock(mutex_);
    biasMinutes_ = biasMinutes;
    daylightBiasMinutes_ = daylightBiasMinutes;
    daylight_ = daylight;
}

LocalTime ManualClock::NowLocal() const {
    platform::MutexLock lock(mutex_);
    std::int64_t seconds = localMs_ / 1000;
    std::int64_t ms = localMs_ % 1000;
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    LocalTime t = LocalTimeFromSeconds(seconds);
    t.millisecond = static_cast<int>(ms);
    return t;
}

std::uint64_t ManualClock::TickCountMs() const {
    platform::MutexLock lock(mutex_);
    return tickMs_;
}

void ManualClock::SleepMs(std::uint32_t milliseconds) { AdvanceMs(milliseconds); }

void ManualClock::RefuseSystemTime(bool refuse) {
    platform::MutexLock lock(mutex_);
    refuseSystemTime_ = refuse;
}

ClockSetResult ManualClock::SetSystemTimeUtc(const LocalTime& utc) {
    ClockSetResult result;
    if (!IsCalendarTime(utc)) return result;
    platform::MutexLock lock(mutex_);
    const int bias = biasMinutes_ + (daylight_ ? daylightBiasMinutes_ : 0);
    const std::int64_t targetMs =
        (SecondsSince1970(utc) - static_cast<std::int64_t>(bias) * 60) * 1000 + utc.millisecond;
    if (refuseSystemTime_) {
        offsetMs_ += targetMs - localMs_;
        result.outcome = ClockSetOutcome::kOffsetKept;
        result.error = EPERM;
        result.offsetMs = offsetMs_;
    } else {
        offsetMs_ = 0;
        result.outcome = ClockSetOutcome::kSystemClockSet;
    }
    localMs_ = targetMs;
    return result;
}

bool ManualClock::WaitMs(std::uint32_t milliseconds, const std::function<bool()>& woken) const {
    platform::MutexLock lock(mutex_);
    const std::uint64_t end = tickMs_ + milliseconds;
    const auto entry = waitEnds_.emplace(end, Waiter{std::this_thread::get_id(), &woken});
    const bool wasWoken = [&]() REQUIRES(mutex_) {
        for (;;) {
            if (woken()) return true;
            if (tickMs_ >= end) return false;
            lock.Wait(advanced_);
        }
    }();
    waitEnds_.erase(entry);
    return wasWoken;
}

void ManualClock::WakeWaiters() const {
    // Taking the lock orders the wake-up after a waiter's test of its condition: none is missed.
    { platform::MutexLock lock(mutex_); }
    advanced_.notify_all();
}

bool ManualClock::WaitsDue() const {
    platform::MutexLock lock(mutex_);
    return !waitEnds_.empty() && waitEnds_.begin()->first <= tickMs_;
}

bool ManualClock::ThreadWaits(std::thread::id thread) const {
    platform::MutexLock lock(mutex_);
    for (const auto& [end, waiter] : waitEnds_) {
        if (waiter.thread == thread && end > tickMs_ && !(*waiter.woken)()) return true;
    }
    return false;
}

int ManualClock::Waiters() const {
    platform::MutexLock lock(mutex_);
    return static_cast<int>(waitEnds_.size());
}

std::optional<std::uint64_t> ManualClock::FirstWaitEndMs() const {
    platform::MutexLock lock(mutex_);
    if (waitEnds_.empty()) return std::nullopt;
    return waitEnds_.begin()->first;
}

int ManualClock::TimeZoneBiasMinutes() const {
    platform::MutexLock lock(mutex_);
    return biasMinutes_;
}

int ManualClock::DaylightBiasMinutes() const {
    platform::MutexLock lock(mutex_);
    return daylightBiasMinutes_;
}

bool ManualClock::IsDaylightTime() const {
    platform::MutexLock lock(mutex_);
    return daylight_;
}

}  // namespace platform
