#pragma once

#include "app/common/json_text.h"
#include "core/logs/diagnostics.h"
#include "core/store/store.h"
#include "inventory/active_tracks.h"
#include "platform/shell.h"
#include "sites/site_editions.h"
#include "tags/tag_format.h"

namespace app {

// What the state command shows of the program, read from its parts.
struct StateSources {
    inventory::ActiveTracks activeTracks;
    inventory::PendingSpot pendingSpot;
    core::Store& store;
    const tags::TagFormatTable& formats;
    core::Diagnostics& diagnostics;
    const platform::Shell& shell;
    sites::SiteEditions* sites = nullptr;  // null or not a site edition: no siteEntry
};

// The state object's members: activeTracks (the two slots and lastTrackUsed), pendingSpot,
// displayedVehicle (null when it holds no tag; inUse false for a tag only shown, as a transponder's), currentScreen,
// tracks (every track in use with its vehicles in track order: vehicle ID, position, spot, heading), vehicleCount, and
// outputQueue (type, files, track of every queued message), and in the site editions siteEntry (status 0-3,
// vehicle, site, gallons, sequenceNumber, lastTagText). Reads only; a damaged vehicle list is walked at most once
// through the table.
JsonObject BuildProgramState(const StateSources& sources);

}  // namespace app
