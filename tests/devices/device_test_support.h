#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/manual_clock.h"
#include "tests/support/temp_folder.h"

namespace devicetest {

// The texts of one log's lines that carry `mark` (e.g. " R (RF Reader) "), after the mark.
inline std::vector<std::string> LogLines(const testsupport::TempFolder& dir, const std::string& log,
                                         const std::string& mark) {
    std::vector<std::string> lines;
    std::istringstream in(dir.Read(log));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t at = line.find(mark);
        if (at != std::string::npos) lines.push_back(line.substr(at + mark.size()));
    }
    return lines;
}

// The maintenance log's texts, without their time stamps.
inline std::vector<std::string> MaintLines(const testsupport::TempFolder& dir) {
    return LogLines(dir, "maint log.txt", "  ");
}

// Lets a device thread catch up with the fake clock: while `settled` is false, a pause of the thread on
// the clock is let run out (the clock moves to its end) when `mayAdvance` says the thread's time has come,
// otherwise the thread runs on real time. False when the condition does not come within ten seconds of
// real time.
template <typename Condition, typename Advance>
bool Settle(platform::ManualClock& clock, Condition settled, Advance mayAdvance) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!settled()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (const auto end = clock.FirstWaitEndMs(); end && mayAdvance()) {
            const std::uint64_t now = clock.TickCountMs();
            if (*end > now) clock.AdvanceMs(static_cast<std::int64_t>(*end - now));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace devicetest
