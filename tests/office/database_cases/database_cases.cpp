// The office's storage on a real database: every case runs on each backend the test program instantiates
// (SQLite in the unit tests, PostgreSQL in a throw-away cluster).
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "office/parse/report_fields.h"
#include "office/store/migrations.h"
#include "office/store/report_store.h"
#include "tests/office/database_cases/database_cases.h"
#include "tests/office/fixture_reports.h"

namespace officetest {

namespace {

using office::IncomingReport;
using office::ReportStore;

class DatabaseCases : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        database = GetParam().open();
        ASSERT_NE(database, nullptr);
        ASSERT_TRUE(office::Migrate(*database, 1000).ok());
        store = std::make_unique<ReportStore>(*database);
    }

    static IncomingReport Arrival(const std::string& file, const std::string& reader = "RDR7",
                                  const std::string& serial = "4146384932", std::int64_t at = 5000) {
        return IncomingReport{"host link", reader, serial, file, at, FixtureReport(file)};
    }

    std::unique_ptr<office::SqlDatabase> database;
    std::unique_ptr<ReportStore> store;
};

TEST_P(DatabaseCases, MigrationsRunOnceAndANewerSchemaIsRefused) {
    std::vector<int> applied;
    ASSERT_TRUE(office::Migrate(*database, 2000, &applied).ok());
    EXPECT_TRUE(applied.empty());  // SetUp brought it up to date already
    EXPECT_EQ(office::DatabaseVersion(*database), office::SchemaVersion());

    ASSERT_TRUE(database
                    ->Run("INSERT INTO schema_version (version, applied_at) VALUES ($1, $2)",
                          {office::SqlValue::Integer(office::SchemaVersion() + 1), office::SqlValue::Integer(1)})
                    .ok());
    const platform::Status refused = office::Migrate(*database, 3000);
    EXPECT_TRUE(refused.IsRefused()) << refused.ToString();
}

TEST_P(DatabaseCases, AReportIsStoredWholeWithItsRows) {
    const office::ReceiveOutcome outcome = store->Receive(Arrival("edi_vehicles.txt"));
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.ToString();
    EXPECT_FALSE(outcome.repeat);
    EXPECT_TRUE(outcome.parseError.empty());

    const std::optional<office::StoredReport> report = store->Report(outcome.reportId);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->original, FixtureReport("edi_vehicles.txt"));
    EXPECT_EQ(report->kind, office::kKindEdiText);
    EXPECT_EQ(report->channel, "host link");
    EXPECT_EQ(report->readerId, "RDR7");
    EXPECT_EQ(report->unitSerial, "4146384932");
    EXPECT_EQ(report->track, "301");
    EXPECT_EQ(report->orientation, "South");
    EXPECT_EQ(report->sequence, 4);
    EXPECT_EQ(report->receivedAt, 5000);
    ASSERT_EQ(report->vehicles.size(), 3u);
    EXPECT_EQ(report->vehicles[0].initial, "ABC");
    EXPECT_EQ(report->vehicles[0].spot, "AB");
    EXPECT_EQ(report->vehicles[0].user[6], "u7");
    EXPECT_EQ(report->vehicles[1].type, "Locomotive");
    EXPECT_EQ(report->vehicles[2].manual, true);
    EXPECT_EQ(report->vehicles[0].readAt, office::CalendarSeconds(2024, 3, 5, 8, 15, 0));
    ASSERT_EQ(report->receipts.size(), 1u);
    EXPECT_FALSE(report->receipts[0].repeat);
}

// Bytes of every value (a NUL, 8-bit letters) come back exactly; the texts read from them are UTF-8.
TEST_P(DatabaseCases, EveryByteOfAFileComesBackAndTextsAreUtf8) {
    std::string t94 = FixtureReport("t94_vehicles.txt");
    t94.replace(t94.find("Three vehicles"), 5, "Thr\xE9\x00", 5);  // in the T94 comment
    t94.replace(t94.find("TRKY"), 4, "TRK\xC4");                   // the location
    IncomingReport arrival = Arrival("t94_vehicles.txt");
    arrival.bytes = t94;
    arrival.readerId =
        "R\xF6"
        "DR";
    const office::ReceiveOutcome outcome = store->Receive(arrival);
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.ToString();
    const auto report = store->Report(outcome.reportId);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->original, t94);
    EXPECT_EQ(report->location,
              "\xC3\x84"
              "ARD LOCAT");
    EXPECT_EQ(report->readerId,
              "R\xC3\xB6"
              "DR");
}

// The same report twice, by the same bytes or by the same handheld's report identity, is stored once and
// counted; the same report identity from another handheld is another report.
TEST_P(DatabaseCases, RepeatsAreStoredOnceAndCounted) {
    const office::ReceiveOutcome first = store->Receive(Arrival("t94_vehicles.txt", "RDR7", "41", 5000));
    ASSERT_TRUE(first.status.ok());
    // The same bytes by another channel and without a handheld: a repeat.
    IncomingReport byFtp = Arrival("t94_vehicles.txt", "", "", 5100);
    byFtp.channel = "ftp";
    const office::ReceiveOutcome again = store->Receive(byFtp);
    ASSERT_TRUE(again.status.ok());
    EXPECT_TRUE(again.repeat);
    EXPECT_EQ(again.reportId, first.reportId);

    // The same report written again (other bytes: its comment edited), same handheld: a repeat.
    IncomingReport rewritten = Arrival("t94_vehicles.txt", "RDR7", "41", 5200);
    rewritten.bytes.replace(rewritten.bytes.find("Three vehicles"), 14, "Three Vehicles");
    const office::ReceiveOutcome identity = store->Receive(rewritten);
    ASSERT_TRUE(identity.status.ok());
    EXPECT_TRUE(identity.repeat);
    EXPECT_EQ(identity.reportId, first.reportId);

    // Another handheld's report with the same identity: a report of its own.
    rewritten.readerId = "RDR8";
    const office::ReceiveOutcome other = store->Receive(rewritten);
    ASSERT_TRUE(other.status.ok());
    EXPECT_FALSE(other.repeat);
    EXPECT_NE(other.reportId, first.reportId);

    const auto report = store->Report(first.reportId);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->repeats, 2);
    EXPECT_EQ(report->receipts.size(), 3u);
    EXPECT_EQ(report->vehicles.size(), 3u);  // the vehicles once, not once per arrival

    const std::vector<office::HandheldSummary> handhelds = store->Handhelds();
    ASSERT_EQ(handhelds.size(), 3u);  // "" (FTP), RDR7, RDR8
    EXPECT_EQ(handhelds[1].readerId, "RDR7");
    EXPECT_EQ(handhelds[1].receipts, 2);
    EXPECT_EQ(handhelds[1].repeats, 1);
    EXPECT_EQ(handhelds[1].lastReceivedAt, 5200);
    EXPECT_EQ(handhelds[1].lastReportId, first.reportId);
    EXPECT_EQ(handhelds[2].repeats, 0);
}

// By FTP in ASCII mode a file arrives with LF line ends: the same bytes as the CR LF copy that came by e-mail.
TEST_P(DatabaseCases, LineEndsOfAnFtpTransferMakeNoOtherReport) {
    IncomingReport byMail = Arrival("t94_vehicles.txt", "reader7@yard.example", "", 5000);
    byMail.channel = "e-mail";
    IncomingReport byFtp = Arrival("t94_vehicles.txt", "", "", 5100);
    byFtp.channel = "ftp";
    std::string lf;
    for (const char c : byFtp.bytes) {
        if (c != '\r') lf += c;
    }
    byFtp.bytes = lf;
    const office::ReceiveOutcome first = store->Receive(byFtp);
    const office::ReceiveOutcome second = store->Receive(byMail);
    ASSERT_TRUE(first.status.ok() && second.status.ok());
    EXPECT_TRUE(second.repeat);
    EXPECT_EQ(second.reportId, first.reportId);
    EXPECT_EQ(store->Report(first.reportId)->original, lf);  // the bytes of the first arrival
}

// A T94 file without its track record names its track only in its file name.
TEST_P(DatabaseCases, AT94FileWithoutItsTrackRecordTakesTheTrackOfItsName) {
    IncomingReport arrival = Arrival("t94_empty_code9.txt", "", "", 5000);
    arrival.sourceName = "KVT T94 201 0017.txt";
    const office::ReceiveOutcome outcome = store->Receive(arrival);
    ASSERT_TRUE(outcome.status.ok());
    EXPECT_EQ(store->Report(outcome.reportId)->track, "201");
    ASSERT_EQ(store->LatestTracks().size(), 1u);
    EXPECT_EQ(store->LatestTracks()[0].track, "201");
}

TEST_P(DatabaseCases, AReportThatDoesNotParseIsKeptWithItsReason) {
    IncomingReport damaged = Arrival("edi_vehicles.txt");
    damaged.bytes = damaged.bytes.substr(0, damaged.bytes.find("END,"));
    const office::ReceiveOutcome outcome = store->Receive(damaged);
    ASSERT_TRUE(outcome.status.ok());
    EXPECT_NE(outcome.parseError.find("no END line"), std::string::npos);
    const auto report = store->Report(outcome.reportId);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->original, damaged.bytes);
    EXPECT_EQ(report->parseError, outcome.parseError);
    EXPECT_TRUE(report->vehicles.empty());
    EXPECT_TRUE(store->LatestTracks().empty());  // it shows no consist
}

// A report that parses but names one position twice cannot go into the vehicles: it is kept as one that did
// not parse, not refused (a refusal would have the handheld send it again forever).
TEST_P(DatabaseCases, AReportWhoseRowsCannotBeStoredIsKeptUnparsed) {
    IncomingReport twice = Arrival("t94_vehicles.txt");
    twice.bytes.replace(twice.bytes.find("RRE002"), 6, "RRE001");
    const office::ReceiveOutcome outcome = store->Receive(twice);
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.ToString();
    EXPECT_NE(outcome.parseError.find("could not be stored"), std::string::npos) << outcome.parseError;
    const auto report = store->Report(outcome.reportId);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->original, twice.bytes);
    EXPECT_TRUE(report->vehicles.empty());
    EXPECT_EQ(store->RecentReports(10).size(), 1u);
}

TEST_P(DatabaseCases, TheLatestReportOfEachTrackIsTheNewestWritten) {
    // Track 301 by EDI text (written 14:07) and by spreadsheet (its first car 08:15): the EDI text is newer,
    // although it arrives first.
    const auto edi = store->Receive(Arrival("edi_vehicles.txt", "RDR7", "41", 5000));
    const auto sheet = store->Receive(Arrival("sheet_vehicles.txt", "RDR7", "41", 6000));
    const auto all = store->Receive(Arrival("sheet_all_tracks.txt", "RDR7", "41", 7000));
    const auto empty = store->Receive(Arrival("edi_empty.txt", "RDR7", "41", 8000));
    ASSERT_TRUE(edi.status.ok() && sheet.status.ok() && all.status.ok() && empty.status.ok());

    const std::vector<office::TrackSummary> tracks = store->LatestTracks();
    std::vector<std::string> names;
    for (const auto& t : tracks) names.push_back(t.track);
    EXPECT_EQ(names, (std::vector<std::string>{"201", "301", "A10", "A2", "B1"}));
    for (const auto& t : tracks) {
        if (t.track == "301") {
            EXPECT_EQ(t.reportId, edi.reportId);
            EXPECT_EQ(t.vehicleCount, 3);
        }
        if (t.track == "A2") {
            EXPECT_EQ(t.reportId, all.reportId);
            EXPECT_EQ(t.vehicleCount, 1);
        }
        if (t.track == "201") {
            EXPECT_EQ(t.vehicleCount, 0);
        }
    }
    const std::vector<office::VehicleRow> a2 = store->Consist(all.reportId, "A2");
    ASSERT_EQ(a2.size(), 1u);
    EXPECT_EQ(a2[0].initial + a2[0].number, "ABC2");
    const std::vector<office::VehicleRow> consist = store->Consist(edi.reportId, "301");
    ASSERT_EQ(consist.size(), 3u);
    EXPECT_EQ(consist[0].position, 1);
    EXPECT_EQ(consist[2].initial, "KMR");
}

TEST_P(DatabaseCases, ACarSearchFindsEveryReportNewestFirst) {
    const auto t94 = store->Receive(Arrival("t94_vehicles.txt", "RDR7", "41", 5000));   // written 08:15
    const auto edi = store->Receive(Arrival("edi_vehicles.txt", "RDR7", "41", 6000));   // written 14:07
    const auto sheet = store->Receive(Arrival("sheet_code3.txt", "RDR9", "42", 7000));  // first car 08:15
    ASSERT_TRUE(t94.status.ok() && edi.status.ok() && sheet.status.ok());

    // "ABC 12345", "ABC 0000012345" and "ABC 012345" are one car.
    const std::vector<office::CarSighting> found = store->SearchCar(office::CarKeyOfQuery("abc 12345"));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].reportId, edi.reportId);
    EXPECT_EQ(found[1].reportId, sheet.reportId);  // as old as the T94 file; received later
    EXPECT_EQ(found[2].reportId, t94.reportId);
    EXPECT_EQ(found[0].track, "301");
    EXPECT_EQ(found[0].position, 1);
    EXPECT_EQ(found[1].readerId, "RDR9");

    EXPECT_EQ(store->SearchCar(office::CarKeyOfQuery("UP 4410")).size(), 3u);
    EXPECT_TRUE(store->SearchCar(office::CarKeyOfQuery("ABC 1234")).empty());
    EXPECT_TRUE(store->SearchCar("").empty());
}

// Handhelds sending at once: their reports share commits, and each caller gets its own report's outcome.
TEST_P(DatabaseCases, ReportsArrivingAtOnceAreEachStoredOnce) {
    constexpr int kSenders = 6;
    constexpr int kEach = 8;
    const std::string edi = FixtureReport("edi_vehicles.txt");
    std::vector<std::vector<office::ReceiveOutcome>> outcomes(kSenders);
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                IncomingReport arrival = Arrival("edi_vehicles.txt", "RDR" + std::to_string(t), "41", 100 * t + i);
                char sequence[16];
                std::snprintf(sequence, sizeof sequence, "\"%04d\"\r\n", 100 * t + i);
                arrival.bytes.replace(arrival.bytes.find("\"0004\"\r\n"), 8, sequence);
                outcomes[t].push_back(store->Receive(arrival));
                // Every second report is sent again at once: a repeat of the one just stored.
                if (i % 2 == 0) outcomes[t].push_back(store->Receive(arrival));
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    std::set<std::int64_t> ids;
    for (int t = 0; t < kSenders; ++t) {
        ASSERT_EQ(outcomes[t].size(), static_cast<std::size_t>(kEach + kEach / 2));
        std::size_t at = 0;
        for (int i = 0; i < kEach; ++i) {
            const office::ReceiveOutcome& first = outcomes[t][at++];
            ASSERT_TRUE(first.status.ok()) << first.status.ToString();
            EXPECT_FALSE(first.repeat);
            EXPECT_TRUE(ids.insert(first.reportId).second);
            const auto report = store->Report(first.reportId);
            ASSERT_TRUE(report.has_value());
            EXPECT_EQ(report->readerId, "RDR" + std::to_string(t));
            EXPECT_EQ(report->sequence, 100 * t + i);
            EXPECT_EQ(report->vehicles.size(), 3u);
            if (i % 2 == 0) {
                const office::ReceiveOutcome& again = outcomes[t][at++];
                EXPECT_TRUE(again.repeat);
                EXPECT_EQ(again.reportId, first.reportId);
                EXPECT_EQ(report->repeats, 1);
            }
        }
    }
    EXPECT_EQ(store->RecentReports(1000).size(), static_cast<std::size_t>(kSenders * kEach));
    EXPECT_EQ(store->SearchCar(office::CarKeyOfQuery("KMR 77")).size(), static_cast<std::size_t>(kSenders * kEach));
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseCases, ::testing::ValuesIn(OfficeBackends()), BackendName);

}  // namespace

}  // namespace officetest
