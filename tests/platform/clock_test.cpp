#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/manual_clock.h"

namespace platform {
namespace {

struct StampCase {
    LocalTime time;
    std::int64_t seconds;
};

TEST(Clock, SecondsSince1970RoundTripsCalendarDates) {
    // The rows sit on edges: the epoch, a leap day in a century year that 400 divides, the second
    // before the epoch, and 4294967296, which is 2^32 and so one more than an unsigned 32-bit
    // count can hold.
    const StampCase cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{2025, 3, 21, 9, 5, 3}, 1742547903},
        {{2000, 2, 29, 23, 59, 59}, 951868799},
        {{2106, 2, 7, 6, 28, 16}, 4294967296},
        {{1969, 12, 31, 23, 59, 59}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsSince1970(c.time), c.seconds) << c.time.year;
        const LocalTime back = LocalTimeFromSeconds(c.seconds);
        EXPECT_EQ(back.year, c.time.year);
        EXPECT_EQ(back.month, c.time.month);
        EXPECT_EQ(back.day, c.time.day);
        EXPECT_EQ(back.hour, c.time.hour);
        EXPECT_EQ(back.minute, c.time.minute);
        EXPECT_EQ(back.second, c.time.second);
    }
    EXPECT_EQ(LocalTimeFromSeconds(1742547903).dayOfWeek, 5);  // a Friday
}

// A year before 1900 gets no stamp of its own: LocalStamp32 gives 0, and StampTime then yields the
// start of 1970 although the clock holds 1899.
TEST(Clock, StampIsZeroAndLogTimeIsEpochBefore1900) {
    ManualClock clock(LocalTime{1899, 12, 31, 23, 0, 0});
    EXPECT_EQ(LocalStamp32(clock), 0u);
    const LocalTime stamp = StampTime(clock);
    EXPECT_EQ(stamp.year, 1970);
    EXPECT_EQ(stamp.month, 1);
    EXPECT_EQ(stamp.hour, 0);

    // One second past 2^32: the full count is 4294967297, and its low half is 1.
    clock.Set(LocalTime{2106, 2, 7, 6, 28, 17});
    EXPECT_EQ(LocalStamp32(clock), 1u) << "the stamp keeps the low 32 bits";
}

// 1500 ms from 23:59:59.000 carry through every field up to the year and give 00:00:00.500 on 1
// January 2026. Ticks are compared as a difference, so no start value is assumed.
TEST(ManualClock, SleepAdvancesTimeAndTicks) {
    ManualClock clock(LocalTime{2025, 12, 31, 23, 59, 59});
    const std::uint64_t tick = clock.TickCountMs();
    clock.SleepMs(1500);
    const LocalTime now = clock.NowLocal();
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.second, 0);
    EXPECT_EQ(now.millisecond, 500);
    EXPECT_EQ(clock.TickCountMs() - tick, 1500u);
}

TEST(ManualClock, SystemTimeIsSetFromUtcThroughTheZoneBias) {
    ManualClock clock;
    // The biases are minutes added to local time to get UTC: 300 - 60 = 240, so 16:00 UTC must
    // read as 12:00.
    clock.SetTimeZone(300, -60, true);  // US Eastern, daylight time: UTC = local + 4 h
    const ClockSetResult result = clock.SetSystemTimeUtc(LocalTime{2025, 7, 1, 16, 0, 0});
    EXPECT_TRUE(result.systemClockSet());
    EXPECT_EQ(result.offsetMs, 0);
    EXPECT_EQ(clock.NowLocal().hour, 12);
}

// A refused setting is kept as an offset to the clock's own time. That time stays at 10:00:00
// here, so 10:00:30 gives +30000 ms and 9:59:50 gives -10000 ms, not the -40000 ms that a
// comparison with the corrected reading would give.
TEST(ManualClock, RefusedSettingStillCorrectsTheReadingsAndReportsTheOffset) {
    ManualClock clock(LocalTime{2025, 7, 1, 10, 0, 0});
    const std::uint64_t tick = clock.TickCountMs();
    clock.RefuseSystemTime(true);
    const ClockSetResult first = clock.SetSystemTimeUtc(LocalTime{2025, 7, 1, 10, 0, 30});
    EXPECT_EQ(first.outcome, ClockSetOutcome::kOffsetKept);
    EXPECT_EQ(first.offsetMs, 30000);
    const ClockSetResult second = clock.SetSystemTimeUtc(LocalTime{2025, 7, 1, 9, 59, 50});
    EXPECT_EQ(second.offsetMs, -10000) << "offsets add up against the uncorrected time";
    EXPECT_EQ(clock.NowLocal().second, 50);
    EXPECT_EQ(clock.TickCountMs(), tick) << "setting the clock never moves the tick count";

    EXPECT_EQ(clock.SetSystemTimeUtc(LocalTime{2025, 13, 1, 0, 0, 0}).outcome, ClockSetOutcome::kInvalidTime);
    EXPECT_EQ(clock.NowLocal().minute, 59) << "an invalid time changes nothing";
}

// The check is stricter than the conversions: 1969 is rejected although SecondsSince1970 turns it
// into -1 above. 2000 has a 29 February because 400 divides it, 2100 has none, and second 60 is
// refused, so a leap second does not count as valid.
TEST(Clock, CalendarTimesAreChecked) {
    struct Case {
        LocalTime time;
        bool valid;
    };
    const Case cases[] = {
        {{2024, 2, 29, 23, 59, 59}, true}, {{2023, 2, 29, 12, 0, 0}, false},    {{2000, 2, 29, 0, 0, 0}, true},
        {{2100, 2, 29, 0, 0, 0}, false},   {{2025, 4, 31, 0, 0, 0}, false},     {{2025, 12, 31, 24, 0, 0}, false},
        {{2025, 1, 1, 0, 60, 0}, false},   {{2025, 1, 1, 0, 0, 60}, false},     {{2025, 0, 1, 0, 0, 0}, false},
        {{2025, 1, 0, 0, 0, 0}, false},    {{1969, 12, 31, 23, 59, 59}, false}, {{1970, 1, 1, 0, 0, 0}, true},
        {{2025, 1, 1, -1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCalendarTime(c.time), c.valid)
            << c.time.year << "-" << c.time.month << "-" << c.time.day << " " << c.time.hour << ":" << c.time.minute;
    }
}

// Spins (real time) until the condition holds; false after about ten seconds.
template <typename Condition>
bool Eventually(Condition condition) {
    // 100000 rounds of at least 100 microseconds make the ten seconds. The condition is asked once
    // more after the loop, so it must bear repeated calls and still hold at the last one.
    for (int i = 0; i < 100000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
    return condition();
}

TEST(ManualClock, DeviceThreadPauseLastsUntilTheDriverHasMovedTheClockFarEnough) {
    ManualClock clock;
    const std::uint64_t start = clock.TickCountMs();
    std::atomic<bool> done{false};
    // Starts as true so that the false expected at the end can only come from WaitMs. It is a
    // plain bool and may be read only after join; done is atomic because it is read while the
    // thread still runs.
    bool woken = true;
    std::thread device([&] {
        woken = clock.WaitMs(100, [] { return false; });
        done = true;
    });
    // The pause must be listed before the clock moves. If AdvanceMs(60) came first, the pause
    // would end at start + 160, the later 40 ms would not reach that, and join would hang.
    ASSERT_TRUE(Eventually([&] { return clock.Waiters() == 1; }));
    EXPECT_EQ(clock.FirstWaitEndMs(), start + 100);
    EXPECT_EQ(clock.TickCountMs(), start) << "a pause never moves the clock";
    clock.AdvanceMs(60);
    clock.WakeWaiters();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done) << "60 of 100 ms have passed";
    // 60 + 40 reaches the end at start + 100. No WakeWaiters follows, so AdvanceMs itself has to
    // release the thread.
    clock.AdvanceMs(40);
    device.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(woken);
    EXPECT_EQ(clock.Waiters(), 0);
    EXPECT_FALSE(clock.FirstWaitEndMs().has_value());
}

TEST(ManualClock, ThreadWaitsOnlyForATimeYetToComeAndWhileItsConditionIsNotGiven) {
    ManualClock clock;
    std::atomic<bool> flag{false};
    std::atomic<std::thread::id> id{};
    std::thread device([&] {
        id = std::this_thread::get_id();
        (void)clock.WaitMs(100, [&] { return flag.load(); });
        (void)clock.WaitMs(100, [] { return false; });
    });
    ASSERT_TRUE(Eventually([&] { return clock.Waiters() == 1; }));
    EXPECT_TRUE(clock.ThreadWaits(id.load()));
    EXPECT_FALSE(clock.ThreadWaits(std::this_thread::get_id())) << "another thread waits for nothing";
    // Its condition given but the thread not yet back: it waits no more, though the pause is still listed.
    flag = true;
    // The flag was set without a WakeWaiters call, so ThreadWaits has to ask the condition itself
    // and cannot rely on the thread having noticed.
    EXPECT_FALSE(clock.ThreadWaits(id.load()));
    clock.WakeWaiters();
    // The second pause: once the clock has reached its end, it is due, not waited for.
    ASSERT_TRUE(Eventually([&] { return clock.Waiters() == 1 && clock.ThreadWaits(id.load()); }));
    clock.AdvanceMs(100);
    EXPECT_FALSE(clock.ThreadWaits(id.load()));
    device.join();
    EXPECT_FALSE(clock.ThreadWaits(id.load()));
}

TEST(ManualClock, WakeUpEndsAPauseWithoutTime) {
    ManualClock clock;
    std::atomic<bool> flag{false};
    bool woken = false;
    std::thread device([&] { woken = clock.WaitMs(1000, [&] { return flag.load(); }); });
    ASSERT_TRUE(Eventually([&] { return clock.Waiters() == 1; }));
    // Set before the wake-up: a thread woken while the flag is still false would go back to
    // waiting, with no further call to wake it.
    flag = true;
    clock.WakeWaiters();
    device.join();
    EXPECT_TRUE(woken);
    EXPECT_TRUE(clock.WaitMs(1000, [] { return true; })) << "a condition already true does not wait at all";
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The zone of a test, restored afterwards.
class ScopedZone {
  public:
    // The old text is copied into saved_ before setenv, because the pointer from getenv may not
    // survive a change of the variable. tzset makes the C library take over the new zone.
    explicit ScopedZone(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        // An unset TZ need not mean the same zone as an empty one, so the two are restored
        // differently.
        if (had_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool had_ = false;
    std::string saved_;
};

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// In place of the system's setter: refuses with the scripted error (as an unprivileged process is refused)
// or records what it was asked to set.
int scriptedError = 0;
std::int64_t recordedUtcMs = -1;
// Returns 0 for success or an errno value, which the tests expect back in ClockSetResult::error. A
// refused call leaves recordedUtcMs alone.
int ScriptedSetter(std::int64_t utcMs) {
    if (scriptedError != 0) return scriptedError;
    recordedUtcMs = utcMs;
    return 0;
}

TEST(RealClock, RefusedSystemClockGivesAnOffsetThatEveryReadingCarries) {
    const ScopedZone zone("UTC0");
    scriptedError = EPERM;
    RealClock clock(ScriptedSetter);
    clock.SetSystemClockAllowed(true);
    const std::int64_t target = SystemSeconds() + 3600 + 30;
    const ClockSetResult result = clock.SetSystemTimeUtc(LocalTimeFromSeconds(target));
    EXPECT_EQ(result.outcome, ClockSetOutcome::kOffsetKept);
    EXPECT_EQ(result.error, EPERM);
    EXPECT_NEAR(static_cast<double>(result.offsetMs), 3630000.0, 2000.0);
    EXPECT_NEAR(static_cast<double>(SecondsSince1970(clock.NowLocal())), static_cast<double>(target), 2.0);
    EXPECT_NEAR(static_cast<double>(LocalStamp32(clock)), static_cast<double>(target), 2.0)
        << "record stamps carry the corrected time";

    // A second correction replaces the first instead of adding to it.
    const std::int64_t earlier = SystemSeconds() - 600;
    EXPECT_NEAR(static_cast<double>(clock.SetSystemTimeUtc(LocalTimeFromSeconds(earlier)).offsetMs), -600000.0, 2000.0);
    EXPECT_NEAR(static_cast<double>(SecondsSince1970(clock.NowLocal())), static_cast<double>(earlier), 2.0);
}

TEST(RealClock, AcceptedSettingGoesToTheSystemClockAndDropsTheOffset) {
    const ScopedZone zone("UTC0");
    scriptedError = EPERM;
    RealClock clock(ScriptedSetter);
    clock.SetSystemClockAllowed(true);
    ASSERT_EQ(clock.SetSystemTimeUtc(LocalTimeFromSeconds(SystemSeconds() + 7200)).outcome,
              ClockSetOutcome::kOffsetKept);

    scriptedError = 0;
    recordedUtcMs = -1;
    LocalTime target{2024, 12, 31, 23, 59, 58};
    target.millisecond = 250;
    const ClockSetResult result = clock.SetSystemTimeUtc(target);
    EXPECT_TRUE(result.systemClockSet());
    EXPECT_EQ(result.offsetMs, 0);
    EXPECT_EQ(recordedUtcMs, 1735689598250) << "the time is given to the system as UTC";
    // The setter recorded but did not move the system's clock: with the offset gone the readings are the
    // system's own again.
    EXPECT_NEAR(static_cast<double>(SecondsSince1970(clock.NowLocal())), static_cast<double>(SystemSeconds()), 2.0);

    recordedUtcMs = -1;
    EXPECT_EQ(clock.SetSystemTimeUtc(LocalTime{2025, 2, 30, 0, 0, 0}).outcome, ClockSetOutcome::kInvalidTime);
    EXPECT_EQ(recordedUtcMs, -1) << "an invalid time never reaches the system";
}

// Unless allowed, setting the clock moves only the program's readings: the system is never asked.
TEST(RealClock, ByDefaultOnlyTheProgramsClockIsSet) {
    const ScopedZone zone("UTC0");
    scriptedError = 0;
    recordedUtcMs = -1;
    RealClock clock(ScriptedSetter);
    const std::int64_t target = SystemSeconds() - 7200;
    const ClockSetResult result = clock.SetSystemTimeUtc(LocalTimeFromSeconds(target));
    EXPECT_EQ(result.outcome, ClockSetOutcome::kProgramClockSet);
    EXPECT_FALSE(result.systemClockSet());
    EXPECT_EQ(recordedUtcMs, -1) << "the system clock is left alone";
    EXPECT_NEAR(static_cast<double>(result.offsetMs), -7200000.0, 2000.0);
    EXPECT_NEAR(static_cast<double>(SecondsSince1970(clock.NowLocal())), static_cast<double>(target), 2.0);

    clock.SetSystemClockAllowed(true);
    LocalTime asked{2024, 12, 31, 23, 59, 58};
    EXPECT_TRUE(clock.SetSystemTimeUtc(asked).systemClockSet());
    EXPECT_EQ(recordedUtcMs, 1735689598000);
    clock.SetSystemClockAllowed(false);
    recordedUtcMs = -1;
    EXPECT_EQ(clock.SetSystemTimeUtc(asked).outcome, ClockSetOutcome::kProgramClockSet);
    EXPECT_EQ(recordedUtcMs, -1);
}

TEST(RealClock, PauseEndsAtOnceWhenWokenAndAfterItsTimeOtherwise) {
    RealClock clock;
    EXPECT_FALSE(clock.WaitMs(5, [] { return false; }));
    std::atomic<bool> flag{false};
    bool woken = false;
    // A missed wake-up would keep the thread a minute and run into the test's time limit.
    std::thread device([&] { woken = clock.WaitMs(60000, [&] { return flag.load(); }); });
    // Gives the thread time to enter its pause. If it is slower, the condition is already true
    // when it arrives, and the result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    flag = true;
    clock.WakeWaiters();
    device.join();
    EXPECT_TRUE(woken);
}

TEST(RealClock, DaylightBiasFollowsTheZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    struct Case {
        const char* zone;
        int bias;
        int daylightBias;
    };
    // POSIX zone text counts hours west of Greenwich as positive, so EST5 gives 5 * 60 = 300 and
    // IST-5:30 gives -(5 * 60 + 30) = -330. The daylight hour is reported separately as -60, so
    // the expected values hold on any day of the year.
    const Case cases[] = {{"UTC0", 0, 0}, {"EST5EDT,M3.2.0,M11.1.0", 300, -60}, {"IST-5:30", -330, 0}};
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        RealClock clock;
        EXPECT_EQ(clock.TimeZoneBiasMinutes(), c.bias) << c.zone;
        EXPECT_EQ(clock.DaylightBiasMinutes(), c.daylightBias) << c.zone;
    }
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace platform
