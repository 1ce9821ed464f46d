#pragma once

#include <span>

#include "app/tool/dump_json.h"
#include "core/records/rail_vehicle_record.h"
#include "core/records/serial_file_records.h"
#include "core/records/settings_records.h"
#include "core/records/track_records.h"

// The records of the data files as JSON objects, member names as the records name their fields. Texts are
// strings, byte areas hex; reserved and unset areas appear only when they hold something other than zeros.
namespace tool {

struct DumpOptions {
    // Passwords are shown as "***" (or "" when empty) unless asked for.
    bool showPasswords = false;
};

void WriteSetupRecord(JsonWriter& json, const core::SetupRecord& r, const DumpOptions& options);
void WriteUsersRecord(JsonWriter& json, const core::UsersRecord& r);
void WriteTrackRecord(JsonWriter& json, const core::TrackRecord& r, int index);
// The tracks in use, with their count.
void WriteTrackTable(JsonWriter& json, std::span<const core::TrackRecord, core::kTrackCount> tracks);
void WriteFtpSetupRecord(JsonWriter& json, const core::FtpSetupRecord& r, const DumpOptions& options);
void WriteEmailSetupRecord(JsonWriter& json, const core::EmailSetupRecord& r, const DumpOptions& options);
void WriteContactInformation(JsonWriter& json, const core::ContactInformation& r);
void WriteHostSetupRecord(JsonWriter& json, const core::HostSetupRecord& r);
// The spots of the tracks in use (all when tracks is empty).
void WriteSpotTable(JsonWriter& json, std::span<const core::SpotCodeRecord, core::kTrackCount> spots,
                    std::span<const core::TrackRecord> tracks);
void WriteBarcodeSetupRecord(JsonWriter& json, const core::BarcodeSetupRecord& r);
// The entries in use, with their count.
void WriteBarcodeTexts(JsonWriter& json, std::span<const core::BarcodeTextRecord, core::kBarcodeTextCount> texts);
void WriteDeviceNetworkIdentity(JsonWriter& json, const core::DeviceNetworkIdentity& r);
void WriteReportColumnList(JsonWriter& json, const core::ReportColumnList& r);
void WriteBluetoothTagSetup(JsonWriter& json, const core::BluetoothTagSetup& r);
void WriteNetworkTagSetup(JsonWriter& json, const core::NetworkTagSetup& r);

// A status is shown when it names a vehicle or holds a counter.
bool IsEmptyTrackStatus(const core::TrackStatusRecord& r);
void WriteTrackStatusRecord(JsonWriter& json, const core::TrackStatusRecord& r, int index);
// The statuses that are not empty, with their count.
void WriteTrackStatusTable(JsonWriter& json, std::span<const core::TrackStatusRecord, core::kTrackCount> statuses);

void WriteRailVehicleRecord(JsonWriter& json, const core::RailVehicleRecord& r, int index,
                            std::span<const std::uint8_t> pool);
// The members of a yard (index, inUse, name), written into the object the caller has opened.
void WriteYardMembers(JsonWriter& json, const core::YardRecord& r, int index);
// A serial record: its bytes in hex up to the last byte that is not zero.
void WriteSerialFileRecord(JsonWriter& json, const core::SerialFileRecord& r, int index);

}  // namespace tool
