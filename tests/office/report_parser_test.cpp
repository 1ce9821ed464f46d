#include "office/parse/report_parser.h"

#include <gtest/gtest.h>

#include "office/parse/report_fields.h"
#include "office/parse/report_file_name.h"
#include "office/store/report_store.h"
#include "tests/office/fixture_reports.h"

namespace {

using office::ParsedReport;
using office::ParseReport;
using officetest::FixtureReport;

std::int64_t At(int year, int month, int day, int hour, int minute, int second) {
    return *office::CalendarSeconds(year, month, day, hour, minute, second);
}

// The handheld's own report files, as its writers make them, read back.
TEST(ReportParser, ReadsEveryLayoutTheHandheldWrites) {
    struct Case {
        const char* file;
        const char* kind;
        const char* track;
        const char* orientation;
        std::size_t vehicles;
        std::optional<int> sequence;
        const char* firstCar;  // initial/number of the first vehicle
    };
    const Case cases[] = {
        {"t94_vehicles.txt", office::kKindT94, "T7", "South", 3, 17, "ABC/12345"},
        {"t94_empty.txt", office::kKindT94, "T7", "West", 0, 17, ""},
        {"t94_empty_code9.txt", office::kKindT94, "", "West", 0, 17, ""},
        {"edi_vehicles.txt", office::kKindEdiText, "301", "South", 3, 4, "ABC/012345"},
        {"edi_empty.txt", office::kKindEdiText, "201", "East", 0, 0, ""},
        {"sheet_vehicles.txt", office::kKindSpreadsheet, "301", "South", 3, std::nullopt, "ABC/12345"},
        {"sheet_serials.txt", office::kKindSpreadsheet, "301", "South", 3, std::nullopt, "ABC/12345"},
        {"sheet_code3.txt", office::kKindSpreadsheet, "301", "South", 3, std::nullopt, "ABC/12345"},
        {"sheet_code17.txt", office::kKindSpreadsheet, "301", "South", 2, std::nullopt, "ABC/012345"},
        {"sheet_code17_empty.txt", office::kKindSpreadsheet, "201", "West", 0, std::nullopt, ""},
        {"sheet_empty_sent.txt", office::kKindSpreadsheet, "201", "West", 0, std::nullopt, ""},
        {"sheet_all_tracks.txt", office::kKindSpreadsheet, "", "West", 3, std::nullopt, "ABC/10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = FixtureReport(c.file);
        ASSERT_FALSE(bytes.empty());
        const ParsedReport report = ParseReport(bytes);
        EXPECT_TRUE(report.ok()) << report.error;
        EXPECT_EQ(report.kind, c.kind);
        EXPECT_EQ(report.track, c.track);
        EXPECT_EQ(report.orientation, c.orientation);
        ASSERT_EQ(report.vehicles.size(), c.vehicles);
        EXPECT_EQ(report.sequence, c.sequence);
        EXPECT_TRUE(report.createdAt.has_value());
        for (std::size_t i = 0; i < report.vehicles.size(); ++i) {
            EXPECT_EQ(report.vehicles[i].position, c.track[0] == '\0' ? 1 : static_cast<int>(i + 1));
        }
        if (c.vehicles > 0) {
            EXPECT_EQ(report.vehicles[0].initial + "/" + report.vehicles[0].number, c.firstCar);
        }
    }
}

TEST(ReportParser, T94HeaderTrackRecordAndVehicles) {
    const ParsedReport report = ParseReport(FixtureReport("t94_vehicles.txt"));
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.location, "YARD LOCAT");
    EXPECT_EQ(report.yard, "Y1");
    EXPECT_EQ(report.createdAt, At(2024, 3, 5, 8, 15, 0));
    ASSERT_EQ(report.vehicles.size(), 3u);
    EXPECT_EQ(report.vehicles[1].type, "Locomotive");
    EXPECT_EQ(report.vehicles[1].initial, "UP");
    EXPECT_EQ(report.vehicles[1].number, "4410");
    EXPECT_EQ(report.vehicles[0].manual, false);
    EXPECT_EQ(report.vehicles[2].manual, true);  // "N" at offset 23: entered by hand
}

TEST(ReportParser, EdiTextCarriesTimesSpotsAndUserFields) {
    const ParsedReport report = ParseReport(FixtureReport("edi_vehicles.txt"));
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.createdAt, At(2024, 3, 5, 14, 7, 9));
    const office::ParsedVehicle& first = report.vehicles[0];
    EXPECT_EQ(first.readAt, At(2024, 3, 5, 8, 15, 0));
    EXPECT_EQ(first.spot, "AB");
    EXPECT_EQ(first.maint1, "M1");
    EXPECT_EQ(first.status, "OK");
    EXPECT_EQ(first.consist, "C1");
    EXPECT_EQ(first.user[0], "u1");
    EXPECT_EQ(first.user[6], "u7");
    EXPECT_EQ(report.vehicles[1].type, "Locomotive");
    EXPECT_EQ(report.vehicles[1].spot, "001");
    EXPECT_EQ(report.vehicles[2].spot, "");
    EXPECT_EQ(report.vehicles[2].manual, true);
}

TEST(ReportParser, SpreadsheetRowsKeepTheirTracksAndFields) {
    const ParsedReport all = ParseReport(FixtureReport("sheet_all_tracks.txt"));
    ASSERT_TRUE(all.ok()) << all.error;
    EXPECT_EQ(all.tracks, (std::vector<std::string>{"A10", "A2", "B1"}));
    EXPECT_EQ(all.vehicles[2].track, "B1");

    const ParsedReport sheet = ParseReport(FixtureReport("sheet_vehicles.txt"));
    ASSERT_TRUE(sheet.ok()) << sheet.error;
    EXPECT_EQ(sheet.vehicles[0].spot, "AB");
    EXPECT_EQ(sheet.vehicles[0].user[0], "u1");
    EXPECT_EQ(sheet.vehicles[1].type, "Locomotive");
    EXPECT_EQ(sheet.vehicles[2].readAt, At(2024, 3, 5, 9, 40, 59));
    EXPECT_EQ(sheet.createdAt, At(2024, 3, 5, 8, 15, 0));

    const ParsedReport code17 = ParseReport(FixtureReport("sheet_code17.txt"));
    ASSERT_TRUE(code17.ok()) << code17.error;
    EXPECT_EQ(code17.yard, "East Yard");
    EXPECT_EQ(code17.vehicles[1].initial, "AB");
    EXPECT_EQ(code17.vehicles[1].number, "000123");
}

// A file ASCII-mode FTP gave other line ends is the same report.
TEST(ReportParser, LineEndsOfAnAsciiTransferAreAccepted) {
    std::string lf;
    for (const char c : FixtureReport("t94_vehicles.txt")) {
        if (c != '\r') lf += c;
    }
    const ParsedReport report = ParseReport(lf);
    EXPECT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.vehicles.size(), 3u);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Damaged and cut-short files: each gives a report that did not parse, with its reason and no vehicles.
TEST(ReportParser, DamagedFilesAreKeptWithTheirReason) {
    const std::string t94 = FixtureReport("t94_vehicles.txt");
    const std::string edi = FixtureReport("edi_vehicles.txt");
    const std::string sheet = FixtureReport("sheet_vehicles.txt");
    struct Case {
        const char* what;
        std::string bytes;
        const char* kind;
        const char* reason;  // a part of the error text
    };
    const Case cases[] = {
        {"T94 without its trailer", t94.substr(0, t94.find("EOC")), office::kKindT94, "no trailer"},
        {"T94 cut inside a vehicle", t94.substr(0, t94.find("RRE002") + 10), office::kKindT94, "cut short"},
        {"T94 trailer count off by one", Replace(t94, "EOC0000000256", "EOC0000000255"), office::kKindT94,
         "trailer counts 255"},
        {"T94 vehicle line lost", Replace(t94, "RRE002DUP  0000004410 GGK9999000000001\r\n", ""), office::kKindT94,
         "trailer counts"},
        {"T94 with a stranger line", Replace(t94, "RRE002", "XXX002"), office::kKindT94, "no TRK, RRE or EOC"},
        {"T94 header short", "AEM99999\r\nEOC0000000008\r\n", office::kKindT94, "not 78"},
        {"EDI without END", edi.substr(0, edi.find("END,")), office::kKindEdiText, "no END line"},
        {"EDI END count wrong", Replace(edi, "END,\"11\"", "END,\"10\""), office::kKindEdiText, "counts 10 lines"},
        {"EDI quote never closed", edi.substr(0, edi.find("RAIL2") + 20), office::kKindEdiText, "damaged"},
        {"EDI RAIL2 of another vehicle", Replace(edi, "RAIL2,\"1\"", "RAIL2,\"7\""), office::kKindEdiText,
         "does not follow"},
        {"EDI after END", edi + "RAIL1,\"9\"\r\n", office::kKindEdiText, "goes on after"},
        {"spreadsheet cut in a row", sheet.substr(0, sheet.size() - 9), office::kKindSpreadsheet, "cut short"},
        {"spreadsheet row with too few fields", Replace(sheet, "\"OK\",\"C1\",", ""), office::kKindSpreadsheet,
         "16 fields, not 18"},
        {"spreadsheet header only", FixtureReport("sheet_empty_header_only.txt"), office::kKindSpreadsheet, "no rows"},
        {"spreadsheet position missing", Replace(sheet, "S - 001", "first"), office::kKindSpreadsheet, "no position"},
        {"empty file", "", office::kKindUnknown, "empty"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0", 10), office::kKindUnknown, "no T94, EDI text"},
        {"body text of an e-mail", FixtureReport("body_spots.txt"), office::kKindUnknown, "no T94, EDI text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedReport report = ParseReport(c.bytes);
        EXPECT_FALSE(report.ok());
        EXPECT_EQ(report.kind, c.kind);
        EXPECT_NE(report.error.find(c.reason), std::string::npos) << report.error;
        EXPECT_TRUE(report.vehicles.empty());
    }
}

// Whatever the bytes, the parser ends with an answer: every prefix of every layout, and bytes of every value.
// A T94 file or an EDI text cut anywhere is known to be cut (its trailer or END line); a spreadsheet has no
// such mark, so one cut at the end of a row reads as the rows before.
TEST(ReportParser, EveryPrefixOfAReportGivesAnAnswer) {
    for (const char* name : {"t94_vehicles.txt", "edi_vehicles.txt", "sheet_serials.txt", "sheet_code17.txt"}) {
        const std::string bytes = FixtureReport(name);
        int parsed = 0;
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const ParsedReport report = ParseReport(bytes.substr(0, n));
            if (report.ok()) ++parsed;
            EXPECT_TRUE(report.ok() || !report.error.empty());
        }
        // Only the line end after the last record may be missing.
        if (std::string(name).starts_with("t94") || std::string(name).starts_with("edi")) {
            EXPECT_LE(parsed, 2) << name;
        }
    }
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919) & 0xFF);
    EXPECT_FALSE(ParseReport("AEM" + noise).ok());
    EXPECT_FALSE(ParseReport("START," + noise).ok());
    EXPECT_FALSE(ParseReport("\"" + noise).ok());
}

TEST(ReportFields, CarKeysOfReportsAndOfWhatAClerkTypes) {
    struct Case {
        const char* typed;
        const char* key;
    };
    const Case cases[] = {{"ABC 12345", "ABC12345"}, {"abc0012345", "ABC12345"}, {"  UP 4410 ", "UP4410"},
                          {"AB  000123", "AB123"},   {"KMR 0", "KMR0"},          {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(office::CarKeyOfQuery(c.typed), c.key) << c.typed;
    EXPECT_EQ(office::CarKey("ABC ", "0000012345"), "ABC12345");
}

TEST(ReportFields, TheTrackOfAT94FileName) {
    struct Case {
        const char* name;
        const char* track;
    };
    const Case cases[] = {{"KVT T94 301 0000.txt", "301"},
                          {"KVT T94 North 2 0017.txt", "North 2"},
                          {"KVT T94 301 0017 032125 090503.txt", "301"},
                          {"KVT TEXT EDI 301 0004.txt", ""},
                          {"KVT T94 0017.txt", ""},
                          {"KVT T94 301 17.txt", ""},
                          {"aei01017.txt", ""},
                          {"KVT T94 ../x 0001.txt", "../x"}};  // a label only, never a path
    for (const Case& c : cases) EXPECT_EQ(office::TrackOfT94FileName(c.name), c.track) << c.name;
}

TEST(ReportFields, TheContentHashReadsCrLfAsLf) {
    EXPECT_EQ(office::ContentHash("A\r\nB\r\n"), office::ContentHash("A\nB\n"));
    EXPECT_EQ(office::ContentHash("A\r\nB"), office::Sha256Hex("A\nB"));
    EXPECT_NE(office::ContentHash("A\rB"), office::ContentHash("AB"));  // a lone CR is kept
    EXPECT_NE(office::ContentHash("A\nB"), office::ContentHash("A\n\nB"));
    EXPECT_EQ(office::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(ReportFields, DatesThatAreNoCalendarTimeAreRefused) {
    EXPECT_EQ(office::ParseReportDateTime("03/05/2024 08:15:00"), At(2024, 3, 5, 8, 15, 0));
    EXPECT_EQ(office::ParseReportDateTime("03/05/2024 08:15"), At(2024, 3, 5, 8, 15, 0));
    for (const char* bad : {"13/05/2024 08:15:00", "02/30/2024 08:15:00", "03/05/2024 24:00:00", "00/00/0000 -1:-1:00",
                            "3/5/2024 8:15", ""}) {
        EXPECT_FALSE(office::ParseReportDateTime(bad).has_value()) << bad;
    }
}

}  // namespace
