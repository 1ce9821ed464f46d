#include "reports/spreadsheet_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/reports/report_fixture.h"

namespace {

using reporttest::Expected;
using reporttest::ReportFixture;
using reporttest::VehicleSpec;

// Reads the whole setup record, changes one text and stores it back, so the other setup values
// stay as they were.
void SetReaderIdentifier(ReportFixture& f, const char* identifier) {
    core::SetupRecord setup = f.store->settings->GetSetupRecord();
    core::SetText(setup.ReaderIdentifier, identifier);
    f.store->settings->UpdateSetupRecord(setup);
}

TEST(SpreadsheetReport, OneTrackWithAndWithoutSerialNumbers) {
    struct Case {
        bool serials;
        const char* fixture;
    };
    for (const Case& c : {Case{false, "sheet_vehicles.txt"}, Case{true, "sheet_serials.txt"}}) {
        ReportFixture f;
        const std::vector<int> v = f.TextReportTrack(true);
        if (c.serials) {
            reporttest::TextReportSerials(f.Parts(), v[0]);
        }
        ASSERT_TRUE(reports::WriteSpreadsheetFile(f.Sources(), "sheet.txt", 0).ok());
        EXPECT_EQ(f.File("sheet.txt"), Expected(c.fixture)) << c.fixture;
    }
}

// Whether the serial columns appear is decided over the whole vehicle table and not per track, so
// a report on track 0 changes when only a vehicle on track 1 has a serial.
TEST(SpreadsheetReport, SerialNumberOfAVehicleOnAnotherTrackAddsTheColumnsHere) {
    ReportFixture f;
    f.TextReportTrack(true);
    f.DefineTrack(1, "OTHER");
    const int elsewhere = f.AddVehicle("OTHER", VehicleSpec{});
    f.SetSerial(elsewhere, 0, 1, "X");

    const std::string image = reports::BuildSpreadsheetImage(f.Sources(), 0);
    EXPECT_NE(image.find(",\"Spot\",\"0\",\"1\","), std::string::npos);
    std::string emptySerials;
    // One empty quoted field is expected for each of the 40 serial slots. The line end in the
    // search text proves that the row stops right after them.
    for (int i = 0; i < 40; ++i) emptySerials += ",\"\"";
    EXPECT_NE(image.find(",\"u7\",\"AB\"" + emptySerials + "\r\n"), std::string::npos) << image;

    // A vehicle no longer in use does not count.
    auto table = f.store->vehicles->MutableRailCarTable();
    // Only the in-use flag is cleared. The serial record stays filled, so the return to the layout
    // without serial columns must come from skipping unused vehicles.
    table[elsewhere].inUse = 0;
    EXPECT_EQ(reports::BuildSpreadsheetImage(f.Sources(), 0), Expected("sheet_vehicles.txt"));
}

TEST(SpreadsheetReport, SiteLayouts) {
    struct Case {
        int customerCode;
        const char* fixture;
    };
    for (const Case& c : {Case{3, "sheet_code3.txt"}, Case{17, "sheet_code17.txt"}}) {
        ReportFixture f(ReportFixture::Code(c.customerCode));
        SetReaderIdentifier(f, "R-7");
        if (c.customerCode == 17) {
            f.DefineTrack(0, "301", core::kSouthNorth);
            VehicleSpec first;
            first.yard = "East Yard";
            f.AddVehicle("301", first);
            VehicleSpec second;
            second.initial = "ab";  // upper case and two blanks in the vehicle ID
            second.number = "123";
            second.manual = true;
            second.time = {2024, 3, 5, 8, 20, 30};
            const int v = f.AddVehicle("301", second);
            f.SetSerial(v, 0, 1, "NOT LISTED");  // this layout has no serial columns
        } else {
            f.TextReportTrack(true);
        }
        ASSERT_TRUE(reports::WriteSpreadsheetFile(f.Sources(), "sheet.txt", 0).ok());
        EXPECT_EQ(f.File("sheet.txt"), Expected(c.fixture)) << c.customerCode;
    }
}

TEST(SpreadsheetReport, EmptyTrackRowOnlyWhenEmptyTracksAreSent) {
    struct Case {
        int customerCode;
        bool sendEmpty;
        const char* fixture;
    };
    const Case cases[] = {
        {1, true, "sheet_empty_sent.txt"},
        {1, false, "sheet_empty_header_only.txt"},
        {17, true, "sheet_code17_empty.txt"},
    };
    for (const Case& c : cases) {
        ReportFixture f(ReportFixture::Code(c.customerCode));
        SetReaderIdentifier(f, "R-7");
        f.DefineTrack(0, "201", core::kWestEast);
        core::TrackRecord t = f.Track(0);
        t.sendEmptyTrack = c.sendEmpty ? 1 : 0;
        f.PutTrack(0, t);
        ASSERT_TRUE(reports::WriteSpreadsheetFile(f.Sources(), "sheet.txt", 0).ok());
        EXPECT_EQ(f.File("sheet.txt"), Expected(c.fixture)) << c.fixture;
    }
}

TEST(SpreadsheetReport, PositionsCarryTheDirectionLetter) {
    struct Case {
        int orientation;
        const char* letter;
    };
    // Orientation 0 is expected to give the same letter as orientation 1.
    const Case cases[] = {{1, "N"}, {2, "S"}, {3, "W"}, {4, "E"}, {0, "N"}};
    for (const Case& c : cases) {
        ReportFixture f;
        f.DefineTrack(0, "201", c.orientation);
        for (int i = 0; i < 3; ++i) f.AddVehicle("201", VehicleSpec{});
        const std::string image = reports::BuildSpreadsheetImage(f.Sources(), 0);
        for (int n = 1; n <= 3; ++n) {
            // The two literal zeros give the three-digit position only while n is a single digit,
            // as in "N - 001". More than nine vehicles would need real padding here.
            const std::string position = "\"" + std::string(c.letter) + " - 00" + std::to_string(n) + "\"";
            EXPECT_NE(image.find(position), std::string::npos) << c.orientation << " " << position;
        }
    }
}

TEST(SpreadsheetReport, AllTracksInNameOrderUnderOneHeader) {
    ReportFixture f;
    // Defined in index order B1, A2, A10; the Phantom track (99) is in use but empty.
    const char* names[] = {"B1", "A2", "A10"};
    const char* numbers[] = {"1", "2", "10"};
    for (int i = 0; i < 3; ++i) {
        f.DefineTrack(i, names[i]);
        VehicleSpec v;
        v.number = numbers[i];
        f.AddVehicle(names[i], v);
    }
    EXPECT_EQ(reports::AllTracksOrder(*f.store->tracks), (std::vector<int>{2, 1, 0, 99}));

    ASSERT_TRUE(reports::WriteAllTracksSpreadsheetFile(f.Sources(), "all.txt").ok());
    EXPECT_EQ(f.File("all.txt"), Expected("sheet_all_tracks.txt"));
}

// This layout has no header, so the image starts directly with the row of the empty track. That
// row shows position 000, the ID NONE000000 and the fixture's clock time 14:07:09, while the
// vehicle row carries the vehicle's own time 08:15:00. Number 12345 is padded to six digits after
// the four-character initial, giving "ABC 012345".
TEST(SpreadsheetReport, AllTracksUnderTheYardLayoutKeepsEveryRowOnItsOwnLine) {
    ReportFixture f(ReportFixture::Code(17));
    SetReaderIdentifier(f, "R-7");
    f.DefineTrack(0, "A1");
    core::TrackRecord t = f.Track(0);
    t.sendEmptyTrack = 1;
    f.PutTrack(0, t);
    f.DefineTrack(1, "B1");
    f.AddVehicle("B1", VehicleSpec{});

    const std::string image = reports::BuildAllTracksSpreadsheetImage(f.Sources());
    EXPECT_EQ(image,
              "\"\",\"A1\",\"000\",\"West\",\"NONE000000\",\"03/05/2024 14:07:09\",\"R-7\",\"No\"\r\n"
              "\"\",\"B1\",\"001\",\"West\",\"ABC 012345\",\"03/05/2024 08:15:00\",\"R-7\",\"No\"\r\n");
}

TEST(SpreadsheetReport, FileThatCannotBeCreatedIsLogged) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    std::filesystem::create_directories(f.store->dir.Path() / "sheet.txt" / "inside");
    std::filesystem::create_directories(f.store->dir.Path() / "all.txt" / "inside");

    EXPECT_TRUE(reports::WriteSpreadsheetFile(f.Sources(), "sheet.txt", 0).IsIoError());
    EXPECT_TRUE(reports::WriteAllTracksSpreadsheetFile(f.Sources(), "all.txt").IsIoError());
    EXPECT_NE(f.MaintLog().find("Could not open Excel text file \"sheet.txt\" for track \"201\""), std::string::npos);
    EXPECT_NE(f.MaintLog().find("Could not open Excel text file \"all.txt\" for all tracks"), std::string::npos);
}

}  // namespace
