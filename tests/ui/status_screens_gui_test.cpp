#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <functional>
#include <string>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "reports/serial_numbers.h"
#include "tests/ui/qt_application.h"
#include "tests/ui/screen_fixture.h"
#include "tests/ui/screen_layout_compare.h"
#include "ui/qt/screen_painter.h"

namespace {

using inventorytest::SpotTagBytes;
using uitest::ScreenFixture;

// One status screen in one state of the store, and the reference image it must look like.
struct ScreenCase {
    // Names the reference image and also the test itself, so it must be unique in the table and
    // use characters that a test name allows.
    const char* reference;
    int screen;
    int customerCode;
    // May be null when the screen needs no preparation. It can change the fixture's store, the
    // sources, or both.
    std::function<void(ScreenFixture&, ui::ScreenSources&)> arrange;
};

// Reads the vehicle's serial record, changes one slot and writes it back, so slots filled earlier
// are kept. A slot has a type byte in one area and a fixed-size text in another, both found from
// the slot number. Text is cut at one character less than the slot's size.
void PutSerial(ScreenFixture& f, int vehicle, int slot, const char* text) {
    core::SerialFileRecord record = f.Store().GetSerialRecords().GetSerialFileRecord(vehicle);
    record.bytes[reports::kSerialTypesOffset + slot] = reports::kSerialSlotBarcode;
    std::strncpy(reinterpret_cast<char*>(record.bytes + reports::kSerialTextsOffset + slot * reports::kSerialTextSize),
                 text, reports::kSerialTextSize - 1);
    f.Store().GetSerialRecords().UpdateSerialFileRecord(vehicle, record);
}

// A complete valid fix, received five seconds before the given time, so it counts as current. The
// time comes from the sources, not from the clock, which keeps the image the same on each run.
devices::GpsStatus FixAt(std::uint32_t now) {
    devices::GpsStatus gps{};
    gps.fixStatus = devices::kGpsValidFix;
    gps.lastUpdate = now - 5;
    core::SetText(gps.latitude, "4538.1234");
    gps.latitudeHemisphere = 'N';
    core::SetText(gps.longitude, "07334.5678");
    gps.longitudeHemisphere = 'W';
    gps.receiving = 1;
    gps.satellitesUsed = 7;
    gps.satellitesViewed = 11;
    return gps;
}

const ScreenCase kCases[] = {
    {"about", ui::kAboutScreen, 1, nullptr},
    {"about_vehicle_reader_no_comm", ui::kAboutScreen, 1,
     [](ScreenFixture&, ui::ScreenSources& s) {
         s.vehicleReader = {true, 2, false};
     }},
    {"reading_tag", ui::kTagScreen, 1,
     [](ScreenFixture&, ui::ScreenSources& s) { s.readDisplay = ui::ReadDisplay::Reading; }},
    {"no_tag_read", ui::kActiveTracksScreen, 1,
     [](ScreenFixture&, ui::ScreenSources& s) { s.readDisplay = ui::ReadDisplay::NoTag; }},
    {"tag_two_tracks", ui::kTagScreen, 1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.StartTracks("A1", "B2");
         // With two tracks running the heading matters to the tag screen, so it is fixed here.
         f.compassDevice.SetHeading(90);
         f.Read(f.Railcar("UP", 12345));
     }},
    {"tag_spot_track", ui::kTagScreen, 1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.StartTracks("S7", {}, 'Y');
         f.Read(f.Railcar("BNSF", 4721));
     }},
    {"tag_fields", ui::kTagFieldsScreen, 1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.StartTracks("A1");
         f.Read(f.Railcar("UP", 12345));
         core::RailVehicleRecord shown = f.Vehicles().Displayed().GetDisplayedVehicle();
         core::SetText(shown.fields[core::kFieldStatus], "Loaded");
         core::SetText(shown.fields[core::kFieldMaint1], "Brake check");
         f.Vehicles().Displayed().SetDisplayedVehicle(shown, false);
     }},
    {"serial_numbers", ui::kSerialScreen, 1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.Read(f.Railcar("UP", 12345));
         const int vehicle = f.Vehicles().Displayed().GetDisplayedVehicle().ownIndex;
         PutSerial(f, vehicle, 0, "SN-0001");
         PutSerial(f, vehicle, 3, "SN-0004");
     }},
    {"active_tracks_one", ui::kActiveTracksScreen, 1,
     [](ScreenFixture& f, ui::ScreenSources&) { f.StartTracks("A1"); }},
    {"spot", ui::kSpotScreen, 1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.StartTracks("S7", {}, 'Y');
         f.Read(SpotTagBytes("S7", "005"));
     }},
    {"barcode", ui::kBarcodeScreen, 1,
     [](ScreenFixture&, ui::ScreenSources& s) {
         s.barcode = {true, -1, "A1B2C3D4"};
     }},
    {"gps_no_communications", ui::kGpsScreen, 1, nullptr},
    {"gps_fix", ui::kGpsScreen, 1, [](ScreenFixture&, ui::ScreenSources& s) { s.gps = FixAt(s.now); }},
    {"locomotive_dynamic", ui::kLocoDynamicScreen, 1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.Read(f.Encoded(4, {{"Equipment Initial", "BNSF"},
                              {"Locomotive Number", "4721"},
                              {"Side", "Right"},
                              {"Length", "220"},
                              {"Axles", "6"},
                              {"Fuel in Gallons", "1172"}}));
     }},
    {"transponder", ui::kTagScreen, 7,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.Read(f.Encoded(5, {{"Transponder Type", "2"}, {"Guideway", "3"}, {"Tag ID", "1234"}}));
     }},
};

// GoogleTest finds this by the argument's type and prints the reference name for a case instead of
// its raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.reference; }

class StatusScreenImageTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(StatusScreenImageTest, LooksLikeItsReference) {
    uitest::QtApplication();
    const ScreenCase& c = GetParam();
    ScreenFixture f(inventorytest::Fixture::EditionOptions(c.customerCode));
    // The sources are taken after the store changes, as each paint takes them.
    ui::ScreenSources probe = f.Sources(c.screen);
    std::function<void(ScreenFixture&, ui::ScreenSources&)> arrange = c.arrange;
    if (arrange) arrange(f, probe);
    // Taken again because the preparation may have changed the store since the probe was filled.
    ui::ScreenSources s = f.Sources(c.screen);
    // The values a case sets directly are carried over from the probe one by one. These four are
    // all that survive: a case that sets another member of the sources needs a line here too, or
    // its change is lost.
    s.vehicleReader = probe.vehicleReader;
    s.readDisplay = probe.readDisplay;
    s.barcode = probe.barcode;
    s.gps = probe.gps;

    ui::ScreenPainter painter;
    // Text drawn without the expected fonts would differ throughout, so the test stops here
    // instead of reporting a long list of differences.
    ASSERT_TRUE(painter.Fonts().Loaded());
    const QImage image = painter.Render(ui::ComposeStatusScreen(s), 1);
    const std::string differences = uitest::CompareWithReference(image, c.reference);
    EXPECT_TRUE(differences.empty()) << differences;
}

INSTANTIATE_TEST_SUITE_P(Screens, StatusScreenImageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.reference); });

}  // namespace
