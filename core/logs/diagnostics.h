#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/mutex.h"
#include "platform/shell.h"

namespace core {

// The settings the logs read, taken fresh for every line.
struct LogSettings {
    bool showDebugMessages = false;
    bool generateOemTagDataFile = true;
    int customerCode = 1;
    std::string oemStatusFolder;
    std::string unitSerialNumber;
    std::string readerIdentifier;
};

// Where the logs read their settings from (the settings store, wired by the program).
class LogSettingsSource {
  public:
    virtual ~LogSettingsSource() = default;
    virtual LogSettings GetLogSettings() const = 0;
};

// Channel codes of the communication log.
enum CommLogDevice : int {
    kCommCom1 = 1,
    kCommTcpIp = 2,
    kCommEmail = 3,
    kCommHostClock = 8,
    kCommNistTime = 9,
    kCommTagForward = 10,
    kCommVehicleReader = 11,
    kCommRfReader = 12,
    kCommScanner = 13,
    kCommFtp = 14,
    kCommLan = 15,
    kCommIp30 = 20,
    kCommBarcode = 21,
    kCommCompass = 23,
};

enum CommLogDirection : int { kCommSent = 0, kCommReceived = 1, kCommConnection = 2 };

enum class LogFile { Maint, Comm, TagData, OemStatus };

inline constexpr int kRecentFunctionCount = 10;
inline constexpr int kRecentFunctionNameSize = 21;  // 20 characters and a zero
inline constexpr std::size_t kLogTextLimit = 399;

// The program's fault reporter, function trace and plain-text logs.
//
// Each log line is appended with one write of the whole line while that log's lock is held, so lines from
// several threads never interleave and none is lost; every writer may be called from any thread. A line is
// on disk when the call returns (no buffering). Write failures never reach the caller.
//
// A log is only ever appended to as a regular file of its own name: a symbolic link, a folder, a FIFO or a
// device in its place is left alone (so nothing outside the data folder is written through a log's name),
// its lines are lost, and the refusal is told once, as one line to the refusal sink (standard error unless
// set), until a line reaches that log again.
class Diagnostics {
  public:
    using RefusalSink = std::function<void(std::string_view line)>;

    Diagnostics(const platform::DataFolder& folder, const platform::Clock& clock, platform::Shell& shell);

    // Must outlive this object; until set, the logs use the generic edition's defaults.
    void SetSettingsSource(const LogSettingsSource* source);
    // Where the line about a refused log goes (without its line end); called under that log's lock, from
    // the thread that wrote the line. Set before any log is written.
    void SetRefusalSink(RefusalSink sink);

    // The recent-function list: newest first, at most 10 names of at most 20 characters.
    void EnterFunction(std::string_view name);
    void LeaveFunction();
    std::vector<std::string> RecentFunctions() const;

    // Reports an index or consistency fault with the trace of the running operations. Never stops the
    // program: the caller goes on with a harmless substitute.
    void DataTrap(std::string_view text, std::int32_t index1, std::int32_t index2);
    void DebugMessage(std::string_view text, std::int32_t value1, std::int32_t value2);

    void WriteMaintLog(std::string_view text);
    void WriteCommLog(int device, int direction, std::string_view text);
    void WriteTagDataLog(std::string_view text);
    void WriteOemStatusLog(std::string_view text);

    // The path of a log; empty for the OEM status log while no status folder is set.
    std::string LogPath(LogFile log) const;

    // Runs fn(path) while no writer can append to that log (the housekeeping cuts logs this way).
    template <typename Fn>
    void WithLogLocked(LogFile log, Fn&& fn) {
        platform::MutexLock lock(LogMutex(log));
        fn(LogPath(log));
    }

    const platform::Clock& Clock() const { return clock_; }

  private:
    LogSettings Settings() const;
    platform::Mutex& LogMutex(LogFile log);
    // Appends under the log's lock; false when the line did not reach the log.
    bool Append(LogFile log, const std::string& path, const std::string& line);

    const platform::DataFolder& folder_;
    const platform::Clock& clock_;
    platform::Shell& shell_;
    const LogSettingsSource* settings_ = nullptr;

    mutable platform::Mutex recentMutex_;
    std::array<std::array<char, kRecentFunctionNameSize>, kRecentFunctionCount> recent_ GUARDED_BY(recentMutex_){};

    std::array<platform::Mutex, 4> logMutexes_;
    RefusalSink refusalSink_;
    std::array<bool, 4> refusalTold_{};  // each under its log's lock
};

// Records an operation in the recent-function list for the lifetime of the object.
class FunctionTrace {
  public:
    FunctionTrace(Diagnostics& diagnostics, std::string_view name) : diagnostics_(diagnostics) {
        diagnostics_.EnterFunction(name);
    }
    ~FunctionTrace() { diagnostics_.LeaveFunction(); }
    FunctionTrace(const FunctionTrace&) = delete;
    FunctionTrace& operator=(const FunctionTrace&) = delete;

  private:
    Diagnostics& diagnostics_;
};

// The printed name of a communication log channel ("Unknown" for codes without a name).
std::string_view CommLogDeviceName(int device);
// "T", "R", "C", or "U" for any other direction.
std::string_view CommLogDirectionLetter(int direction);

}  // namespace core
