#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "tests/ui/screen_fixture.h"
#include "ui/screens/length_text.h"

namespace {

using uitest::LineWith;
using uitest::ScreenFixture;

// A decimetre is 3.937 inches, worked out in whole numbers with a remainder in thousandths. Two
// inches are added, and one more if the remainder is 500 or above: 500 dm gives 1968 + 2 + 1 =
// 1971 inches, or 164' 03". Zero gets no addition and stays 0' 00".
TEST(LengthLineTest, DecimetresBecomeFeetAndInches) {
    const struct {
        const char* dm;
        const char* line;
    } cases[] = {
        {"0", "Length - 0' 00\"  0 dm"},       {"139", "Length - 45' 09\"  139 dm"},  // 547 + 2 inches, remainder 243
        {"1", "Length - 0' 06\"  1 dm"},                                              // 3 + 2, remainder 937 rounds up
        {"500", "Length - 164' 03\"  500 dm"},                                        // remainder exactly 500 rounds up
        {"627", "Length - 205' 10\"  627 dm"},                                        // remainder 499 does not
        {"x12", "Length - 0' 00\"  x12 dm"},  // not a number: 0 dm, the text kept
    };
    for (const auto& c : cases) EXPECT_EQ(ui::LengthLine("Length", c.dm), c.line) << c.dm;
}

// A vehicle is read and a track started first, so the screens would have content of their own to
// show. Both read states must hide it.
TEST(PaintDispatchTest, ReadStateReplacesEveryScreen) {
    ScreenFixture f;
    f.StartTracks("A1");
    f.Read(f.Railcar("UP", 12345));
    // Counts from the first screen constant to the last, so a screen numbered outside that range
    // is not covered.
    for (int screen = ui::kAboutScreen; screen <= ui::kLocoDynamicScreen; ++screen) {
        ui::ScreenSources s = f.Sources(screen);
        s.readDisplay = ui::ReadDisplay::Reading;
        const ui::ScreenPicture reading = ui::ComposeStatusScreen(s);
        EXPECT_EQ(reading.Texts(), std::vector<std::string>{"Reading Tag"}) << screen;
        EXPECT_EQ(reading.lines[0].style.ink, ui::Ink::Blue);
        // No button is drawn while the message shows, yet the Menu area stays active, so the two
        // are checked separately.
        EXPECT_TRUE(reading.buttons.empty());
        EXPECT_TRUE(reading.shown.menuButtonShown) << "every screen offers the Menu area";
        s.readDisplay = ui::ReadDisplay::NoTag;
        const ui::ScreenPicture failed = ui::ComposeStatusScreen(s);
        EXPECT_EQ(failed.Texts(), std::vector<std::string>{"No Tag Read"});
        EXPECT_EQ(failed.lines[0].style.ink, ui::Ink::Red);
    }
}

// The picture's name tells which screen was really composed, which need not be the one asked for:
// without a vehicle the three vehicle screens fall back to About.
TEST(PaintDispatchTest, VehicleScreensShowAboutUntilAVehicleIsRead) {
    ScreenFixture f;
    for (const int screen : {ui::kTagScreen, ui::kTagFieldsScreen, ui::kSerialScreen}) {
        EXPECT_EQ(f.Compose(screen).name, "DisplayAbout") << screen;
    }
    f.Read(f.Railcar("UP", 12345));
    EXPECT_EQ(f.Compose(ui::kTagScreen).name, "DisplayTag");
    EXPECT_EQ(f.Compose(ui::kTagFieldsScreen).name, "DisplayTagField");
    EXPECT_EQ(f.Compose(ui::kSerialScreen).name, "DisplayTagSerail");
    EXPECT_EQ(f.Compose(ui::kActiveTracksScreen).name, "DisplayTrack");
    EXPECT_EQ(f.Compose(ui::kGpsScreen).name, "DisplayGPS");
}

TEST(AboutScreenTest, VehicleReaderLine) {
    const struct {
        // In order: whether the reader is enabled, its state, and whether Bluetooth is missing. A
        // disabled reader is reported as such even in state 5, which otherwise means OK; state 4
        // means no communication.
        ui::VehicleReaderView reader;
        const char* text;
        ui::Ink ink;
    } cases[] = {
        {{false, 5, false}, "Vehicle Reader Disabled", ui::Ink::Black},
        {{true, 5, false}, "Vehicle Reader: OK", ui::Ink::Black},
        {{true, 4, false}, "VEH Reader: No Comm", ui::Ink::Red},
        {{true, 0, true}, "VEH Reader: No Bluetooth", ui::Ink::Red},
    };
    ScreenFixture f;
    for (const auto& c : cases) {
        ui::ScreenSources s = f.Sources(ui::kAboutScreen);
        s.vehicleReader = c.reader;
        const ui::ScreenPicture about = ui::ComposeStatusScreen(s);
        const ui::ScreenLine* line = LineWith(about, c.text);
        ASSERT_NE(line, nullptr) << c.text;
        EXPECT_EQ(line->style.ink, c.ink) << c.text;
        // The line keeps its place whatever its text, so a change of state does not shift the rest
        // of the screen.
        EXPECT_EQ(line->box.top, 66);
        EXPECT_EQ(line->box.bottom, 84);
    }
    const ui::ScreenPicture about = f.Compose(ui::kAboutScreen);
    ASSERT_EQ(about.buttons.size(), 1u);
    EXPECT_EQ(about.buttons[0].fillGrey, 150) << "the About screen's Menu button is darker";
    EXPECT_EQ(about.buttons[0].fontPixels, 20);
    EXPECT_NE(LineWith(about, "Version 4.3J"), nullptr);
}

// The vehicle screens offer Switch Track and Skip Spot only for the last vehicle of its track.
TEST(VehicleScreenButtonsTest, ShownForTheLastVehicleOfItsTrack) {
    struct Case {
        const char* name;
        bool twoTracks;
        char spots;
        int vehicles;
        bool showPrevious;
        ui::SoftButtonFlags expected;
    };
    const Case cases[] = {
        {"one track", false, ' ', 1, false, {true, false, false}},
        {"two tracks", true, ' ', 1, false, {true, true, false}},
        {"spot track", false, 'Y', 1, false, {true, false, true}},
        {"earlier vehicle", true, 'Y', 2, true, {true, false, false}},
    };
    for (const Case& c : cases) {
        ScreenFixture f;
        f.StartTracks("A1", c.twoTracks ? "B2" : "", c.spots);
        f.compassDevice.SetHeading(-1);
        int first = -1;
        for (int i = 0; i < c.vehicles; ++i) {
            f.Read(f.Railcar("UP", 100 + i));
            if (first == -1) first = f.Vehicles().Displayed().GetDisplayedVehicle().ownIndex;
        }
        if (c.showPrevious) {
            // With two tracks the second vehicle went to the other track: show one that has a successor.
            f.Read(f.Railcar("UP", 200));
            f.Vehicles().Displayed().SetDisplayedVehicle(f.Vehicles().GetRailCarData(first), false);
        }
        for (const int screen : {ui::kTagScreen, ui::kTagFieldsScreen, ui::kLocoDynamicScreen}) {
            EXPECT_EQ(f.Compose(screen).shown, c.expected) << c.name << ", screen " << screen;
        }
        EXPECT_EQ(f.Compose(ui::kActiveTracksScreen).shown, (ui::SoftButtonFlags{true, false, false})) << c.name;
    }
}

// No track is started before the read, so the vehicle has no track on which it could be the last.
TEST(VehicleScreenButtonsTest, VehicleOffTheTracksHasOnlyTheMenu) {
    ScreenFixture f;
    f.Read(f.Railcar("UP", 1));
    const ui::ScreenPicture tag = f.Compose(ui::kTagScreen);
    EXPECT_EQ(tag.shown, (ui::SoftButtonFlags{true, false, false}));
    EXPECT_NE(LineWith(tag, "Track: none assigned"), nullptr);
}

TEST(TagScreenTest, FieldsStopAfterTheSeventh) {
    ScreenFixture f;
    f.StartTracks("A1");
    f.Read(f.Railcar("UP", 12345));
    const ui::ScreenPicture tag = f.Compose(ui::kTagScreen);
    EXPECT_EQ(tag.lines[0].text, "Railcar - 51");
    const ui::ScreenLine* id = LineWith(tag, "UP  12345");
    ASSERT_NE(id, nullptr) << "initial and number on one line";
    EXPECT_EQ(id->style, (ui::TextStyle{42, true, false, ui::Ink::Black}));
    const ui::ScreenLine* third = LineWith(tag, "Side - Left");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->style.pixels, 42) << "the third field is large";
    // The large third field starts five pixels below the initial and number line, so its place
    // follows from that line's box.
    EXPECT_EQ(third->box.top, id->box.bottom + 5);
    // Bearing Code is the last field that fits; Platform Code, which comes after it, is the first
    // one left out.
    EXPECT_NE(LineWith(tag, "Bearing Code - 0"), nullptr);
    EXPECT_EQ(LineWith(tag, "Platform Code - 0"), nullptr) << "fields after index 6 are not shown";
    EXPECT_NE(LineWith(tag, "Track: A1 / Position: 1"), nullptr);
    EXPECT_EQ(LineWith(tag, "No Compass Heading"), nullptr) << "the heading matters only with two tracks";
}

TEST(TagScreenTest, MarkedFieldsShowTheirFirstMemorizedValue) {
    const struct {
        int customerCode;
        std::vector<std::string> lines;
    } cases[] = {
        {2, {"User 1: U1 first", "User 2: U2 first"}},
        // The loading edition names its fields and brings its own sorted lists.
        {6, {"Ok Load: No", "Reason No: U3 first"}},
    };
    for (const auto& c : cases) {
        ScreenFixture f(inventorytest::Fixture::EditionOptions(c.customerCode));
        for (int list = 0; list < 3; ++list) {
            f.Settings().Memorized().AddMemorizedUser(list, "U" + std::to_string(list + 1) + " first");
        }
        f.shell.QueueAnswer("Cancel");
        f.shell.QueueAnswer("Cancel");
        f.Read(f.Railcar("UP", 1));
        const std::vector<std::string> texts = f.Compose(ui::kTagScreen).Texts();
        const std::size_t from = texts.size() - c.lines.size();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + from, texts.end()), c.lines) << c.customerCode;
    }
}

// The second track has no name, so its orientation and spot lines are left out altogether.
TEST(ActiveTracksScreenTest, UnnamedTrackShowsOnlyThatItIsNotAssigned) {
    ScreenFixture f;
    f.StartTracks("A1");
    const std::vector<std::string> texts = f.Compose(ui::kActiveTracksScreen).Texts();
    EXPECT_EQ(texts, (std::vector<std::string>{"Active Track 1", "Name: A1", "Orientation: North - South",
                                               "Uses spot positions: No", "Active Track 2", "Name: Not assigned"}));
}

TEST(GpsScreenTest, DataOlderThanThirtySecondsIsNoCommunication) {
    ScreenFixture f;
    ui::ScreenSources s = f.Sources(ui::kGpsScreen);
    s.gps.receiving = 1;
    s.gps.fixStatus = 0;
    s.gps.satellitesViewed = 3;
    // Thirty seconds is the last age that still counts as current; at 31 the same data is dropped,
    // and the status line stands alone in red.
    s.gps.lastUpdate = s.now - 30;
    EXPECT_EQ(ui::ComposeStatusScreen(s).Texts(),
              (std::vector<std::string>{"GPS Coordinates", "Status: No Fix", "Saltellites Used: 0",
                                        "Saltellites Viewed: 3"}));
    s.gps.lastUpdate = s.now - 31;
    const ui::ScreenPicture stale = ui::ComposeStatusScreen(s);
    ASSERT_EQ(stale.Texts(), (std::vector<std::string>{"GPS Coordinates", "Status: No Communications"}));
    EXPECT_EQ(stale.lines[1].style.ink, ui::Ink::Red);

    s.gps.lastUpdate = s.now;
    s.gps.fixStatus = devices::kGpsValidFix;
    // Degrees and minutes run together: "4538.1234" is 45 degrees and 38.1234 minutes. Longitude
    // has three digits for the degrees, so "07334.5678" splits into 073 and 34.5678.
    core::SetText(s.gps.latitude, "4538.1234");
    s.gps.latitudeHemisphere = 'N';
    core::SetText(s.gps.longitude, "07334.5678");
    s.gps.longitudeHemisphere = 'W';
    const std::vector<std::string> fix = ui::ComposeStatusScreen(s).Texts();
    // Stops the test before the two lines below would index past a shorter list.
    ASSERT_GE(fix.size(), 4u);
    // The degree sign is the single byte B0. The space after it also ends the escape, which would
    // otherwise take in the digits that follow.
    EXPECT_EQ(fix[2], "45\xB0 38.1234' N");
    EXPECT_EQ(fix[3], "073\xB0 34.5678' W");
}

}  // namespace
