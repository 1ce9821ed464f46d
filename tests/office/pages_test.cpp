// The pages' pieces: what comes from a report is written as text, the track drawing, the command line.
#include <gtest/gtest.h>

#include <sstream>

#include "office/office_command.h"
#include "office/store/migrations.h"
#include "office/store/sqlite_database.h"
#include "office/web/html.h"
#include "office/web/pages.h"
#include "office/web/track_drawing.h"
#include "tests/office/fixture_reports.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(OfficeHtml, MarkupIsWrittenAsText) {
    struct Case {
        const char* text;
        const char* html;
    };
    const Case cases[] = {{"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
                          {"a & b", "a &amp; b"},
                          {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x"},
                          {"it's", "it&#39;s"},
                          {"plain 123", "plain 123"}};
    for (const Case& c : cases) EXPECT_EQ(office::Html(c.text), c.html) << c.text;
    EXPECT_EQ(office::UrlParameter("ABC 12&x=1"), "ABC%2012%26x%3D1");
    EXPECT_EQ(office::DisplayText("A\r\nB\x01\xE9"), "A\nB.\xC3\xA9");
    EXPECT_EQ(office::TimeText(std::nullopt), "-");
    EXPECT_EQ(office::TimeText(0), "1970-01-01 00:00:00");
}

TEST(OfficeHtml, TheDrawingShowsTheCarsInOrderAndMarksLocomotives) {
    std::vector<office::VehicleRow> cars(3);
    cars[0] = {1, "301", "ABC", "12345", "Railcar", "", "A1", {}, {}, "", "", "", "", {}};
    cars[1] = {2, "301", "UP", "4410", "Locomotive", "", "", {}, {}, "", "", "", "", {}};
    cars[2] = {3, "301", "<b>", "7", "Railcar", "", "", {}, {}, "", "", "", "", {}};
    const std::string svg = office::TrackDrawing("301", "South", cars);
    const std::size_t first = svg.find("ABC");
    const std::size_t second = svg.find("UP LOCO");
    const std::size_t third = svg.find("&lt;b&gt;");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(svg.find("South end"), std::string::npos);
    EXPECT_NE(svg.find("spot A1"), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    // No spot anywhere: no spot row.
    cars[0].spot.clear();
    EXPECT_EQ(office::TrackDrawing("301", "South", cars).find("class=\"spot\""), std::string::npos);
}

TEST(OfficeCommand, TheCommandLine) {
    testsupport::TempFolder state;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* said;  // in the output or the error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: aei-office"},
        {{"--version"}, 0, "aei-office (Portable AEI Reader) "},
        {{}, 2, "--state-dir is needed"},
        {{"--state-dir"}, 2, "needs a value"},
        {{"--state-dir", state.Path().string(), "--quiet-seconds", "soon"}, 2, "cannot use --quiet-seconds"},
        {{"--state-dir", state.Path().string(), "--ftp-dir", state.File("missing")}, 2, "no such folder"},
        {{"--state-dir", state.Path().string(), "--database", "office.db"}, 1, "PostgreSQL connection string"},
        {{"tracks", "--state-dir", state.Path().string()}, 0, "No report has been received."},
        {{"tracks", "--state-dir", state.Path().string(), "--web", "127.0.0.1:1"}, 2, "cannot use --web"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(office::RunOffice(c.args, out, err), c.status) << err.str();
        EXPECT_NE((out.str() + err.str()).find(c.said), std::string::npos) << out.str() << err.str();
    }
}

// The yards page shows each consist under its track's heading, so its table has no track column; a
// report's cars may stand on several tracks, so its table names each car's track.
TEST(OfficePages, OnlyTheReportsCarTableHasATrackColumn) {
    testsupport::TempFolder state;
    platform::Status status;
    auto database = office::SqliteDatabase::Open(state.Path() / "office.db", status);
    ASSERT_NE(database, nullptr);
    ASSERT_TRUE(office::Migrate(*database, 0).ok());
    office::ReportStore store(*database);
    const office::ReceiveOutcome received =
        store.Receive({"host link", "RDR7", "41", "x", 1, officetest::FixtureReport("edi_vehicles.txt")});
    ASSERT_TRUE(received.status.ok());

    const std::string yards = office::YardsPage(store);
    ASSERT_NE(yards.find("<table class=\"consist\">"), std::string::npos);
    EXPECT_EQ(yards.find("<th>Track</th>"), std::string::npos);
    EXPECT_EQ(yards.find("<td>301</td>"), std::string::npos);

    const std::optional<std::string> report = office::ReportPage(store, received.reportId);
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("<th>Position</th><th>Track</th><th>Car</th>"), std::string::npos);
    EXPECT_NE(report->find("<td>1</td><td>301</td><td class=\"car-id\">ABC 012345</td>"), std::string::npos);
}

TEST(OfficeCommand, TracksPrintsTheLatestConsists) {
    testsupport::TempFolder state;
    {
        platform::Status status;
        auto database = office::SqliteDatabase::Open(state.Path() / "office.db", status);
        ASSERT_NE(database, nullptr);
        ASSERT_TRUE(office::Migrate(*database, 0).ok());
        office::ReportStore store(*database);
        ASSERT_TRUE(store.Receive({"host link", "RDR7", "41", "x", 1, officetest::FixtureReport("edi_vehicles.txt")})
                        .status.ok());
    }
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(office::RunOffice({"tracks", "--state-dir", state.Path().string()}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Track 301: 3 cars, South end first, written 2024-03-05 14:07:09, report 1 (EDI text, handheld RDR7)\n"
              "  001 ABC 012345 Railcar spot AB\n"
              "  002 UP 004410 Locomotive spot 001\n"
              "  003 KMR 000077 Railcar\n");
}

}  // namespace
