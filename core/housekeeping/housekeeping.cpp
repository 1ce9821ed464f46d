#include "core/housekeeping/housekeeping.h"

#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/housekeeping/file_patterns.h"
#include "core/logs/log_cutter.h"
#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"

namespace core {

namespace {

// Report, FTP copy and forwarded-tag files: needed while a queued message names them by name or full path.
constexpr std::array<std::string_view, 5> kMessageFilePatterns = {"KVT T*.txt", "FTP *.txt", "BTTAG *.txt",
                                                                  "TCPIPTAG *.txt", "aei*.txt"};
// E-mail body files: needed while a queued message names them (by full path) as its body.
constexpr std::string_view kBodyFilePattern = "BODY T*.txt";

struct LogCut {
    LogFile log;
    std::string_view tempName;
    LogLimit limit;
    std::string_view failText;
    std::string_view doneText;
};

// In the order they are cut.
constexpr std::array<LogCut, 4> kLogCuts = {{
    {LogFile::Comm, "comm log.tmp", kLargeLogLimit, "Could not open comm log temp file for clean up",
     "\"comm log.txt\" file reduced in size"},
    {LogFile::Maint, "maint log.tmp", kLargeLogLimit, "Could not open maint log temp file for clean up",
     "\"maint log.txt\" file reduced in size"},
    {LogFile::TagData, "tag data.tmp", kSmallLogLimit, "Could not open tag temp data file for clean up",
     "\"tag data.txt\" file reduced in size"},
    {LogFile::OemStatus, "oem status log.tmp", kSmallLogLimit, "Could not open OEM temp status file for clean up",
     "\"oem status log.txt\" file reduced in size"},
}};

// Files that cannot be deleted are left for a later run, without a message.
void DeleteQuietly(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Seconds as unsigned 64-bit sums, so that a stamp near the end of the 32-bit range cannot wrap round.
bool OlderThan(std::uint32_t time, std::uint32_t age, std::uint32_t now) {
    return std::uint64_t{time} + age < std::uint64_t{now};
}

}  // namespace

Housekeeping::Housekeeping(Diagnostics& diagnostics, const platform::DataFolder& folder, const platform::Clock& clock,
                           Settings& settings, const OutputQueue& queue, RailVehicles& vehicles)
    : diagnostics_(diagnostics),
      folder_(folder),
      clock_(clock),
      settings_(settings),
      queue_(queue),
      vehicles_(vehicles) {}

void Housekeeping::CleanUp() {
    const FunctionTrace trace(diagnostics_, "CleanUp");
    const std::uint32_t now = platform::LocalStamp32(clock_);
    if (!ClaimRun(now)) return;
    DeleteUnneededMessageFiles();
    DeleteLeftoverTempFiles();
    CutLogs();
    DeleteOldVehicles(now);
}

bool Housekeeping::ClaimRun(std::uint32_t now) {
    SetupRecord setup = settings_.GetSetupRecord();
    const std::uint32_t last = setup.LastCleanUpTime;
    const bool minutePassed = std::uint64_t{now} >= std::uint64_t{last} + kMinimumInterval;
    // A clock set back before the last run would otherwise hold the clean-up off until it catches up.
    const bool clockSetBack = last > now && now >= kMinimumInterval;
    if (!minutePassed && !clockSetBack) return false;
    setup.LastCleanUpTime = now;
    settings_.UpdateSetupRecord(setup);
    return true;
}

void Housekeeping::DeleteUnneededMessageFiles() {
    for (const std::string_view pattern : kMessageFilePatterns) {
        for (const std::string& name : ListMatchingFiles(folder_.Root(), pattern)) {
            const std::string path = folder_.PathOf(name);
            if (!queue_.IsMessageFileInUse(name, path)) DeleteQuietly(path);
        }
    }
    for (const std::string& name : ListMatchingFiles(folder_.Root(), kBodyFilePattern)) {
        const std::string path = folder_.PathOf(name);
        if (!queue_.IsBodyFileInUse(path)) DeleteQuietly(path);
    }
}

namespace {

// A file is replaced by writing ".<name>.XXXXXX" beside it and renaming that over it; a reset during the
// write leaves the temporary file behind, never to be read again.
bool IsReplacementTempName(const std::string& name) {
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) return false;
    }
    return true;
}

}  // namespace

void Housekeeping::DeleteLeftoverTempFiles() {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Root(), ec)) {
        if (!entry.is_regular_file(ec) || !IsReplacementTempName(entry.path().filename().string())) continue;
        // A replacement still being written is younger than that.
        const auto written = entry.last_write_time(ec);
        if (!ec && now - written > std::chrono::minutes(1)) DeleteQuietly(entry.path().string());
    }
}

void Housekeeping::CutLogs() {
    for (const LogCut& cut : kLogCuts) {
        LogCutResult result = LogCutResult::Unchanged;
        // Writers wait on the log's lock meanwhile, so a line written during the cut lands in the cut log.
        // The maintenance log lines are written after the lock is released: the writer takes that lock too.
        diagnostics_.WithLogLocked(cut.log, [&](const std::string& logPath) {
            if (logPath.empty()) return;  // no OEM status folder: no OEM status log
            // The temporary file sits beside its log, because the rename cannot cross file systems (the OEM
            // status folder may be on another card).
            const std::string tempPath = cut.log == LogFile::OemStatus
                                             ? (std::filesystem::path(logPath).parent_path() / cut.tempName).string()
                                             : folder_.PathOf(cut.tempName);
            result = CutLog(logPath, tempPath, cut.limit);
        });
        switch (result) {
            case LogCutResult::Cut:
                diagnostics_.WriteMaintLog(cut.doneText);
                break;
            case LogCutResult::TempFileFailed:
                diagnostics_.WriteMaintLog(cut.failText);
                break;
            case LogCutResult::Unchanged:
            case LogCutResult::LogUnreadable:
                break;
        }
    }
}

void Housekeeping::DeleteOldVehicles(std::uint32_t now) {
    int onTracks = 0;
    int offTracks = 0;
    for (int index = 0; index < kRailVehicleCount; ++index) {
        const RailVehicleRecord record = vehicles_.GetRailCarData(index);
        if (record.inUse != 1) continue;
        const bool onTrack = !TextOf(record.track).empty();
        const bool old = onTrack ? OlderThan(record.recordTime, kAgeOnTrack, now)
                                 : OlderThan(record.recordTime, kAgeOffTrack, now) || record.flags[kFlagDiscard] == 1;
        if (!old) continue;
        // Only a vehicle that really left the table is counted; a failed delete has reported itself.
        if (vehicles_.DeleteRailCarData(index, true) != 0) continue;
        ++(onTrack ? onTracks : offTracks);
    }
    if (onTracks == 0 && offTracks == 0) return;
    diagnostics_.WriteMaintLog(std::to_string(onTracks) + " rail vehicle(s) assigned to tracks were deleted, " +
                               std::to_string(offTracks) + " tag record(s) not assigned to tracks were deleted.");
}

}  // namespace core
