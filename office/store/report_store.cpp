#include "office/store/report_store.h"

#include <openssl/evp.h>

#include "office/parse/report_file_name.h"
#include "office/parse/report_parser.h"

namespace office {

namespace {

using V = SqlValue;

V OptionalInteger(const std::optional<std::int64_t>& value) { return value ? V::Integer(*value) : V::Null(); }
std::optional<std::int64_t> OptionalOf(const SqlValue& value) {
    return value.IsNull() ? std::nullopt : std::optional<std::int64_t>(value.AsInteger());
}

// What makes a report the same report when a handheld sends it again: its kind, track, sequence number and
// the time it was written. A report without a sequence number (a spreadsheet) is known by its bytes only.
std::string IdentityOf(const ParsedReport& parsed) {
    if (!parsed.ok() || !parsed.sequence) return {};
    return parsed.kind + "|" + parsed.track + "|" + parsed.location + "|" + std::to_string(*parsed.sequence) + "|" +
           (parsed.createdAt ? std::to_string(*parsed.createdAt) : std::string());
}

constexpr char kReportColumns[] =
    "id, channel, reader_id, unit_serial, source_name, kind, parse_error, track, location, yard, orientation, "
    "received_at, size_bytes, repeat_count, created_at, sequence_number, vehicle_count";

StoredReport ReportOfRow(const SqlRow& r) {
    StoredReport report;
    report.id = r[0].AsInteger();
    report.channel = r[1].AsText();
    report.readerId = r[2].AsText();
    report.unitSerial = r[3].AsText();
    report.sourceName = r[4].AsText();
    report.kind = r[5].AsText();
    report.parseError = r[6].AsText();
    report.track = r[7].AsText();
    report.location = r[8].AsText();
    report.yard = r[9].AsText();
    report.orientation = r[10].AsText();
    report.receivedAt = r[11].AsInteger();
    report.sizeBytes = r[12].AsInteger();
    report.repeats = r[13].AsInteger();
    report.createdAt = OptionalOf(r[14]);
    if (!r[15].IsNull()) report.sequence = static_cast<int>(r[15].AsInteger());
    report.vehicleCount = static_cast<int>(r[16].AsInteger());
    return report;
}

constexpr char kVehicleColumns[] =
    "position, track, equipment_initial, equipment_number, vehicle_type, side, spot, read_at, manual, status, "
    "consist, maint1, maint2, user1, user2, user3, user4, user5, user6, user7";

VehicleRow VehicleOfRow(const SqlRow& r) {
    VehicleRow v;
    v.position = static_cast<int>(r[0].AsInteger());
    v.track = r[1].AsText();
    v.initial = r[2].AsText();
    v.number = r[3].AsText();
    v.type = r[4].AsText();
    v.side = r[5].AsText();
    v.spot = r[6].AsText();
    v.readAt = OptionalOf(r[7]);
    if (!r[8].IsNull()) v.manual = r[8].AsInteger() != 0;
    v.status = r[9].AsText();
    v.consist = r[10].AsText();
    v.maint1 = r[11].AsText();
    v.maint2 = r[12].AsText();
    for (std::size_t u = 13; u < 20; ++u) v.user.push_back(r[u].AsText());
    return v;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string ContentHash(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    return Sha256Hex(text);
}

std::string ReportStore::TextForDatabase(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            utf8 += ' ';
        } else if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

ReceiveOutcome ReportStore::Receive(const IncomingReport& report) { return ReceiveAll({report})[0]; }

std::vector<ReceiveOutcome> ReportStore::ReceiveAll(const std::vector<IncomingReport>& reports) {
    // Read and hashed on the caller's thread, before any lock: callers on several threads do that at once.
    std::vector<Pending> mine(reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        mine[i].report = &reports[i];
        mine[i].parsed = ParseReport(reports[i].bytes);
        ParsedReport& parsed = mine[i].parsed;
        if (parsed.ok() && parsed.kind == kKindT94 && parsed.track.empty()) {
            parsed.track = TrackOfT94FileName(reports[i].sourceName);
            for (ParsedVehicle& v : parsed.vehicles) v.track = parsed.track;
            parsed.tracks = {parsed.track};
        }
        mine[i].hash = ContentHash(reports[i].bytes);
    }
    {
        platform::MutexLock queued(queueMutex_);
        for (Pending& p : mine) queue_.push_back(&p);
    }
    platform::MutexLock lock(mutex_);
    // The thread that gets the database lock commits everything queued by then, its followers' reports with
    // its own: one transaction and one sync for all the reports that arrived while the last one committed.
    if (!mine.empty() && !mine.back().done) {
        std::vector<Pending*> batch;
        {
            platform::MutexLock queued(queueMutex_);
            batch.swap(queue_);
        }
        CommitLocked(batch);
    }
    std::vector<ReceiveOutcome> outcomes;
    for (Pending& p : mine) outcomes.push_back(std::move(p.outcome));
    return outcomes;
}

void ReportStore::CommitLocked(const std::vector<Pending*>& batch) {
    const auto failAll = [&batch](const SqlResult& result) {
        for (Pending* p : batch) {
            p->outcome = ReceiveOutcome{platform::Status::IoError(result.status.message()), 0, false, {}};
            p->done = true;
        }
    };
    if (const SqlResult begun = Run("BEGIN"); !begun.ok()) return failAll(begun);
    for (Pending* p : batch) {
        // Each report in a savepoint of its own: one that cannot be stored takes nothing of the others.
        (void)Run("SAVEPOINT one_report");  // a failure shows in the statements that follow
        p->outcome = ReceiveLocked(*p->report, p->parsed, p->hash);
        if (!p->outcome.status.ok() && p->parsed.ok()) {
            // What was read would not go in (a report that names one position twice): the report is kept
            // whole as one that did not parse, with the reason, rather than refused again at every attempt.
            (void)Run("ROLLBACK TO SAVEPOINT one_report");  // as above
            ParsedReport unparsed = p->parsed;
            unparsed.error = "its vehicles could not be stored: " + std::string(p->outcome.status.message());
            unparsed.vehicles.clear();
            unparsed.tracks.clear();
            p->outcome = ReceiveLocked(*p->report, unparsed, p->hash);
        }
        if (!p->outcome.status.ok()) {
            (void)Run("ROLLBACK TO SAVEPOINT one_report");  // the report's own error is what its sender is told
            p->outcome.reportId = 0;
        }
        (void)Run("RELEASE SAVEPOINT one_report");  // as above
    }
    if (const SqlResult committed = Run("COMMIT"); !committed.ok()) {
        (void)Run("ROLLBACK");  // the commit's error is what every sender is told
        return failAll(committed);
    }
    for (Pending* p : batch) p->done = true;
}

ReceiveOutcome ReportStore::ReceiveLocked(const IncomingReport& report, const ParsedReport& parsed,
                                          const std::string& hash) {
    ReceiveOutcome outcome;
    outcome.parseError = parsed.error;
    const auto fail = [&outcome](const SqlResult& result) {
        outcome.status = platform::Status::IoError(result.status.message());
        return outcome;
    };
    const std::string reader = TextForDatabase(report.readerId);
    const std::string serial = TextForDatabase(report.unitSerial);
    const std::string source = TextForDatabase(report.sourceName);
    const std::string channel = TextForDatabase(report.channel);
    const std::string identity = reader.empty() ? std::string() : TextForDatabase(IdentityOf(parsed));

    SqlResult found = Run("SELECT id FROM reports WHERE content_hash = $1", {V::Text(hash)});
    if (!found.ok()) return fail(found);
    if (found.rows.empty() && !identity.empty()) {
        found = Run("SELECT id FROM reports WHERE reader_id = $1 AND unit_serial = $2 AND identity = $3",
                    {V::Text(reader), V::Text(serial), V::Text(identity)});
        if (!found.ok()) return fail(found);
    }
    if (!found.rows.empty()) {
        outcome.repeat = true;
        outcome.reportId = found.rows[0][0].AsInteger();
        const SqlResult counted =
            Run("UPDATE reports SET repeat_count = repeat_count + 1, last_repeat_at = $2 WHERE id = $1",
                {V::Integer(outcome.reportId), V::Integer(report.receivedAt)});
        if (!counted.ok()) return fail(counted);
    } else {
        const SqlResult inserted =
            Run("INSERT INTO reports (content_hash, channel, reader_id, unit_serial, source_name, received_at, "
                "size_bytes, original, kind, parse_error, identity, track, location, yard, orientation, created_at, "
                "sequence_number, vehicle_count, repeat_count) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, "
                "$12, $13, $14, $15, $16, $17, $18, 0) RETURNING id",
                {V::Text(hash), V::Text(channel), V::Text(reader), V::Text(serial), V::Text(source),
                 V::Integer(report.receivedAt), V::Integer(static_cast<std::int64_t>(report.bytes.size())),
                 V::Bytes(report.bytes), V::Text(parsed.kind), parsed.ok() ? V::Null() : V::Text(parsed.error),
                 identity.empty() ? V::Null() : V::Text(identity), V::TextOrNull(TextForDatabase(parsed.track)),
                 V::TextOrNull(TextForDatabase(parsed.location)), V::TextOrNull(TextForDatabase(parsed.yard)),
                 V::TextOrNull(parsed.orientation), OptionalInteger(parsed.createdAt),
                 parsed.sequence ? V::Integer(*parsed.sequence) : V::Null(),
                 V::Integer(static_cast<std::int64_t>(parsed.vehicles.size()))});
        if (!inserted.ok() || inserted.rows.empty()) return fail(inserted);
        outcome.reportId = inserted.rows[0][0].AsInteger();
        for (const ParsedVehicle& v : parsed.vehicles) {
            std::vector<V> values = {V::Integer(outcome.reportId),
                                     V::Integer(v.position),
                                     V::Text(TextForDatabase(v.track)),
                                     V::Text(TextForDatabase(CarKey(v.initial, v.number))),
                                     V::Text(TextForDatabase(v.initial)),
                                     V::Text(TextForDatabase(v.number)),
                                     V::TextOrNull(TextForDatabase(v.type)),
                                     V::TextOrNull(TextForDatabase(v.side)),
                                     V::TextOrNull(TextForDatabase(v.spot)),
                                     OptionalInteger(v.readAt),
                                     v.manual ? V::Integer(*v.manual ? 1 : 0) : V::Null(),
                                     V::TextOrNull(TextForDatabase(v.status)),
                                     V::TextOrNull(TextForDatabase(v.consist)),
                                     V::TextOrNull(TextForDatabase(v.maint1)),
                                     V::TextOrNull(TextForDatabase(v.maint2))};
            for (const std::string& user : v.user) values.push_back(V::TextOrNull(TextForDatabase(user)));
            const SqlResult added =
                Run("INSERT INTO vehicles (report_id, position, track, car_key, equipment_initial, equipment_number, "
                    "vehicle_type, side, spot, read_at, manual, status, consist, maint1, maint2, user1, user2, user3, "
                    "user4, user5, user6, user7) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, "
                    "$15, $16, $17, $18, $19, $20, $21, $22)",
                    values);
            // Two vehicles at one position (a damaged report that still parsed) stop the report here:
            // CommitLocked stores it again as one that did not parse.
            if (!added.ok()) return fail(added);
        }
        const std::string yard = TextForDatabase(parsed.yard.empty() ? parsed.location : parsed.yard);
        for (const std::string& track : parsed.tracks) {
            int count = 0;
            for (const ParsedVehicle& v : parsed.vehicles) count += v.track == track ? 1 : 0;
            const SqlResult placed =
                Run("INSERT INTO report_tracks (report_id, track, yard, created_at, vehicle_count) VALUES ($1, $2, $3, "
                    "$4, $5)",
                    {V::Integer(outcome.reportId), V::Text(TextForDatabase(track)), V::Text(yard),
                     V::Integer(parsed.createdAt.value_or(report.receivedAt)), V::Integer(count)});
            if (!placed.ok()) return fail(placed);
        }
    }
    const SqlResult receipt =
        Run("INSERT INTO receipts (report_id, channel, reader_id, unit_serial, source_name, received_at, is_repeat) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7)",
            {V::Integer(outcome.reportId), V::Text(channel), V::Text(reader), V::Text(serial), V::Text(source),
             V::Integer(report.receivedAt), V::Integer(outcome.repeat ? 1 : 0)});
    if (!receipt.ok()) return fail(receipt);
    return outcome;
}

std::vector<TrackSummary> ReportStore::LatestTracks() {
    platform::MutexLock lock(mutex_);
    const SqlResult result =
        Run("SELECT t.yard, t.track, r.id, r.created_at, r.received_at, t.vehicle_count, r.reader_id, r.kind, "
            "r.orientation FROM report_tracks t JOIN reports r ON r.id = t.report_id "
            "WHERE r.id = (SELECT t2.report_id FROM report_tracks t2 WHERE t2.track = t.track "
            "ORDER BY t2.created_at DESC, t2.report_id DESC LIMIT 1) ORDER BY t.yard, t.track");
    std::vector<TrackSummary> tracks;
    for (const SqlRow& r : result.rows) {
        tracks.push_back({r[0].AsText(), r[1].AsText(), r[2].AsInteger(), OptionalOf(r[3]), r[4].AsInteger(),
                          static_cast<int>(r[5].AsInteger()), r[6].AsText(), r[7].AsText(), r[8].AsText()});
    }
    return tracks;
}

std::vector<VehicleRow> ReportStore::Consist(std::int64_t reportId, const std::string& track) {
    platform::MutexLock lock(mutex_);
    const SqlResult result = Run(std::string("SELECT ") + kVehicleColumns +
                                     " FROM vehicles WHERE report_id = $1 AND track = $2 ORDER BY position",
                                 {V::Integer(reportId), V::Text(track)});
    std::vector<VehicleRow> vehicles;
    for (const SqlRow& r : result.rows) vehicles.push_back(VehicleOfRow(r));
    return vehicles;
}

std::vector<CarSighting> ReportStore::SearchCar(const std::string& carKey, int limit) {
    platform::MutexLock lock(mutex_);
    const SqlResult result =
        Run("SELECT v.report_id, v.position, v.track, v.equipment_initial, v.equipment_number, r.reader_id, r.channel, "
            "r.kind, r.created_at, r.received_at FROM vehicles v JOIN reports r ON r.id = v.report_id "
            "WHERE v.car_key = $1 ORDER BY COALESCE(r.created_at, r.received_at) DESC, r.id DESC LIMIT $2",
            {V::Text(TextForDatabase(carKey)), V::Integer(limit)});
    std::vector<CarSighting> sightings;
    for (const SqlRow& r : result.rows) {
        sightings.push_back({r[0].AsInteger(), static_cast<int>(r[1].AsInteger()), r[2].AsText(), r[3].AsText(),
                             r[4].AsText(), r[5].AsText(), r[6].AsText(), r[7].AsText(), OptionalOf(r[8]),
                             r[9].AsInteger()});
    }
    return sightings;
}

std::vector<HandheldSummary> ReportStore::Handhelds() {
    platform::MutexLock lock(mutex_);
    const SqlResult result =
        Run("SELECT c.reader_id, c.unit_serial, COUNT(*), SUM(c.is_repeat), MAX(c.received_at), "
            "(SELECT c2.report_id FROM receipts c2 WHERE c2.reader_id = c.reader_id AND c2.unit_serial = c.unit_serial "
            "ORDER BY c2.id DESC LIMIT 1) FROM receipts c GROUP BY c.reader_id, c.unit_serial "
            "ORDER BY c.reader_id, c.unit_serial");
    std::vector<HandheldSummary> handhelds;
    for (const SqlRow& r : result.rows) {
        handhelds.push_back(
            {r[0].AsText(), r[1].AsText(), r[2].AsInteger(), r[3].AsInteger(), r[4].AsInteger(), r[5].AsInteger()});
    }
    return handhelds;
}

std::vector<StoredReport> ReportStore::RecentReports(int limit) {
    platform::MutexLock lock(mutex_);
    const SqlResult result =
        Run(std::string("SELECT ") + kReportColumns + " FROM reports ORDER BY id DESC LIMIT $1", {V::Integer(limit)});
    std::vector<StoredReport> reports;
    for (const SqlRow& r : result.rows) reports.push_back(ReportOfRow(r));
    return reports;
}

std::optional<StoredReport> ReportStore::Report(std::int64_t id) {
    platform::MutexLock lock(mutex_);
    const SqlResult result =
        Run(std::string("SELECT ") + kReportColumns + ", original FROM reports WHERE id = $1", {V::Integer(id)});
    if (!result.ok() || result.rows.empty()) return std::nullopt;
    StoredReport report = ReportOfRow(result.rows[0]);
    report.original = result.rows[0][17].AsText();
    const SqlResult vehicles =
        Run(std::string("SELECT ") + kVehicleColumns + " FROM vehicles WHERE report_id = $1 ORDER BY track, position",
            {V::Integer(id)});
    for (const SqlRow& r : vehicles.rows) report.vehicles.push_back(VehicleOfRow(r));
    const SqlResult receipts = Run(
        "SELECT channel, reader_id, unit_serial, source_name, received_at, is_repeat FROM receipts WHERE report_id = "
        "$1 ORDER BY id",
        {V::Integer(id)});
    for (const SqlRow& r : receipts.rows) {
        report.receipts.push_back(
            {r[0].AsText(), r[1].AsText(), r[2].AsText(), r[3].AsText(), r[4].AsInteger(), r[5].AsInteger() != 0});
    }
    return report;
}

}  // namespace office
