#pragma once

// The long workload of the journal's kill test, shared by the program that runs it (journal_workload) and
// the test that checks what a load finds after a kill: tick t (from 1) of the workload changes every kind of
// data file in one save batch, and ExpectedAfterTick(t) says exactly what the files hold after it.
//
// Tick t:
//   - t <= kVehicles: vehicle t-1 is added on track "201" with the Status "V<t-1>", and when t is a multiple
//     of 5 it gets the comment "c<t-1>";
//   - the vehicle (37 t) mod min(t, kVehicles) gets the Status "M<t>";
//   - the contact's company becomes "tick <t>";
//   - the serial record (t-1) mod kVehicles gets the one serial number "S<t>", taken at time t;
//   - when t is a multiple of 3, yard 0 is named "Y<t>";
//   - when t is a multiple of 4, a network tag message numbered t is queued, and of those queued the oldest
//     goes while more than 5 are.

#include <cstdint>
#include <string>
#include <vector>

namespace killtest {

inline constexpr int kVehicles = 600;
inline constexpr int kQueuedMessages = 5;
// Every tick of this number follows a quiet spell of 11 s (the program's clock), long enough for the
// checkpoint of an idle program; the other ticks follow 100 ms after the one before.
inline constexpr int kQuietEvery = 8;

inline int ModifiedVehicle(int t) { return (37 * t) % (t < kVehicles ? t : kVehicles); }

struct ExpectedState {
    int tick = 0;
    std::vector<std::string> statuses;  // of vehicles 0 to count-1
    std::vector<std::string> comments;
    std::vector<std::uint32_t> serials;  // the tick that set the serial number of vehicles 0 to count-1 (0: none)
    std::string yardName;                // "" before tick 3
    std::vector<int> queued;             // the message numbers, oldest first
};

inline ExpectedState ExpectedAfterTick(int t) {
    ExpectedState e;
    e.tick = t;
    const int count = t < kVehicles ? t : kVehicles;
    e.statuses.resize(static_cast<std::size_t>(count));
    e.comments.resize(static_cast<std::size_t>(count));
    e.serials.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        e.statuses[static_cast<std::size_t>(i)] = "V" + std::to_string(i);
        if ((i + 1) % 5 == 0) e.comments[static_cast<std::size_t>(i)] = "c" + std::to_string(i);
    }
    for (int s = 1; s <= t; ++s) {
        e.statuses[static_cast<std::size_t>(ModifiedVehicle(s))] = "M" + std::to_string(s);
        const int serial = (s - 1) % kVehicles;
        if (serial < count) e.serials[static_cast<std::size_t>(serial)] = static_cast<std::uint32_t>(s);
    }
    if (t >= 3) e.yardName = "Y" + std::to_string(t - t % 3);
    for (int n = 4; n <= t; n += 4) {
        e.queued.push_back(n);
        if (static_cast<int>(e.queued.size()) > kQueuedMessages) e.queued.erase(e.queued.begin());
    }
    return e;
}

}  // namespace killtest
