#include "ui/screens/status_screens.h"

#include "core/logs/diagnostics.h"
#include "core/tables/rail_vehicles.h"
#include "sites/site_edition_codes.h"
#include "ui/screens/screen_fit.h"
#include "ui/screens/screen_parts.h"
#include "ui/screens/site_entry_screen.h"

namespace ui {

namespace {

constexpr int kTransponderEdition = 7;

}  // namespace

bool HasDisplayedVehicle(const ScreenSources& s) {
    const core::RailVehicleRecord shown = s.vehicles.Displayed().GetDisplayedVehicle();
    if (shown.inUse != 0) return true;
    return s.options.CustomerCode == kTransponderEdition && shown.tag.valid != 0 &&
           shown.tag.equipmentGroup == tags::kGroupSite;
}

ScreenPicture ComposeStatusScreen(const ScreenSources& s) {
    ScreenPicture picture;
    if (s.readDisplay != ReadDisplay::None) {
        ScreenWriter out(picture, "DisplayReadingTag");
        core::FunctionTrace trace(s.diagnostics, "DisplayReadingTag");
        if (s.readDisplay == ReadDisplay::Reading) {
            screens::ReadingTag(out);
        } else {
            screens::NoTagRead(out);
        }
        return picture;
    }

    if (sites::IsSiteEntryEdition(s.options.CustomerCode)) {
        ScreenWriter out(picture, "DisplaySiteEntry");
        core::FunctionTrace trace(s.diagnostics, "DisplaySiteEntry");
        screens::SiteEntry(s, out);
        return picture;
    }

    const core::RailVehicleRecord shown = s.vehicles.Displayed().GetDisplayedVehicle();
    const bool vehicle = HasDisplayedVehicle(s);
    int screen = s.currentScreen;
    if (screen >= kTagScreen && screen <= kSerialScreen && !vehicle) screen = kAboutScreen;
    const bool transponder = screen == kTagScreen && s.options.CustomerCode == kTransponderEdition &&
                             shown.tag.equipmentGroup == tags::kGroupSite;

    static constexpr const char* kNames[] = {"DisplayAbout",     "DisplayTag",   "DisplayTagField",
                                             "DisplayTagSerail", "DisplayTrack", "DisplaySpot",
                                             "DisplayBarCode",   "DisplayGPS",   "DisplayTagLocoDynam"};
    if (screen < kAboutScreen || screen > kLocoDynamicScreen) screen = kAboutScreen;
    const char* name = transponder ? "DisplayTTCTag" : kNames[screen];
    ScreenWriter out(picture, name);
    core::FunctionTrace trace(s.diagnostics, name);
    switch (screen) {
        case kTagScreen:
            if (transponder) {
                screens::TransponderTag(s, shown, out);
            } else {
                screens::LastVehicleTag(s, shown, out);
            }
            break;
        case kTagFieldsScreen:
            screens::AllTagFields(s, shown, out);
            break;
        case kSerialScreen:
            screens::SerialNumbers(s, shown, out);
            break;
        case kActiveTracksScreen:
            screens::ActiveTracks(s, out);
            break;
        case kSpotScreen:
            screens::Spot(s, out);
            break;
        case kBarcodeScreen:
            screens::Barcode(s, out);
            break;
        case kGpsScreen:
            screens::Gps(s, out);
            break;
        case kLocoDynamicScreen:
            screens::LocoDynamicData(s, shown, out);
            break;
        default:
            screens::About(s, out);
            break;
    }
    FitLinesAboveButtons(picture);
    return picture;
}

namespace screens {

void ReadingTag(ScreenWriter& out) { out.Band("Reading Tag", 64, 128, Blue(32, true)); }

void NoTagRead(ScreenWriter& out) { out.Band("No Tag Read", 64, 128, Red(32, true)); }

}  // namespace screens

}  // namespace ui
