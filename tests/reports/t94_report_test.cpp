#include "reports/t94_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/reports/report_fixture.h"
#include "tests/support/t94_location.h"

namespace {

using reporttest::Expected;
using reporttest::ReportFixture;
using reporttest::VehicleSpec;

// The T94 location fields and comment every case here uses.
void SetLocation(ReportFixture& f, int track, const char* comment) {
    core::TrackRecord t = f.Track(track);
    core::TrackStatusRecord s = f.Status(track);
    testsupport::SetT94Location(t, s, comment);
    f.PutTrack(track, t);
    f.PutStatus(track, s);
}

// The first vehicle keeps the VehicleSpec defaults; the others change group, kind, manual flag and
// time, so one report covers a railcar, a locomotive and a manual entry. The order of the calls is
// the track order that the expected file relies on.
void AddThreeVehicles(ReportFixture& f, const char* track) {
    VehicleSpec railcar;
    f.AddVehicle(track, railcar);
    VehicleSpec locomotive;
    locomotive.initial = "UP  ";
    locomotive.number = "4410";
    locomotive.group = 5;
    locomotive.kind = 1;
    locomotive.time = {2024, 3, 5, 8, 20, 30};
    f.AddVehicle(track, locomotive);
    VehicleSpec manual;
    manual.initial = "KMR ";
    manual.number = "77";
    manual.manual = true;
    manual.time = {2024, 3, 5, 9, 40, 59};
    f.AddVehicle(track, manual);
}

TEST(T94Report, EmptyTrackHasHeaderTrackRecordAndTrailerWithTheCurrentTime) {
    ReportFixture f;
    f.DefineTrack(0, "201", core::kWestEast);
    SetLocation(f, 0, "Empty track");

    ASSERT_TRUE(reports::WriteT94File(f.Sources(), "empty.txt", 0).ok());
    EXPECT_EQ(f.File("empty.txt"), Expected("t94_empty.txt"));
}

TEST(T94Report, SiteEditionLeavesOutTheTrackRecord) {
    ReportFixture f(ReportFixture::Code(9));
    f.DefineTrack(0, "201", core::kWestEast);
    SetLocation(f, 0, "Empty track");

    ASSERT_TRUE(reports::WriteT94File(f.Sources(), "site.txt", 0).ok());
    EXPECT_EQ(f.File("site.txt"), Expected("t94_empty_code9.txt"));
}

TEST(T94Report, VehiclesInTrackOrderWithCountsTimesAndManualEntry) {
    ReportFixture f;
    f.DefineTrack(0, "301", core::kSouthNorth);
    SetLocation(f, 0, "Three vehicles, case Kept");
    AddThreeVehicles(f, "301");

    ASSERT_TRUE(reports::WriteT94File(f.Sources(), "three.txt", 0).ok());
    EXPECT_EQ(f.File("three.txt"), Expected("t94_vehicles.txt"));
}

TEST(T94Report, TimeZoneHoursAndDaylightLetter) {
    struct Case {
        int bias;
        int daylightBias;
        const char* expected;  // offsets 29 to 32
    };
    // The bias is in minutes and is cut to whole hours toward zero: -330 / 60 gives -05 and 59
    // gives 000. The letter is Y for a daylight bias other than 0, whatever its sign, although the
    // third SetTimeZone argument is false throughout.
    const Case cases[] = {
        {300, -60, "005Y"}, {-330, -60, "-05Y"}, {0, 0, "000N"}, {59, 0, "000N"}, {-720, 60, "-12Y"}, {600, 0, "010N"},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        f.DefineTrack(0, "201");
        f.store->clock.SetTimeZone(c.bias, c.daylightBias, false);
        const std::string image = reports::BuildT94Image(f.Sources(), 0);
        EXPECT_EQ(image.substr(29, 4), c.expected) << "bias " << c.bias << " daylight " << c.daylightBias;
    }
}

TEST(T94Report, CounterTooWideForItsFieldKeepsItsLeadingDigits) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    core::TrackStatusRecord s = f.Status(0);
    s.t94Counter = 12345;
    f.PutStatus(0, s);

    const std::string image = reports::BuildT94Image(f.Sources(), 0);
    // The field at offsets 36 to 39 holds four characters, so 12345 prints as 1234. The G at
    // offset 40 shows that the text behind the field did not shift.
    EXPECT_EQ(image.substr(36, 5), "1234G");
}

TEST(T94Report, EquipmentGroupsDecideTheCountsAndTheVehicleLetter) {
    struct Case {
        int group;
        // The ten characters split 2, 2, 3 and 3: one railcar gives 00 00 001 001, one locomotive
        // 01 01 000 000.
        const char* counts;  // locomotives twice, railcars twice (offsets 64 to 73)
        char letter;
    };
    const Case cases[] = {
        {19, "0000001001", 'R'},  // railcar
        {14, "0000001001", 'R'},  // non-revenue railcar
        {5, "0101000000", 'D'},   // locomotive
        {6, "0000000000", 'D'},   // end-of-train device: counted in neither
        {10, "0000000000", 'D'},  // container
    };
    for (const Case& c : cases) {
        ReportFixture f;
        f.DefineTrack(0, "201");
        VehicleSpec v;
        v.group = c.group;
        f.AddVehicle("201", v);
        const std::string image = reports::BuildT94Image(f.Sources(), 0);
        EXPECT_EQ(image.substr(64, 10), c.counts) << "group " << c.group;
        // The vehicle record is searched for, not taken at a fixed offset. RRE001 is six
        // characters long, so the letter stands at rre + 6.
        const std::size_t rre = image.find("RRE001");
        ASSERT_NE(rre, std::string::npos);
        EXPECT_EQ(image[rre + 6], c.letter) << "group " << c.group;
    }
}

TEST(T94Report, WritingAgainReplacesTheWholeFile) {
    ReportFixture f;
    f.DefineTrack(0, "201", core::kWestEast);
    SetLocation(f, 0, "Empty track");
    {
        std::ofstream old(f.store->dir.File("again.txt"), std::ios::binary);
        old << std::string(1000, 'x');
    }
    ASSERT_TRUE(reports::WriteT94File(f.Sources(), "again.txt", 0).ok());
    EXPECT_EQ(f.File("again.txt"), Expected("t94_empty.txt"));
}

TEST(T94Report, FileThatCannotBeCreatedIsLoggedAndGivesOne) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    // A folder of that name holding a file cannot be replaced by the report.
    std::filesystem::create_directories(f.store->dir.Path() / "blocked.txt");
    std::ofstream(f.store->dir.Path() / "blocked.txt" / "inside") << "x";

    EXPECT_TRUE(reports::WriteT94File(f.Sources(), "blocked.txt", 0).IsIoError());
    EXPECT_NE(f.MaintLog().find("Could not open T94 file \"blocked.txt\" for track \"201\""), std::string::npos);
}

TEST(T94Report, NameThatLeavesTheDataFolderIsRefused) {
    ReportFixture f;
    f.DefineTrack(0, "201");
    const std::filesystem::path outside = f.store->dir.Path().parent_path() / "escaped-t94.txt";
    std::filesystem::remove(outside);
    for (const char* name : {"../escaped-t94.txt", "sub/file.txt", ""}) {
        EXPECT_TRUE(reports::WriteT94File(f.Sources(), name, 0).IsIoError()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_NE(f.MaintLog().find("Could not open T94 file \"../escaped-t94.txt\" for track \"201\""), std::string::npos);
}

}  // namespace
