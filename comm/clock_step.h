#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/mutex.h"

namespace comm {

// A clock reply that would move the clock by more than this is not applied: an office PC with a wrong
// date, or a day and month read the wrong way round, would otherwise age every vehicle on the handheld
// past the clean-up's limit at once.
inline constexpr std::int64_t kLargestClockStepSeconds = 24 * 60 * 60;

// The day the program was built, at midnight. A clock that reads earlier than that has plainly not been
// set (a flat battery starts it again at its first day): it takes any reply.
platform::LocalTime ProgramBuildDate();

// The clock's reading as seconds since 1970 UTC (its local time less its zone's bias).
std::int64_t ClockUtcSeconds(const platform::Clock& clock);

// A reply not applied for the size of its step: what the maintenance log and the clerk are told (both
// give both times).
struct RefusedClockStep {
    std::string logLine;
    std::string boxText;
};

// When a reply giving `utc` must not be applied to the clock: what to say, else nothing. `source` names
// where the reply came from ("host software").
std::optional<RefusedClockStep> CheckClockStep(const platform::Clock& clock, const platform::LocalTime& utc,
                                               const char* source);

// A reply refused for its step, kept for the main thread to show to the clerk: once in a program run,
// however many replies are refused. Any thread.
class ClockStepNotice {
  public:
    // A worker refused a reply; the first text is the one shown.
    void Refused(std::string boxText) EXCLUDES(mutex_);
    // Main thread: the text to show now, once.
    std::optional<std::string> TakeToShow() EXCLUDES(mutex_);

    static constexpr const char* kCaption = "Automatic Clock Update";

  private:
    platform::Mutex mutex_;
    std::optional<std::string> pending_ GUARDED_BY(mutex_);
    bool shown_ GUARDED_BY(mutex_) = false;
};

}  // namespace comm
