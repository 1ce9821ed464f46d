// Every text a status screen draws stays on the 240 x 268 screen, inside its own band or column and off the
// soft buttons, and every button's label stays inside its button: checked on the pixels the real painter
// draws, for each screen in its fullest state (long names and values, every optional line shown).

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "reports/serial_numbers.h"
#include "tests/ui/qt_application.h"
#include "tests/ui/screen_fixture.h"
#include "ui/qt/screen_painter.h"

namespace {

using inventorytest::SpotTagBytes;
using uitest::ScreenFixture;

// The screen is drawn this many client pixels inside a larger white canvas, so that ink beyond the screen's
// edges is seen instead of cut off.
constexpr int kCanvasMargin = 60;

const std::string kWide20 = "WWWWWWWWWWWWWWWWWWWW";  // the widest 20-character text
const std::string kWide10 = "WWWWWWWWWW";

// The rectangle of client pixels (right and bottom exclusive) that holds every non-white pixel, or an empty
// one.
struct InkBox {
    bool any = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

std::string Describe(const InkBox& ink) {
    std::ostringstream text;
    text << "columns " << ink.left << ".." << ink.right - 1 << ", rows " << ink.top << ".." << ink.bottom - 1;
    return text.str();
}

// Draws the picture as the window does, at that scale, inside the canvas.
QImage OnCanvas(ui::ScreenPainter& painter, const ui::ScreenPicture& picture, int scale) {
    const int margin = kCanvasMargin * scale;
    QImage canvas(ui::kClientWidth * scale + 2 * margin, ui::kClientHeight * scale + 2 * margin, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.translate(margin, margin);
    painter.Paint(p, picture, scale);
    p.end();
    return canvas;
}

// The ink of the pixels where the two canvases differ (or, with no second one, that are not white), in
// client pixels: a pixel partly covered counts for the client pixel it lies in.
InkBox InkOf(const QImage& image, const QImage* without, int scale) {
    InkBox ink;
    const int margin = kCanvasMargin * scale;
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* other = without ? reinterpret_cast<const QRgb*>(without->constScanLine(y)) : nullptr;
        for (int x = 0; x < image.width(); ++x) {
            const bool inked = other ? row[x] != other[x] : (row[x] & 0xFFFFFFu) != 0xFFFFFFu;
            if (!inked) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return ink;
    const auto client = [&](int canvasPixel) {
        // Floor division: a pixel left of the screen is a negative column.
        const int shifted = canvasPixel - margin;
        return shifted >= 0 ? shifted / scale : -((-shifted + scale - 1) / scale);
    };
    ink.any = true;
    ink.left = client(left);
    ink.top = client(top);
    ink.right = client(right) + 1;
    ink.bottom = client(bottom) + 1;
    return ink;
}

bool Inside(const InkBox& ink, const ui::ScreenRect& r) {
    return ink.left >= r.left && ink.top >= r.top && ink.right <= r.right && ink.bottom <= r.bottom;
}

bool Overlaps(const InkBox& ink, const ui::ScreenRect& r) {
    return ink.left < r.right && r.left < ink.right && ink.top < r.bottom && r.top < ink.bottom;
}

ui::ScreenRect RectOf(const InkBox& ink) { return ui::ScreenRect{ink.left, ink.top, ink.right, ink.bottom}; }

// A line is as tall as its band or as its font, whichever is taller, centred on the band (the device sets
// 24-pixel text on 20-pixel lines); a pixel more is allowed for a descender's smoothing. Left and right it
// keeps to its box.
ui::ScreenRect LineExtent(const ui::ScreenLine& line) {
    ui::ScreenRect box = line.box;
    const int overhang = std::max(0, line.style.pixels - (box.bottom - box.top) + 1) / 2;
    box.top -= overhang + 1;
    box.bottom += overhang + 1;
    return box;
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

constexpr ui::ScreenRect kScreen{0, 0, ui::kClientWidth, ui::kClientHeight};

// The faults of one drawn screen, one line each; empty when every text fits.
std::string Faults(ui::ScreenPainter& painter, const ui::ScreenPicture& picture, int scale) {
    std::ostringstream faults;
    // What each button covers: its outline and its grey, as drawn.
    std::vector<ui::ScreenRect> covered;
    for (const ui::ButtonDrawing& button : picture.buttons) {
        ui::ScreenPicture bare;
        bare.buttons = {button};
        bare.buttons[0].label.clear();
        covered.push_back(RectOf(InkOf(OnCanvas(painter, bare, scale), nullptr, scale)));
    }
    // Which line inked each pixel of the canvas, so that two texts drawn over each other are seen.
    std::vector<int> owner;
    for (std::size_t i = 0; i < picture.lines.size(); ++i) {
        const ui::ScreenLine& line = picture.lines[i];
        ui::ScreenPicture alone;
        alone.lines = {line};
        const QImage image = OnCanvas(painter, alone, scale);
        if (owner.empty()) owner.assign(static_cast<std::size_t>(image.width() * image.height()), -1);
        std::size_t over = picture.lines.size();
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu) continue;
                int& by = owner[static_cast<std::size_t>(y * image.width() + x)];
                if (by >= 0) over = static_cast<std::size_t>(by);
                by = static_cast<int>(i);
            }
        }
        if (over < picture.lines.size()) {
            faults << "\"" << line.text << "\" is drawn over \"" << picture.lines[over].text << "\"\n";
        }
        const InkBox ink = InkOf(image, nullptr, scale);
        if (!ink.any) {
            if (!Blank(line.text)) faults << "\"" << line.text << "\" draws nothing\n";
            continue;
        }
        if (!Inside(ink, kScreen)) faults << "\"" << line.text << "\" leaves the screen: " << Describe(ink) << "\n";
        // A text keeps to its own band (up and down) and to its own column (left and right).
        if (!Inside(ink, LineExtent(line))) {
            faults << "\"" << line.text << "\" leaves its box " << line.box.left << "," << line.box.top << "-"
                   << line.box.right << "," << line.box.bottom << ": " << Describe(ink) << "\n";
        }
        for (std::size_t b = 0; b < picture.buttons.size(); ++b) {
            if (Overlaps(ink, covered[b])) {
                faults << "\"" << line.text << "\" runs into the button \"" << picture.buttons[b].label
                       << "\": " << Describe(ink) << "\n";
            }
        }
    }
    for (const ui::ButtonDrawing& button : picture.buttons) {
        ui::ScreenPicture labelled;
        labelled.buttons = {button};
        ui::ScreenPicture bare = labelled;
        bare.buttons[0].label.clear();
        const QImage bareImage = OnCanvas(painter, bare, scale);
        const InkBox ink = InkOf(OnCanvas(painter, labelled, scale), &bareImage, scale);
        if (!ink.any || !Inside(ink, button.rect)) {
            faults << "the label \"" << button.label << "\" is not inside its button: " << Describe(ink) << "\n";
        }
    }
    return faults.str();
}

void PutSerial(ScreenFixture& f, int vehicle, int slot, const std::string& text) {
    core::SerialFileRecord record = f.Store().GetSerialRecords().GetSerialFileRecord(vehicle);
    record.bytes[reports::kSerialTypesOffset + slot] = reports::kSerialSlotBarcode;
    std::strncpy(reinterpret_cast<char*>(record.bytes + reports::kSerialTextsOffset + slot * reports::kSerialTextSize),
                 text.c_str(), reports::kSerialTextSize - 1);
    f.Store().GetSerialRecords().UpdateSerialFileRecord(vehicle, record);
}

// Every user field named with the widest names, and each field's memorized list led by a wide value.
void WideNamesAndLists(ScreenFixture& f) {
    for (int field = 0; field < 9; ++field) {
        f.Settings().UpdateUserName(field, kWide20);
        f.Settings().Memorized().AddMemorizedUser(field, kWide20);
    }
    for (int list = 0; list < 2; ++list) f.Settings().Memorized().AddMemorizedMaint(list, kWide20);
}

// Field barcodes translated: "0", start code 12, field code 300 (User 1), value 12345, one unused digit.
constexpr char kFieldBarcode[] = "012300123450";

void TranslatedBarcodes(ScreenFixture& f) {
    core::BarcodeSetupRecord setup = f.Settings().GetBarcodeSetupData();
    setup.defaultStartCode = 12;
    setup.translations = 1;
    f.Settings().UpdateBarcodeSetupData(setup);
    core::BarcodeTextRecord text{};
    text.inUse = 1;
    text.code = 12345;
    core::SetText(text.text, kWide20.c_str());
    f.Settings().Barcodes().UpdateBarCodeText(0, text);
}

// The displayed vehicle with every field of the record at its widest.
void WideVehicleFields(ScreenFixture& f, bool barcode) {
    core::RailVehicleRecord shown = f.Vehicles().Displayed().GetDisplayedVehicle();
    for (int field = 0; field < core::kUserFieldCount; ++field) core::SetText(shown.fields[field], kWide20.c_str());
    if (barcode) core::SetText(shown.barcode, kFieldBarcode);
    f.Vehicles().Displayed().SetDisplayedVehicle(shown, false);
}

// Two track inventories under way, both on spotted tracks, and a car read onto the second with a heading.
void TwoSpottedTracksAndACar(ScreenFixture& f, const inventorytest::Bytes& first, const inventorytest::Bytes& second) {
    f.StartTracks(kWide10, "MMMMMMMMMM", 'Y');
    f.compassDevice.SetHeading(359);
    f.Read(first);
    f.Read(SpotTagBytes("MMMMMMMMMM", "005"));
    f.Read(second);
}

void TwoSpottedTracksAndACar(ScreenFixture& f) {
    TwoSpottedTracksAndACar(f, f.Railcar("WWWW", 999999), f.Railcar("MMMM", 888888));
}

struct FitCase {
    const char* name;
    int screen;
    int customerCode;
    std::function<void(ScreenFixture&, ui::ScreenSources&)> arrange;
    // Lines the screen must show in that state (none left out to make the rest fit).
    std::vector<std::string> shows = {};
};

const FitCase kCases[] = {
    {"about_no_bluetooth",
     ui::kAboutScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources& s) {
         core::SetupRecord setup = f.Settings().GetSetupRecord();
         core::SetText(setup.UnitSerialNumber, std::string(21, 'W').c_str());
         f.Settings().UpdateSetupRecord(setup);
         s.vehicleReader = {true, 2, true};
     },
     {"VEH Reader: No Bluetooth", "support@vantrel.example"}},
    {"no_tag_read", ui::kActiveTracksScreen, 1,
     [](ScreenFixture&, ui::ScreenSources& s) { s.readDisplay = ui::ReadDisplay::NoTag; }},
    // The car of two spotted tracks with a translated barcode and a heading: the longest list of lines.
    {"tag_two_spotted_tracks_barcode",
     ui::kTagScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         TranslatedBarcodes(f);
         WideNamesAndLists(f);
         TwoSpottedTracksAndACar(f);
         WideVehicleFields(f, true);
     },
     {"Last Barcode: 012300123450", kWide20 + ": " + kWide20, "Compass Heading: 359 degrees"}},
    // Customer code 2 shows User 1 and User 2 after every read.
    {"tag_marked_fields",
     ui::kTagScreen,
     2,
     [](ScreenFixture& f, ui::ScreenSources&) {
         TranslatedBarcodes(f);
         WideNamesAndLists(f);
         for (int i = 0; i < 4; ++i) f.shell.QueueAnswer("Cancel");
         TwoSpottedTracksAndACar(f);
         WideVehicleFields(f, true);
     },
     {"Compass Heading: 359 degrees", kWide20 + ": " + kWide20}},
    // Customer code 11 shows one tag field more.
    {"tag_class_edition",
     ui::kTagScreen,
     11,
     [](ScreenFixture& f, ui::ScreenSources&) {
         TranslatedBarcodes(f);
         TwoSpottedTracksAndACar(f, f.Encoded(0, {{"Vehicle Class", "WWWW"}, {"Vehicle Number", "999999"}}),
                                 f.Encoded(0, {{"Vehicle Class", "MMMM"}, {"Vehicle Number", "888888"}}));
         WideVehicleFields(f, true);
     },
     {"Compass Heading: 359 degrees"}},
    {"tag_fields_spotted",
     ui::kTagFieldsScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         WideNamesAndLists(f);
         TwoSpottedTracksAndACar(f);
         WideVehicleFields(f, false);
     },
     {kWide20 + ":"}},
    {"serial_numbers_many",
     ui::kSerialScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.Read(f.Railcar("WWWW", 999999));
         const int vehicle = f.Vehicles().Displayed().GetDisplayedVehicle().ownIndex;
         for (int slot = 0; slot < reports::kSerialSlotCount; ++slot) {
             PutSerial(f, vehicle, slot, std::string(reports::kSerialTextSize - 1, 'W'));
         }
     },
     {"Serial Numbers"}},
    {"active_tracks_two",
     ui::kActiveTracksScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources&) { f.StartTracks(kWide10, "MMMMMMMMMM", 'Y'); },
     {"Orientation: North - South", "Uses spot positions: Yes", "Name: MMMMMMMMMM"}},
    {"spot",
     ui::kSpotScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.StartTracks(kWide10, {}, 'Y');
         f.Read(SpotTagBytes(kWide10, "005"));
     },
     {"Track Name: " + kWide10, "Orientation: North - South"}},
    {"barcode_translated",
     ui::kBarcodeScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources& s) {
         TranslatedBarcodes(f);
         WideNamesAndLists(f);
         s.barcode = {true, -1, kFieldBarcode};
     },
     {"Field: " + kWide20, " Text: " + kWide20}},
    {"barcode_untranslated",
     ui::kBarcodeScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources& s) {
         WideNamesAndLists(f);
         s.barcode = {true, -1, kWide20 + kWide20};
     },
     {"Data: " + kWide20 + kWide20, "Default Field: " + kWide20}},
    {"gps_fix",
     ui::kGpsScreen,
     1,
     [](ScreenFixture&, ui::ScreenSources& s) {
         s.gps.fixStatus = devices::kGpsValidFix;
         s.gps.lastUpdate = s.now;
         s.gps.receiving = 1;
         core::SetText(s.gps.latitude, "8959.9999");
         s.gps.latitudeHemisphere = 'N';
         core::SetText(s.gps.longitude, "17959.9999");
         s.gps.longitudeHemisphere = 'W';
         s.gps.satellitesUsed = 99;
         s.gps.satellitesViewed = 99;
     },
     {"Saltellites Viewed: 99"}},
    {"locomotive_dynamic",
     ui::kLocoDynamicScreen,
     1,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.StartTracks(kWide10, "MMMMMMMMMM", 'Y');
         f.Read(f.Encoded(4, {{"Equipment Initial", "WWWW"},
                              {"Locomotive Number", "999999"},
                              {"Side", "Right"},
                              {"Length", "510"},
                              {"Axles", "9"},
                              {"Fuel in Gallons", "1172"}}));
     },
     {"WWWW999999"}},
    {"transponder", ui::kTagScreen, 7,
     [](ScreenFixture& f, ui::ScreenSources&) {
         f.Read(f.Encoded(5, {{"Transponder Type", "3"}, {"Guideway", "3"}, {"Tag ID", "9999"}}));
     }},
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ScreenTextFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenTextFitTest, EveryTextStaysOnTheScreenInItsBoxAndOffTheButtons) {
    uitest::QtApplication();
    const FitCase& c = GetParam();
    ScreenFixture f(inventorytest::Fixture::EditionOptions(c.customerCode));
    ui::ScreenSources probe = f.Sources(c.screen);
    if (c.arrange) c.arrange(f, probe);
    ui::ScreenSources s = f.Sources(c.screen);
    s.vehicleReader = probe.vehicleReader;
    s.readDisplay = probe.readDisplay;
    s.barcode = probe.barcode;
    s.gps = probe.gps;
    const ui::ScreenPicture picture = ui::ComposeStatusScreen(s);
    ASSERT_FALSE(picture.lines.empty());
    for (const std::string& text : c.shows) EXPECT_NE(uitest::LineWith(picture, text), nullptr) << text;

    ui::ScreenPainter painter;
    ASSERT_TRUE(painter.Fonts().Loaded());
    for (const int scale : {1, 3}) {
        EXPECT_EQ(Faults(painter, picture, scale), "") << "at scale " << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTextFitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
