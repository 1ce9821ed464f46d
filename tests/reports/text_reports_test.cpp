#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "reports/body_text_report.h"
#include "reports/edi_text_report.h"
#include "tests/reports/report_fixture.h"

namespace {

using reporttest::Expected;
using reporttest::ReportFixture;
using reporttest::VehicleSpec;

// The fields of one quoted, comma-separated line, its keyword first.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    // The index stands on a comma, with the opening quote one further and the value two further.
    // For END,"7" it is 3, the closing quote is found at 6, and the value is the one character at
    // 5. A quote inside a value would end it early.
    std::size_t at = line.find(',');
    fields.push_back(line.substr(0, at));
    while (at != std::string::npos && at + 1 < line.size()) {
        const std::size_t close = line.find('"', at + 2);
        fields.push_back(line.substr(at + 2, close - at - 2));
        at = close + 1 < line.size() ? close + 1 : std::string::npos;
    }
    return fields;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        // Text after the last CR LF is dropped, so a report whose final line lacks its line end
        // loses that line here and fails the checks on lines.back().
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(EdiTextReport, VehiclesWithCommentsSerialNumbersAndSpots) {
    ReportFixture f;
    const std::vector<int> v = f.TextReportTrack(true);
    reporttest::TextReportSerials(f.Parts(), v[0]);

    ASSERT_TRUE(reports::WriteEdiTextFile(f.Sources(), "edi.txt", 0).ok());
    EXPECT_EQ(f.File("edi.txt"), Expected("edi_vehicles.txt"));
}

TEST(EdiTextReport, EmptyTrackHasFourLinesAndEndsWithThree) {
    ReportFixture f;
    f.DefineTrack(0, "201", core::kEastWest);

    ASSERT_TRUE(reports::WriteEdiTextFile(f.Sources(), "edi.txt", 0).ok());
    EXPECT_EQ(f.File("edi.txt"), Expected("edi_empty.txt"));
}

TEST(EdiTextReport, EndCountsTheOptionalLines) {
    struct Case {
        bool comments;
        bool serials;
        int end;
    };
    // END gives the number of lines before it. An empty track ends with 3 and a plain vehicle adds
    // two lines, so two vehicles give 3 + 2 * 2 = 7; a comment line and a serial line add one
    // each, up to 9.
    const Case cases[] = {{false, false, 7}, {true, false, 8}, {false, true, 8}, {true, true, 9}};
    for (const Case& c : cases) {
        ReportFixture f;
        f.DefineTrack(0, "201");
        const int first = f.AddVehicle("201", VehicleSpec{});
        f.AddVehicle("201", VehicleSpec{});
        if (c.comments) {
            ASSERT_EQ(f.store->vehicles->SetCarComments(first, "note"), 1);
        }
        if (c.serials) f.SetSerial(first, 39, 3, "LAST");
        const std::vector<std::string> lines = LinesOf(reports::BuildEdiTextImage(f.Sources(), 0));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "END,\"" + std::to_string(c.end) + "\"") << c.comments << c.serials;
        EXPECT_EQ(static_cast<int>(lines.size()), c.end + 1);
    }
}

TEST(EdiTextReport, SerialLineAlwaysCarriesFortyFields) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    const int v = f.AddVehicle("201", VehicleSpec{});
    // Slot 39 is filled before slot 3 to show that the line follows slot order. The type number
    // picks the prefix: 7 prints MAN and 1 prints BAR.
    f.SetSerial(v, 39, 7, "TYPED");
    f.SetSerial(v, 3, 1, "SCANNED");

    const std::vector<std::string> lines = LinesOf(reports::BuildEdiTextImage(f.Sources(), 0));
    const std::string* rail4 = nullptr;
    for (const std::string& line : lines) {
        if (line.rfind("RAIL4,", 0) == 0) rail4 = &line;
    }
    ASSERT_NE(rail4, nullptr);
    const std::vector<std::string> fields = Fields(*rail4);
    // Index 0 holds the keyword and 1 to 4 the leading fields, so the forty slots start at index
    // 5.
    ASSERT_EQ(fields.size(), 1u + 4u + 40u);
    EXPECT_EQ(fields[5], "BAR SCANNED");  // slot order, empty slots last
    EXPECT_EQ(fields[6], "MAN TYPED");
    for (std::size_t i = 7; i < fields.size(); ++i) EXPECT_EQ(fields[i], "") << i;
}

TEST(EdiTextReport, LocomotiveGetsOneMoreFieldBeforeMaintOne) {
    // The railcar format leaves out the low part of its split length among positions 2-7; the locomotive
    // format has no split field, and adds its own empty field before Maint 1.
    ReportFixture f;
    f.DefineTrack(0, "201");
    VehicleSpec railcar;
    railcar.userFields = {"MAINT"};
    VehicleSpec locomotive = railcar;
    locomotive.group = 5;
    locomotive.kind = 1;
    f.AddVehicle("201", railcar);
    f.AddVehicle("201", locomotive);

    const std::vector<std::string> lines = LinesOf(reports::BuildEdiTextImage(f.Sources(), 0));
    std::vector<std::vector<std::string>> rail1;
    for (const std::string& line : lines) {
        if (line.rfind("RAIL1,", 0) == 0) rail1.push_back(Fields(line));
    }
    ASSERT_EQ(rail1.size(), 2u);
    EXPECT_EQ(rail1[1].size(), rail1[0].size() + 2);  // one more field position (no split) and the empty one
    // Maint 1 is found from the end, since the two formats differ in length before it. Three more
    // fields follow it, which puts it at size - 4 in both lines.
    EXPECT_EQ(rail1[0][rail1[0].size() - 4], "MAINT");
    EXPECT_EQ(rail1[1][rail1[1].size() - 4], "MAINT");
    EXPECT_EQ(rail1[1][rail1[1].size() - 5], "");
}

TEST(EdiTextReport, FileThatCannotBeCreatedIsLogged) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    std::filesystem::create_directories(f.store->dir.Path() / "edi.txt" / "inside");

    EXPECT_TRUE(reports::WriteEdiTextFile(f.Sources(), "edi.txt", 0).IsIoError());
    EXPECT_NE(f.MaintLog().find("Could not open text file \"edi.txt\" for track \"201\""), std::string::npos);
    EXPECT_TRUE(reports::WriteEdiTextFile(f.Sources(), "../edi.txt", 0).IsIoError());
    EXPECT_FALSE(std::filesystem::exists(f.store->dir.Path().parent_path() / "edi.txt"));
}

TEST(BodyTextReport, ListsTheVehiclesWithAndWithoutSpots) {
    struct Case {
        bool spots;
        const char* fixture;
    };
    for (const Case& c : {Case{true, "body_spots.txt"}, Case{false, "body_no_spots.txt"}}) {
        ReportFixture f;
        f.TextReportTrack(c.spots);
        const std::string path = f.store->dir.File("body.txt");
        ASSERT_TRUE(reports::WriteBodyTextFile(f.Sources(), path, 0).ok());
        EXPECT_EQ(f.File("body.txt"), Expected(c.fixture)) << c.fixture;
    }
}

TEST(BodyTextReport, EmptyTrackIsOneSentence) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    ASSERT_TRUE(reports::WriteBodyTextFile(f.Sources(), f.store->dir.File("body.txt"), 0).ok());
    EXPECT_EQ(f.File("body.txt"), Expected("body_empty.txt"));
}

TEST(BodyTextReport, LastVehicleTheStatusDoesNotNameIsAnUnknownTime) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    f.AddVehicle("201", VehicleSpec{});
    core::TrackStatusRecord s = f.Status(0);
    // No vehicle has this index, so the end time cannot be looked up; the start time of the
    // sentence still prints.
    s.lastVehicle = 5000;  // damaged
    f.PutStatus(0, s);

    const std::string image = reports::BuildBodyTextImage(f.Sources(), 0);
    EXPECT_NE(image.find("recorded between 03/05/2024 08:15 and unknown time.\r\n"), std::string::npos) << image;
}

TEST(BodyTextReport, FileThatCannotBeCreatedIsLogged) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    const std::string path = f.store->dir.File("missing folder/body.txt");
    EXPECT_TRUE(reports::WriteBodyTextFile(f.Sources(), path, 0).IsIoError());
    EXPECT_NE(f.MaintLog().find("Could not open body text file \"" + path + "\" for track \"201\""), std::string::npos);
}

TEST(TextReports, DamagedTrackListEndsTheWalkWithADataTrap) {
    struct Case {
        const char* name;
        int nextOfSecond;  // the damaged link
    };
    for (const Case& c : {Case{"loop", 0}, Case{"outside", 7777}}) {
        ReportFixture f;
        f.DefineTrack(0, "201");
        const int first = f.AddVehicle("201", VehicleSpec{});
        const int second = f.AddVehicle("201", VehicleSpec{});
        auto table = f.store->vehicles->MutableRailCarTable();
        // A 0 in the case table stands for the first vehicle's index, which is known only here;
        // linking the second vehicle back to it makes an endless ring. 7777 leads out of the list
        // instead.
        table[second].nextOnTrack = c.nextOfSecond == 0 ? first : c.nextOfSecond;

        const std::vector<std::string> lines = LinesOf(reports::BuildEdiTextImage(f.Sources(), 0));
        EXPECT_EQ(lines.back(), "END,\"7\"") << c.name;  // both vehicles once, then the walk stops
        bool trapped = false;
        // The trap names WriteEdiTextFile although this test calls just BuildEdiTextImage, so the
        // builder's trap text must keep that name.
        for (const auto& trap : f.store->Traps())
            trapped = trapped || trap.text == "Track list error - WriteEdiTextFile";
        EXPECT_TRUE(trapped) << c.name;
    }
}

}  // namespace
