#pragma once

#include <cstdint>

#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/settings/settings.h"
#include "platform/clock.h"
#include "platform/data_folder.h"

namespace core {

class RailVehicles;

// Keeps the data folder and the vehicle table from growing without bound on a unit that runs for weeks:
// deletes the report, copy, forwarded-tag and e-mail body files no queued message needs any more, cuts the
// four logs to their most recent part when they pass their limits, and deletes old vehicle records.
//
// Everything referenced must outlive the object.
class Housekeeping {
  public:
    static constexpr std::uint32_t kMinimumInterval = 60;  // seconds between two runs
    static constexpr std::uint32_t kAgeOnTrack = 2592000;  // 30 days
    static constexpr std::uint32_t kAgeOffTrack = 259200;  // 3 days

    Housekeeping(Diagnostics& diagnostics, const platform::DataFolder& folder, const platform::Clock& clock,
                 Settings& settings, const OutputQueue& queue, RailVehicles& vehicles);

    // One clean-up run, at most once a minute: runs when a minute has passed since LastCleanUpTime or the
    // clock was set back before it, never while the clock reads a year before 1900. A run saves the new
    // LastCleanUpTime first and then does every step; a step that fails leaves its files as they were and
    // the others still run. For the user-interface thread (the scheduler); the worker threads may write
    // the logs meanwhile and lose no line: each log is cut while its writers are held off. The program's
    // tick runs it inside its save batch, so that aging out hundreds of vehicles writes the vehicle file
    // once, not once per vehicle.
    void CleanUp();

  private:
    // The once-a-minute gate; on true the run is recorded in the setup record.
    bool ClaimRun(std::uint32_t now);
    void DeleteUnneededMessageFiles();
    void DeleteLeftoverTempFiles();
    void CutLogs();
    void DeleteOldVehicles(std::uint32_t now);

    Diagnostics& diagnostics_;
    const platform::DataFolder& folder_;
    const platform::Clock& clock_;
    Settings& settings_;
    const OutputQueue& queue_;
    RailVehicles& vehicles_;
};

}  // namespace core
