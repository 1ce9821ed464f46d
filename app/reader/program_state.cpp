#include "app/reader/program_state.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "core/records/track_records.h"
#include "core/tables/rail_vehicles.h"
#include "core/tables/serial_numbers.h"
#include "tags/vehicle_record_identity.h"

namespace app {

namespace {

JsonObject ActiveTracksJson(const inventory::ActiveTracks& active) {
    JsonArray slots;
    for (int slot = 0; slot < inventory::kSlotCount; ++slot) {
        slots.Object(JsonObject()
                         .String("trackName", core::TextOf(active.trackName[slot]))
                         .Bool("active", inventory::SlotActive(active, slot))
                         .Number("orientation", active.orientation[slot])
                         .Number("heading", active.heading[slot])
                         .Number("nextSpot", active.nextSpot[slot])
                         .Number("startNumber", active.startNumber[slot])
                         .Bool("useSpots", active.useSpots[slot] != 0));
    }
    return JsonObject().Array("slots", slots).Number("lastTrackUsed", active.lastTrackUsed);
}

JsonObject PendingSpotJson(const inventory::PendingSpot& spot) {
    return JsonObject()
        .Bool("pending", spot.pending == 1)
        .String("trackName", core::TextOf(spot.trackName))
        .String("spotText", core::TextOf(spot.spotText))
        .Number("spotIndex", spot.spotIndex);
}

// The spot's name on the track, or "" for no spot or an index outside the track's spot table.
std::string SpotName(const core::TrackTables& tracks, int track, int spot) {
    if (track < 0 || spot < 0 || spot >= core::kSpotCount) return {};
    const core::SpotCodeRecord spots = tracks.GetSpotCodeData(track);
    return std::string(core::TextOf(spots.names[spot]));
}

// Only records of a format slot have a vehicle ID; asking for one of a track, spot or transponder tag would
// raise a Data Trap from a command that must only look.
std::string VehicleId(const StateSources& s, const core::RailVehicleRecord& record) {
    if (record.tag.kind >= tags::kFormatSlots) return {};
    return tags::GetCarID(s.formats, s.diagnostics, record);
}

// The texts of the vehicle's used serial number slots, in slot order.
std::vector<std::string> SerialNumbersOf(const StateSources& s, const core::RailVehicleRecord& record) {
    std::vector<std::string> texts;
    if (record.inUse != 1 || record.ownIndex < 0 || record.ownIndex >= core::kRailVehicleCount) return texts;
    const core::SerialNumberRecord serials = s.store.GetSerialNumbers().GetSerialNumberData(record.ownIndex);
    for (int slot = 0; slot < core::kSerialSlots; ++slot) {
        if (serials.slotUsed[slot] != core::kSerialSlotFree) {
            texts.emplace_back(core::SerialNumberTable::SlotText(serials, slot));
        }
    }
    return texts;
}

JsonObject VehicleJson(const StateSources& s, const core::RailVehicleRecord& record, int track) {
    JsonArray fields;
    const int count = record.tag.fieldCount < 0 ? 0 : std::min(record.tag.fieldCount, core::kTagFieldCount);
    for (int i = 0; i < count; ++i) fields.String(core::TextOf(record.tag.fieldText[i]));
    return JsonObject()
        .String("vehicleId", VehicleId(s, record))
        .String("track", core::TextOf(record.track))
        .Number("spot", record.spot)
        .String("spotName", SpotName(s.store.GetTracks(), track, record.spot))
        .Number("heading", record.heading)
        .Number("orientation", record.orientation)
        .Number("recordTime", record.recordTime)
        .Number("formatCode", record.tag.formatCode)
        .Number("equipmentGroup", record.tag.equipmentGroup)
        .Array("fieldText", fields)
        .StringArray("serialNumbers", SerialNumbersOf(s, record));
}

JsonArray TracksJson(const StateSources& s) {
    const core::TrackTables& tables = s.store.GetTracks();
    const core::RailVehicles& vehicles = s.store.GetVehicles();
    JsonArray tracks;
    for (int t = 0; t < core::kTrackCount; ++t) {
        const core::TrackRecord track = tables.GetTrackData(t);
        if (track.inUse == 0) continue;
        JsonArray list;
        // The list is walked with a bound so that a damaged link can never make the state loop.
        int index = tables.GetTrackStatus(t).firstVehicle;
        for (int position = 1; index >= 0 && index < core::kRailVehicleCount && position <= core::kRailVehicleCount;
             ++position) {
            const core::RailVehicleRecord record = vehicles.GetRailCarData(index);
            list.Object(VehicleJson(s, record, t).Number("position", position));
            index = record.nextOnTrack;
        }
        tracks.Object(JsonObject()
                          .Number("index", t)
                          .String("name", core::TextOf(track.name))
                          .Number("orientation", track.orientation)
                          .String("orientationText", core::OrientationText(track.orientation))
                          .Bool("useSpots", track.useSpots != 0)
                          .Array("vehicles", list));
    }
    return tracks;
}

JsonArray OutputQueueJson(const StateSources& s) {
    const core::OutputQueue& queue = s.store.GetOutputQueue();
    JsonArray entries;
    for (int i = 0; i < core::kOutputQueueSize; ++i) {
        const core::OutputMessage message = queue.GetMessageOutQue(i);
        if (message.inUse != 1) continue;
        // A forwarded tag message names its file only as the source file, and its trackIndex is the message
        // number its acknowledgement carries: it belongs to no track.
        const bool tagMessage =
            message.messageType == core::kMessageBluetoothTag || message.messageType == core::kMessageNetworkTag;
        JsonArray files;
        for (const std::string_view file : {core::TextOf(message.fileToSend), core::TextOf(message.bodyFile),
                                            tagMessage ? core::TextOf(message.sourceFileName) : ""}) {
            if (!file.empty()) files.String(file);
        }
        JsonObject entry;
        entry.Number("type", message.messageType).Array("files", files);
        if (tagMessage) {
            entry.Null("track");
        } else if (message.trackIndex >= 0 && message.trackIndex < core::kTrackCount) {
            entry.String("track", core::TextOf(s.store.GetTracks().GetTrackData(message.trackIndex).name));
        } else {
            entry.Null("track");
        }
        entries.Object(entry);
    }
    return entries;
}

int VehicleCount(const core::RailVehicles& vehicles) {
    int count = 0;
    for (const core::RailVehicleRecord& record : vehicles.RailCarTable()) count += record.inUse != 0 ? 1 : 0;
    return count;
}

}  // namespace

JsonObject BuildProgramState(const StateSources& s) {
    JsonObject state;
    state.Object("activeTracks", ActiveTracksJson(s.activeTracks));
    state.Object("pendingSpot", PendingSpotJson(s.pendingSpot));
    const core::RailVehicleRecord shown = s.store.GetVehicles().Displayed().GetDisplayedVehicle();
    // A transponder read shows its tag through the displayed record without making it a stored vehicle, so a
    // record that holds a decoded tag is shown even when it is not in use.
    if (shown.inUse != 0 || shown.tag.valid != 0) {
        const int track = s.store.GetTracks().FindTrackIndex(core::TextOf(shown.track));
        state.Object("displayedVehicle", VehicleJson(s, shown, track).Bool("inUse", shown.inUse != 0));
    } else {
        state.Null("displayedVehicle");
    }
    state.Number("currentScreen", s.shell.CurrentScreen());
    state.Array("tracks", TracksJson(s));
    state.Number("vehicleCount", VehicleCount(s.store.GetVehicles()));
    state.Array("outputQueue", OutputQueueJson(s));
    if (s.sites != nullptr && s.sites->Active()) {
        sites::SiteEntry& entry = s.sites->Entry();
        const sites::EntryStateRecord record = entry.State();
        JsonObject site;
        site.Number("status", record.status)
            .String("vehicle", entry.VehicleText())
            .String("site", entry.SiteText())
            .String("gallons", core::TextOf(record.gallons))
            .Number("sequenceNumber", record.sequenceNumber)
            .String("lastTagText", entry.LastTagText());
        state.Object("siteEntry", site);
    }
    return state;
}

}  // namespace app
