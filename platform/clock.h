#pragma once

#include <cstdint>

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

// The device's clock. Implementations are safe to call from any thread.
class Clock {
  public:
    virtual ~Clock() = default;

    virtual LocalTime NowLocal() const = 0;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual std::uint64_t TickCountMs() const = 0;
    virtual void SleepMs(std::uint32_t milliseconds) = 0;
    // Sets the system clock from a UTC time. Returns false when the platform refuses.
    virtual bool SetSystemTimeUtc(const LocalTime& utc) = 0;
    // Minutes to add to local standard time to get UTC (west of Greenwich is positive).
    virtual int TimeZoneBiasMinutes() const = 0;
    // Minutes added to the bias while daylight saving time is in force (usually -60).
    virtual int DaylightBiasMinutes() const = 0;
    virtual bool IsDaylightTime() const = 0;
};

// Seconds since 1 January 1970 of a local time taken as calendar time (no zone applied).
std::int64_t SecondsSince1970(const LocalTime& time);
// The inverse of SecondsSince1970.
LocalTime LocalTimeFromSeconds(std::int64_t seconds);

// The record time stamp: local seconds since 1970, low 32 bits; 0 when the clock's year is before 1900.
std::uint32_t LocalStamp32(const Clock& clock);
// The local time printed in log stamps: calendar time zero when the clock's year is before 1900.
LocalTime StampTime(const Clock& clock);

// The host's real clock (local time from the process's time zone).
class RealClock final : public Clock {
  public:
    LocalTime NowLocal() const override;
    std::uint64_t TickCountMs() const override;
    void SleepMs(std::uint32_t milliseconds) override;
    bool SetSystemTimeUtc(const LocalTime& utc) override;
    int TimeZoneBiasMinutes() const override;
    int DaylightBiasMinutes() const override;
    bool IsDaylightTime() const override;
};

}  // namespace platform
