#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian), valid for any year.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year from 0: 1 March gives 0 and 1 April (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days. For 1970-01-01 the era is 4 and doe 135080, so 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

LocalTime FromTm(const std::tm& tm, int millisecond) {
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = millisecond;
    t.dayOfWeek = tm.tm_wday;
    return t;
}

}  // namespace

// No zone is applied, so UTC fields give UTC seconds, which SetSystemTimeUtc relies on.
// Milliseconds are dropped.
std::int64_t SecondsSince1970(const LocalTime& time) {
    const std::int64_t days =
        DaysFromCivil(time.year, static_cast<unsigned>(time.month), static_cast<unsigned>(time.day));
    return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

LocalTime LocalTimeFromSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a step back: -1 becomes day -1 with
    // 86399 seconds, the last second of 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days (inverse of DaysFromCivil).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March; 10 and 11 are January and February, whose calendar year is one
    // higher, as added below.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    LocalTime t;
    t.year = static_cast<int>(y + (m <= 2));
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);
    // The remainder can be as low as -6; adding 11 keeps it positive and puts day 0 on 4. Day -1
    // gives 10 % 7 = 3, a Wednesday.
    t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return t;
}

bool IsCalendarTime(const LocalTime& time) {
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it is used as an index into the table.
    if (time.year < 1970 || time.month < 1 || time.month > 12 || time.day < 1) return false;
    const bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
    const int days = kDaysInMonth[time.month - 1] + (time.month == 2 && leap ? 1 : 0);
    return time.day <= days && time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
           time.second >= 0 && time.second <= 59 && time.millisecond >= 0 && time.millisecond <= 999;
}

std::uint32_t LocalStamp32(const Clock& clock) {
    const LocalTime now = clock.NowLocal();
    if (now.year < 1900) return 0;
    // Years 1900 to 1969 give negative seconds, of which the low 32 bits are kept: -1 becomes
    // 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(SecondsSince1970(now)));
}

LocalTime StampTime(const Clock& clock) {
    const LocalTime now = clock.NowLocal();
    if (now.year < 1900) return LocalTimeFromSeconds(0);
    return now;
}

int SetSystemRealTimeClock(std::int64_t utcMs) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(utcMs / 1000);
    // 1500 ms becomes 1 s and 500000000 ns. SetSystemTimeUtc passes no negative value, as
    // IsCalendarTime refuses years before 1970.
    ts.tv_nsec = static_cast<long>(utcMs % 1000) * 1000000;
    return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
}

// A null setter falls back to the system's own, so setter_ can be called without a test.
RealClock::RealClock(SystemClockSetter setter) : setter_(setter ? setter : SetSystemRealTimeClock) {}

namespace {
std::int64_t SystemUtcMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

std::int64_t RealClock::CorrectedUtcMs() const { return SystemUtcMs() + offsetMs_.load(std::memory_order_acquire); }

LocalTime RealClock::NowLocal() const {
    const std::int64_t utcMs = CorrectedUtcMs();
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return FromTm(tm, static_cast<int>(utcMs % 1000));
}

std::uint64_t RealClock::TickCountMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

void RealClock::SleepMs(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void RealClock::SetSystemClockAllowed(bool allowed) { systemClockAllowed_.store(allowed, std::memory_order_release); }

ClockSetResult RealClock::SetSystemTimeUtc(const LocalTime& utc) {
    ClockSetResult result;
    if (!IsCalendarTime(utc)) return result;
    const std::int64_t targetMs = SecondsSince1970(utc) * 1000 + utc.millisecond;
    if (!systemClockAllowed_.load(std::memory_order_acquire)) {
        result.offsetMs = targetMs - SystemUtcMs();
        offsetMs_.store(result.offsetMs, std::memory_order_release);
        result.outcome = ClockSetOutcome::kProgramClockSet;
        return result;
    }
    result.error = setter_(targetMs);
    if (result.error == 0) {
        offsetMs_.store(0, std::memory_order_release);
        result.outcome = ClockSetOutcome::kSystemClockSet;
        return result;
    }
    // The offset is taken against the system's own time, which keeps running: from now on every reading
    // is the system's time plus the difference.
    result.offsetMs = targetMs - SystemUtcMs();
    offsetMs_.store(result.offsetMs, std::memory_order_release);
    result.outcome = ClockSetOutcome::kOffsetKept;
    return result;
}

namespace {
long GmtOffsetSeconds(std::time_t now, bool* daylight) {
    std::tm tm{};
    localtime_r(&now, &tm);
    if (daylight) *daylight = tm.tm_isdst > 0;
    return tm.tm_gmtoff;
}
}  // namespace

int RealClock::TimeZoneBiasMinutes() const {
    bool daylight = false;
    const long offset = GmtOffsetSeconds(static_cast<std::time_t>(CorrectedUtcMs() / 1000), &daylight);
    // tm_gmtoff includes daylight time; the bias is that of standard time.
    const long standard = daylight ? offset - 3600 : offset;
    // tm_gmtoff is positive east of Greenwich, the bias positive west of it. Five hours west in
    // daylight time, -14400 becomes -18000 and the bias 300.
    return static_cast<int>(-standard / 60);
}

int RealClock::DaylightBiasMinutes() const {
    // A zone with daylight saving time has two offsets in a year; the bias is their difference (usually
    // -60), and 0 for a zone without daylight time.
    const std::time_t now = static_cast<std::time_t>(CorrectedUtcMs() / 1000);
    std::tm tm{};
    localtime_r(&now, &tm);
    long lowest = tm.tm_gmtoff;
    long highest = tm.tm_gmtoff;
    // Noon on the 15th of each month is probed, with tm_isdst at -1 so that mktime finds out
    // whether daylight time applies. Offsets of -18000 and -14400 give -60.
    for (int month = 0; month < 12; ++month) {
        std::tm probe{};
        probe.tm_year = tm.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 15;
        probe.tm_hour = 12;
        probe.tm_isdst = -1;
        const std::time_t t = std::mktime(&probe);
        std::tm local{};
        localtime_r(&t, &local);
        lowest = std::min(lowest, local.tm_gmtoff);
        highest = std::max(highest, local.tm_gmtoff);
    }
    return static_cast<int>(-(highest - lowest) / 60);
}

bool Clock::WaitMs(std::uint32_t milliseconds, const std::function<bool()>& woken) const {
    // A clock without its own wake-up tests the condition every few milliseconds of real time.
    constexpr std::uint32_t kSliceMs = 5;
    const std::uint64_t start = TickCountMs();
    // The condition is tested before the time, so one already met gives true even for a wait of 0
    // ms. The last slice is cut to the time left.
    while (!woken()) {
        const std::uint64_t passed = TickCountMs() - start;
        if (passed >= milliseconds) return false;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<std::uint64_t>(kSliceMs, milliseconds - passed)));
    }
    return true;
}

bool RealClock::WaitMs(std::uint32_t milliseconds, const std::function<bool()>& woken) const {
    platform::MutexLock lock(waitMutex_);
    return lock.WaitFor(waitChanged_, std::chrono::milliseconds(milliseconds), woken);
}

void RealClock::WakeWaiters() const {
    // Taking the lock orders the wake-up after a waiter's test of its condition: none is missed.
    { platform::MutexLock lock(waitMutex_); }
    waitChanged_.notify_all();
}

bool RealClock::IsDaylightTime() const {
    bool daylight = false;
    // Judged at the corrected time, so the answer fits what NowLocal shows after a refused
    // setting.
    GmtOffsetSeconds(static_cast<std::time_t>(CorrectedUtcMs() / 1000), &daylight);
    return daylight;
}

}  // namespace platform
