#pragma once

#include <cstdint>
#include <string>

namespace core {

// When a log is cut and how much of it stays.
struct LogLimit {
    std::uint64_t limit;  // cut when the log is larger than this
    std::uint64_t keep;   // the cut point lies this many bytes before the end
};

inline constexpr LogLimit kLargeLogLimit{250000, 200000};  // comm log, maintenance log
inline constexpr LogLimit kSmallLogLimit{25000, 20000};    // tag data log, OEM status log

// How far the cut searches for the line break that ends the partial line at the cut point.
inline constexpr std::uint64_t kLogCutSearchBytes = 1000;

enum class LogCutResult {
    Unchanged,       // missing, not a regular file of its own (a link), or not larger than the limit
    Cut,             // replaced by its most recent part
    TempFileFailed,  // the temporary file could not be created, written or put in place; the log is as it was
    LogUnreadable,   // the log could not be read; it is as it was
};

// Cuts the log to its most recent part when it is larger than the limit. The kept part is the text after
// the first "\r\n" that starts within kLogCutSearchBytes bytes of the cut point, so the log starts with a
// whole line; when there is none there (one line longer than the search), the log becomes an empty file.
//
// The kept part is written to the temporary file (deleted first and created anew), flushed to disk and
// renamed over the log, so a reader or a power loss finds either the old or the new log. The temporary
// file must be on the log's file system. Any failure leaves the log as it was and removes the temporary
// file. The caller keeps every writer of the log out for the whole call; nothing is logged here.
[[nodiscard]] LogCutResult CutLog(const std::string& logPath, const std::string& tempPath, LogLimit limit);

}  // namespace core
