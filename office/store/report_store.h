#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "office/parse/parsed_report.h"
#include "office/store/sql_database.h"
#include "platform/mutex.h"
#include "platform/status.h"

namespace office {

// One report file as it arrived.
struct IncomingReport {
    std::string channel;          // "host link", "ftp", "e-mail"
    std::string readerId;         // the handheld's reader identifier where the channel gives it, else empty
    std::string unitSerial;       // the handheld's unit serial where the channel gives it, else empty
    std::string sourceName;       // the file or attachment name it came under (shown, never used as a path)
    std::int64_t receivedAt = 0;  // the office's local time, seconds since 1970
    std::string bytes;
};

struct ReceiveOutcome {
    platform::Status status;  // not ok: nothing was stored, the sender must be told so
    std::int64_t reportId = 0;
    bool repeat = false;     // the report was there already; this arrival is counted on it
    std::string parseError;  // empty when the report parsed
};

// Rows the pages show.
struct TrackSummary {
    std::string yard, track;
    std::int64_t reportId = 0;
    std::optional<std::int64_t> createdAt;
    std::int64_t receivedAt = 0;
    int vehicleCount = 0;
    std::string readerId, kind, orientation;
};
struct VehicleRow {
    int position = 0;
    std::string track, initial, number, type, side, spot;
    std::optional<std::int64_t> readAt;
    std::optional<bool> manual;
    std::string status, consist, maint1, maint2;
    std::vector<std::string> user;
};
struct CarSighting {
    std::int64_t reportId = 0;
    int position = 0;
    std::string track, initial, number, readerId, channel, kind;
    std::optional<std::int64_t> createdAt;
    std::int64_t receivedAt = 0;
};
struct HandheldSummary {
    std::string readerId, unitSerial;
    std::int64_t receipts = 0, repeats = 0;
    std::int64_t lastReceivedAt = 0;
    std::int64_t lastReportId = 0;
};
struct ReceiptRow {
    std::string channel, readerId, unitSerial, sourceName;
    std::int64_t receivedAt = 0;
    bool repeat = false;
};
struct StoredReport {
    std::int64_t id = 0;
    std::string channel, readerId, unitSerial, sourceName, kind, parseError, track, location, yard, orientation;
    std::int64_t receivedAt = 0, sizeBytes = 0, repeats = 0;
    std::optional<std::int64_t> createdAt;
    std::optional<int> sequence;
    int vehicleCount = 0;
    std::string original;  // empty in lists
    std::vector<VehicleRow> vehicles;
    std::vector<ReceiptRow> receipts;
};

// The office's reports in its database. Every call may come from any thread: one lock serialises them on
// the one connection.
class ReportStore {
  public:
    // The database must have been migrated (Migrate).
    explicit ReportStore(SqlDatabase& database) : database_(database) {}

    // Parses the report and stores it in one transaction: the report whole with what was read from it, or,
    // when the same bytes or the same report of the same handheld are there already, one more arrival
    // counted on that one. When the outcome is ok the transaction has committed (the report survives a
    // crash from here on); otherwise nothing of it was stored.
    // Reports arriving at once on several threads are committed together, in one transaction, each in a
    // savepoint of its own: every caller returns once its report has committed (or failed by itself).
    ReceiveOutcome Receive(const IncomingReport& report) EXCLUDES(mutex_, queueMutex_);
    // Several reports at once (committed together as above); an outcome for each, in order.
    std::vector<ReceiveOutcome> ReceiveAll(const std::vector<IncomingReport>& reports) EXCLUDES(mutex_, queueMutex_);

    // The latest report of every track (by the time the handheld wrote it), by yard and track.
    std::vector<TrackSummary> LatestTracks() EXCLUDES(mutex_);
    // The vehicles of a report on one track, in order.
    std::vector<VehicleRow> Consist(std::int64_t reportId, const std::string& track) EXCLUDES(mutex_);
    // Every report holding the car (CarKey), newest first, at most `limit`.
    std::vector<CarSighting> SearchCar(const std::string& carKey, int limit = 500) EXCLUDES(mutex_);
    std::vector<HandheldSummary> Handhelds() EXCLUDES(mutex_);
    // The newest reports first, without their bytes and vehicles.
    std::vector<StoredReport> RecentReports(int limit) EXCLUDES(mutex_);
    // One report whole: its bytes, vehicles and arrivals.
    std::optional<StoredReport> Report(std::int64_t id) EXCLUDES(mutex_);

    // The reports' texts are 8-bit (Latin-1); the database holds UTF-8 text, without control characters.
    static std::string TextForDatabase(std::string_view text);

  private:
    // A report read and waiting for the commit. `outcome` and `done` are written by whichever thread commits
    // it, with mutex_ held, and read by its own caller with mutex_ held.
    struct Pending {
        const IncomingReport* report = nullptr;
        ParsedReport parsed;
        std::string hash;
        ReceiveOutcome outcome;
        bool done = false;
    };
    // Stores the batch in one transaction; every report of it done afterwards.
    void CommitLocked(const std::vector<Pending*>& batch) REQUIRES(mutex_);
    ReceiveOutcome ReceiveLocked(const IncomingReport& report, const ParsedReport& parsed, const std::string& hash)
        REQUIRES(mutex_);
    SqlResult Run(std::string_view sql, const std::vector<SqlValue>& parameters = {}) REQUIRES(mutex_) {
        return database_.Run(sql, parameters);
    }

    platform::Mutex mutex_;  // the database's: one statement at a time
    SqlDatabase& database_ GUARDED_BY(mutex_);
    platform::Mutex queueMutex_;  // taken only briefly, never while waiting for the database
    std::vector<Pending*> queue_ GUARDED_BY(queueMutex_);
};

// The SHA-256 of the bytes as 64 hex digits.
std::string Sha256Hex(std::string_view bytes);
// What "the same bytes" means for the repeat rule: the SHA-256 of the file with each CR LF read as LF, since a
// text file sent by FTP in ASCII mode arrives with the server's own line ends.
std::string ContentHash(std::string_view bytes);

}  // namespace office
