#include <string>

#include "core/records/record_layout.h"
#include "ui/screens/screen_parts.h"
#include "ui/screens/screen_text.h"

namespace ui::screens {

namespace {

// "ddmm.mmmm" (or "dddmm.mmmm") as "%s\260 %s.%s%s' %c": degrees, whole minutes, the first two and the next
// two decimals of the minutes, the hemisphere. The degree sign is the Latin-1 byte 0xB0.
std::string Position(std::string_view text, int degreeDigits, char hemisphere) {
    std::string padded(text);
    // Padding with zeros or cutting to a fixed length keeps each substr below in range, even for
    // an empty text: with two degree digits, "4123.4" becomes "4123.4000".
    padded.resize(static_cast<std::size_t>(degreeDigits) + 7, '0');
    const std::string degrees = padded.substr(0, static_cast<std::size_t>(degreeDigits));
    const std::string minutes = padded.substr(static_cast<std::size_t>(degreeDigits), 2);
    // The 3 steps over the two minute digits and the decimal point, which is not checked:
    // "4123.4567" gives degrees 41, minutes 23, then 45 and 67, shown as 23.4567'.
    const std::string first = padded.substr(static_cast<std::size_t>(degreeDigits) + 3, 2);
    const std::string next = padded.substr(static_cast<std::size_t>(degreeDigits) + 5, 2);
    return degrees + "\xB0 " + minutes + "." + first + next + "' " + std::string(1, hemisphere);
}

}  // namespace

void Barcode(const ScreenSources& s, ScreenWriter& out) {
    out.Band("Barcode Reader", 5, 35, Blue(32, Weight::Bold));
    out.MenuButton();
    out.Space(8);
    if (!s.barcode.used) {
        out.Next("No Barcode Data", 22, Black(18, Weight::Bold));
        return;
    }
    out.Next("Data: " + s.barcode.text, 22, Black(18, Weight::Bold));
    if (const auto translation = s.settings.Barcodes().TranslateBarcode(s.barcode.text)) {
        out.Next("Field: " + translation->fieldName, 22, Black(18, Weight::Bold));
        out.Next(" Text: " + translation->value, 22, Black(18, Weight::Bold));
        return;
    }
    const core::BarcodeSetupRecord setup = s.settings.GetBarcodeSetupData();
    out.Next("Default Field: " + s.settings.GetUserName(setup.defaultBarcodeField), 22, Black(18, Weight::Bold));
    out.Next(" Text: No translation", 22, Black(18, Weight::Bold));
}

void Gps(const ScreenSources& s, ScreenWriter& out) {
    out.Band("GPS Coordinates", 5, 35, Blue(32, Weight::Bold));
    out.MenuButton();
    out.Space(8);
    const devices::GpsStatus& gps = s.gps;
    if (!devices::GpsDataCurrent(gps, s.now)) {
        out.Next("Status: No Communications", 22, Red(18, Weight::Bold));
        return;
    }
    const bool fix = devices::GpsHasFix(gps);
    out.Next(fix ? "Status: Valid Fix" : "Status: No Fix", 22, Black(18, Weight::Bold));
    if (fix) {
        out.Next(Position(core::TextOf(gps.latitude), 2, gps.latitudeHemisphere), 28, Black(24, Weight::Bold));
        out.Next(Position(core::TextOf(gps.longitude), 3, gps.longitudeHemisphere), 28, Black(24, Weight::Bold));
    }
    out.Next(Format("Saltellites Used: %d", static_cast<int>(gps.satellitesUsed)), 22, Black(18, Weight::Bold));
    out.Next(Format("Saltellites Viewed: %d", static_cast<int>(gps.satellitesViewed)), 22, Black(18, Weight::Bold));
}

}  // namespace ui::screens
