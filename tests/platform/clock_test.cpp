#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/manual_clock.h"

namespace platform {
namespace {

struct StampCase {
    LocalTime time;
    std::int64_t seconds;
};

TEST(Clock, SecondsSince1970RoundTripsCalendarDates) {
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

TEST(Clock, StampIsZeroAndLogTimeIsEpochBefore1900) {
    ManualClock clock(LocalTime{1899, 12, 31, 23, 0, 0});
    EXPECT_EQ(LocalStamp32(clock), 0u);
    const LocalTime stamp = StampTime(clock);
    EXPECT_EQ(stamp.year, 1970);
    EXPECT_EQ(stamp.month, 1);
    EXPECT_EQ(stamp.hour, 0);

    clock.Set(LocalTime{2106, 2, 7, 6, 28, 17});
    EXPECT_EQ(LocalStamp32(clock), 1u) << "the stamp keeps the low 32 bits";
}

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
    clock.SetTimeZone(300, -60, true);  // US Eastern, daylight time: UTC = local + 4 h
    ASSERT_TRUE(clock.SetSystemTimeUtc(LocalTime{2025, 7, 1, 16, 0, 0}));
    EXPECT_EQ(clock.NowLocal().hour, 12);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(RealClock, DaylightBiasFollowsTheZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    struct Case {
        const char* zone;
        int bias;
        int daylightBias;
    };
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
