#pragma once

#include "core/logs/diagnostics.h"
#include "core/records/decoded_tag_record.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "core/tables/serial_numbers.h"
#include "core/tables/track_tables.h"
#include "inventory/active_tracks.h"
#include "inventory/compass_port.h"
#include "inventory/inventory_forms.h"
#include "inventory/transmission_port.h"
#include "platform/clock.h"
#include "platform/screens.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_format.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace inventory {

// Everything the inventory logic works with. Every reference must outlive the objects that hold the context.
struct InventoryContext {
    core::Diagnostics& diagnostics;
    core::Settings& settings;
    core::TrackTables& tracks;
    core::RailVehicles& vehicles;
    core::SerialNumberTable& serials;
    core::StoreFiles& storeFiles;
    const tags::TagFormatTable& formats;
    platform::Clock& clock;
    platform::Shell& shell;
    platform::Sound& sound;
    CompassPort& compass;
    TrackTransmission& transmission;
    TrackInventoryState& state;
    InventoryForms& forms;
};

// Main-screen status screens the inventory switches to.
using platform::kActiveTracksScreen;
using platform::kSpotScreen;
using platform::kTagScreen;

// ShowScreen: the main window shows that status screen and is repainted.
inline void ShowScreen(platform::Shell& shell, int screen) {
    shell.SetCurrentScreen(screen);
    shell.Repaint();
}

}  // namespace inventory
