#pragma once

#include <cstdint>
#include <string>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/serial_file_records.h"
#include "core/settings/settings.h"
#include "core/tables/track_tables.h"
#include "devices/gps_status.h"
#include "inventory/active_tracks.h"
#include "inventory/after_read_prompts.h"
#include "platform/screens.h"
#include "tags/tag_format.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace ui {

// The status screen numbers of the main window (platform/screens.h).
using platform::kAboutScreen;
using platform::kActiveTracksScreen;
using platform::kBarcodeScreen;
using platform::kGpsScreen;
using platform::kLocoDynamicScreen;
using platform::kSerialScreen;
using platform::kSpotScreen;
using platform::kTagFieldsScreen;
using platform::kTagScreen;

// What the handheld RF reader's read state asks the screens to show in place of the chosen screen.
enum class ReadDisplay : std::uint8_t {
    None,     // no read in progress: the chosen screen
    Reading,  // "Reading Tag"
    NoTag,    // "No Tag Read" (also while rearmed)
};

// The vehicle reader link as the About screen reports it.
struct VehicleReaderView {
    bool enabled = false;     // VehicleReaderEnabled of the setup
    int linkState = 0;        // 5 = talking to the reader
    bool portFailed = false;  // the Bluetooth serial port could not be opened
};
inline constexpr int kVehicleReaderLinkUp = 5;

// The last barcode label read.
struct BarcodeView {
    bool used = false;
    int vehicleIndex = -1;  // the vehicle displayed when it was read, -1 = none
    std::string text;
};

// The entry of a site edition (customer codes 12 to 15) as its entry screen shows it.
struct SiteEntryView {
    int status = 0;  // 0 waiting, 1 building, 2 sending, 3 sent
    std::string vehicle = "None";
    std::string site;  // empty: none chosen
    std::string gallons;
    std::string lastTagText;
};

// Everything a status screen is painted from. The references must outlive the paint; the values are
// copies taken for this paint. User-interface thread only.
struct ScreenSources {
    ScreenSources(const core::OptionsRecord& options, const core::Settings& settings, const core::TrackTables& tracks,
                  core::RailVehicles& vehicles, const tags::TagFormatTable& formats, core::Diagnostics& diagnostics,
                  const core::SerialRecordSource& serials, const inventory::FieldPromptSettings& prompts)
        : options(options),
          settings(settings),
          tracks(tracks),
          vehicles(vehicles),
          formats(formats),
          diagnostics(diagnostics),
          serials(serials),
          prompts(prompts) {}

    const core::OptionsRecord& options;
    const core::Settings& settings;
    const core::TrackTables& tracks;
    core::RailVehicles& vehicles;  // positions on a track are counted with the table's checked walks
    const tags::TagFormatTable& formats;
    core::Diagnostics& diagnostics;
    const core::SerialRecordSource& serials;
    const inventory::FieldPromptSettings& prompts;
    inventory::ActiveTracks activeTracks{};
    inventory::PendingSpot pendingSpot{};
    devices::GpsStatus gps{};
    std::uint32_t now = 0;  // local seconds since 1970, for the age of the GPS data
    VehicleReaderView vehicleReader;
    BarcodeView barcode;
    SiteEntryView siteEntry;
    ReadDisplay readDisplay = ReadDisplay::None;
    int currentScreen = kAboutScreen;
};

}  // namespace ui
