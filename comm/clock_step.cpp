#include "comm/clock_step.h"

#include <cstdlib>
#include <cstring>

#include "reports/report_text.h"

namespace comm {

namespace {

std::string UtcText(std::int64_t seconds) {
    const platform::LocalTime t = platform::LocalTimeFromSeconds(seconds);
    return reports::Printf("%02d/%02d/%04d %02d:%02d:%02d UTC", t.month, t.day, t.year, t.hour, t.minute, t.second);
}

}  // namespace

platform::LocalTime ProgramBuildDate() {
    // "Mmm dd yyyy", as the compiler gives it.
    static constexpr char kBuilt[] = __DATE__;
    static constexpr const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    platform::LocalTime date;
    const char* month = std::strstr(kMonths, std::string(kBuilt, 3).c_str());
    date.month = month ? static_cast<int>(month - kMonths) / 3 + 1 : 1;
    date.day = std::atoi(kBuilt + 4);
    date.year = std::atoi(kBuilt + 7);
    return date;
}

std::int64_t ClockUtcSeconds(const platform::Clock& clock) {
    const int bias = clock.TimeZoneBiasMinutes() + (clock.IsDaylightTime() ? clock.DaylightBiasMinutes() : 0);
    return platform::SecondsSince1970(clock.NowLocal()) + static_cast<std::int64_t>(bias) * 60;
}

std::optional<RefusedClockStep> CheckClockStep(const platform::Clock& clock, const platform::LocalTime& utc,
                                               const char* source) {
    if (platform::SecondsSince1970(clock.NowLocal()) < platform::SecondsSince1970(ProgramBuildDate())) {
        return std::nullopt;
    }
    const std::int64_t now = ClockUtcSeconds(clock);
    const std::int64_t received = platform::SecondsSince1970(utc);
    const std::int64_t step = received > now ? received - now : now - received;
    if (step <= kLargestClockStepSeconds) return std::nullopt;
    const std::string receivedText = UtcText(received);
    const std::string nowText = UtcText(now);
    return RefusedClockStep{
        reports::Printf("Time from the %s not applied: %s received, the clock reads %s (more than a day apart)", source,
                        receivedText.c_str(), nowText.c_str()),
        reports::Printf("The time received from the %s (%s) is more than a day away from the handheld's clock "
                        "(%s). The clock was not changed; if it is wrong, set it by hand.",
                        source, receivedText.c_str(), nowText.c_str()),
    };
}

void ClockStepNotice::Refused(std::string boxText) {
    platform::MutexLock lock(mutex_);
    if (!shown_ && !pending_) pending_ = std::move(boxText);
}

std::optional<std::string> ClockStepNotice::TakeToShow() {
    platform::MutexLock lock(mutex_);
    if (!pending_) return std::nullopt;
    shown_ = true;
    std::optional<std::string> text = std::move(pending_);
    pending_.reset();
    return text;
}

}  // namespace comm
