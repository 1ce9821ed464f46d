#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace platform {

// A clock that moves only when told: the headless program's own time (a whole day's script runs in
// seconds), the report tool's given "now", and the tests' time. Sleeping advances it instead of waiting.
// Safe to use from several threads.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(LocalTime start = LocalTime{2025, 3, 21, 9, 5, 3});

    void Set(const LocalTime& local);
    void AdvanceMs(std::int64_t milliseconds);
    void SetTimeZone(int biasMinutes, int daylightBiasMinutes, bool daylight);

    LocalTime NowLocal() const override;
    std::uint64_t TickCountMs() const override;
    void SleepMs(std::uint32_t milliseconds) override;
    bool SetSystemTimeUtc(const LocalTime& utc) override;
    int TimeZoneBiasMinutes() const override;
    int DaylightBiasMinutes() const override;
    bool IsDaylightTime() const override;

  private:
    mutable std::mutex mutex_;
    std::int64_t localMs_ = 0;  // local time, milliseconds since 1970 (calendar arithmetic)
    std::uint64_t tickMs_ = 0;
    int biasMinutes_ = 0;
    int daylightBiasMinutes_ = -60;
    bool daylight_ = false;
};

}  // namespace platform
