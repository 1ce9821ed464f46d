#pragma once

// Tracks and vehicles stored straight into a program's store, as the dialog tests find them when a dialog
// opens (the way the track setup and the tag reads leave them).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "platform/clock.h"
#include "platform/manual_clock.h"
#include "program/device.h"

namespace uitest {

// A track in use with that orientation and no vehicles; its index.
inline int StoreTrack(program::Device& device, const std::string& name, std::uint8_t orientation = core::kWestEast) {
    core::TrackRecord track{};
    core::SetText(track.name, name.c_str());
    track.orientation = orientation;
    track.sendT94 = 1;
    core::TrackStatusRecord status{};
    status.firstVehicle = -1;
    status.lastVehicle = -1;
    const int index = device.Store().GetTracks().AddTrackData(track, status);
    EXPECT_NE(index, -1);
    device.Store().GetStoreFiles().SaveOptionFile();  // as the track setup stores a new track
    device.Store().GetStoreFiles().SaveRailCarFile();
    return index;
}

// A railcar stored at the end of the track (no track for an empty name), a second later than the last;
// its index.
inline int StoreCar(program::Device& device, platform::ManualClock& clock, const std::string& track,
                    const std::string& initial, const std::string& number) {
    clock.AdvanceMs(1000);
    core::RailVehicleRecord record;
    core::RailVehicles::InitRailCarRecord(record);
    record.inUse = 1;
    std::string padded = initial;
    padded.resize(4, ' ');
    core::SetText(record.tag.fieldText[0], padded.c_str());
    core::SetText(record.tag.fieldText[1], number.c_str());
    record.tag.formatCode = 51;
    record.tag.equipmentGroup = 19;
    record.tag.fieldCount = 7;
    record.tag.kind = 0;
    record.recordTime = platform::LocalStamp32(clock);
    core::SetText(record.track, track.c_str());
    core::RailVehicles& vehicles = device.Store().GetVehicles();
    const int index = vehicles.AddRailCarData(record, !track.empty());
    core::RailVehicleRecord stored = vehicles.GetRailCarData(index);
    stored.ownIndex = index;
    vehicles.UpdateRailCarData(index, stored);
    return index;
}

}  // namespace uitest
