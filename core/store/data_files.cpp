#include "core/store/data_files.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "core/store/setup_exchange.h"
#include "core/tables/vehicle_link_repair.h"
#include "platform/files.h"

namespace core {

void ApplyStoreFirstStartDefaults(TrackTables& tracks, Settings& settings) {
    tracks.ApplyFirstStartDefaults();
    settings.ApplyFirstStartDefaults();
}

DataFiles::DataFiles(Diagnostics& diagnostics, const platform::DataFolder& folder, Settings& settings,
                     TrackTables& tracks, RailVehicles& vehicles, SerialFileRecords& serials, SetupExchange& exchange)
    : diagnostics_(diagnostics),
      folder_(folder),
      settings_(settings),
      tracks_(tracks),
      vehicles_(vehicles),
      serials_(serials),
      exchange_(exchange) {}

std::string_view DataFiles::OptionFileName() const {
    return settings_.GetOptionsRecord().CustomerCode == 15 ? kDorvikOptionFileName : kOptionFileName;
}

bool DataFiles::WriteFile(std::string_view name, const std::string& image, std::string_view failureLine) {
    if (platform::WriteFileAtomically(folder_.PathOf(name), image, kDataFileMode)) return true;
    diagnostics_.WriteMaintLog(failureLine);
    return false;
}

std::optional<std::string> DataFiles::ReadFile(std::string_view name) const {
    return platform::ReadWholeFile(folder_.PathOf(name));
}

void DataFiles::LogLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) diagnostics_.WriteMaintLog(line);
}

// ---- saves ----

void DataFiles::SaveOptionFile() {
    FunctionTrace trace(diagnostics_, "SaveOptionFile");
    const auto image = std::make_unique<SettingsImage>(settings_.GetSettingsImage());
    const std::string bytes = BuildOptionFileImage(
        ConstOptionFileTables{*image, tracks_.TrackTable(), tracks_.SpotTable(), tracks_.AllTracksRecord()});
    // The export mirrors the last saved settings: after a failed save it keeps the previous ones.
    if (WriteFile(OptionFileName(), bytes, "Could not open option file")) exchange_.WriteSetupExport();
}

void DataFiles::SaveRailCarFile() {
    FunctionTrace trace(diagnostics_, "SaveRailCarFile");
    const std::string bytes = BuildRailCarImage(tracks_.TrackStatusTable(), vehicles_.RailCarTable(),
                                                vehicles_.CommentsPool(), tracks_.AllTracksStatusRecord());
    WriteFile(kRailCarFileName, bytes, "Could not open railcar.ads file");
}

void DataFiles::SaveYardFiles() {
    if (settings_.GetOptionsRecord().YardsEnabled != 1) return;
    FunctionTrace trace(diagnostics_, "SaveYardFiles");
    const int n = tracks_.YardFileCount();
    // The statuses go first: a reset between the two writes then leaves statuses at least as new as the
    // yards, and the load takes only the yards both files hold.
    const std::string statuses = BuildYardStatusImage(n, [this](int yard) {
        return std::span<const TrackStatusRecord, kTrackCount>(tracks_.YardTrackStatusTable(yard));
    });
    WriteFile(kYardStatusFileName, statuses, "Could not open yardtrk file");
    const std::string yards = BuildYardTrackImage(n, tracks_.YardTable(), [this](int yard) {
        return std::span<const TrackRecord, kTrackCount>(tracks_.YardTrackTable(yard));
    });
    WriteFile(kYardTrackFileName, yards, "Could not open yardtrk file");
}

void DataFiles::SaveSerialFile() {
    FunctionTrace trace(diagnostics_, "SaveSerialFile");
    const int n = RailCarFileVehicleCount(vehicles_.RailCarTable());
    WriteFile(kSerialFileName, BuildSerialImage(n, serials_.Table()), "Could not open serialdata.ads file");
}

void DataFiles::SaveAllFiles() {
    SaveOptionFile();
    SaveRailCarFile();
    SaveYardFiles();
}

// ---- loads ----

void DataFiles::LoadOptionFile() {
    FunctionTrace trace(diagnostics_, "LoadOptionFile");
    // The statuses belong to the vehicle file; the track defaults must not empty the lists in memory.
    std::array<TrackStatusRecord, kTrackCount> statuses;
    std::copy(tracks_.TrackStatusTable().begin(), tracks_.TrackStatusTable().end(), statuses.begin());
    const TrackStatusRecord allTracksStatus = tracks_.AllTracksStatusRecord();
    ApplyStoreFirstStartDefaults(tracks_, settings_);
    std::copy(statuses.begin(), statuses.end(), tracks_.TrackStatusTable().begin());
    tracks_.AllTracksStatusRecord() = allTracksStatus;

    const std::string_view name = OptionFileName();
    const std::optional<std::string> bytes = ReadFile(name);
    if (!bytes) return;

    const auto image = std::make_unique<SettingsImage>(settings_.GetSettingsImage());
    const FileReadReport report = ReadOptionFileImage(
        *bytes, OptionFileTables{*image, tracks_.TrackTable(), tracks_.SpotTable(), tracks_.AllTracksRecord()}, name);
    LogLines(report.logLines);
    if (!report.read) return;
    settings_.SetSettingsImage(*image);

    const int version = report.version;
    if (settings_.GetOptionsRecord().YardsEnabled == 0) tracks_.RestorePhantomTrack();
    if (version < 8) {
        for (TrackRecord& track : tracks_.TrackTable()) track.sendEmptyTrack = 0;
    }
    settings_.ApplyLoadFixUps(version);
}

void DataFiles::LoadRailCarFile() {
    FunctionTrace trace(diagnostics_, "LoadRailCarFile");
    vehicles_.ClearRailCarTable();
    RailCarReadReport report;
    // Customer code 12 always starts with an empty table.
    if (settings_.GetOptionsRecord().CustomerCode != 12) {
        if (const std::optional<std::string> bytes = ReadFile(kRailCarFileName)) {
            report = ReadRailCarImage(*bytes, tracks_.TrackStatusTable(), vehicles_.RailCarTable(),
                                      vehicles_.CommentsPool(), tracks_.AllTracksStatusRecord());
            LogLines(report.logLines);
        }
    }
    if (report.read) {
        vehicles_.SetRailCarSlotsUsed(report.vehiclesRead);
        vehicles_.SetCommentsPoolUsedLength(report.commentsLength);
    } else {
        settings_.SetLastVehicleIndex(-1);  // an empty table has no newest vehicle
    }

    // Also with nothing read: the statuses of the settings and yard files may name vehicles that are not there.
    InventoryLinks links{vehicles_.RailCarTable(),
                         vehicles_.CommentsPool(),
                         report.commentsLength,
                         tracks_.TrackStatusTable(),
                         {},
                         settings_.GetSetupRecord().LastVehicleIndex};
    if (settings_.GetOptionsRecord().YardsEnabled == 1) {
        const int yards = std::clamp(tracks_.YardCount(), 0, kYardCount);
        for (int y = 0; y < yards; ++y) links.yardStatuses.push_back(tracks_.YardTrackStatusTable(y));
    }
    LogLines(RepairInventoryLinks(links));
    settings_.SetLastVehicleIndex(links.lastVehicleIndex);
}

void DataFiles::LoadYardFiles() {
    if (settings_.GetOptionsRecord().YardsEnabled != 1) return;
    FunctionTrace trace(diagnostics_, "LoadYardFiles");
    tracks_.ResetYardTracks();

    const std::optional<std::string> yardBytes = ReadFile(kYardTrackFileName);
    if (!yardBytes) return;
    const YardReadReport yards =
        ReadYardTrackImage(*yardBytes, tracks_.YardTable(), [this](int yard) { return tracks_.YardTrackTable(yard); });
    LogLines(yards.logLines);
    if (!yards.read) return;
    tracks_.SetYardCount(yards.yardCount);

    const std::optional<std::string> statusBytes = ReadFile(kYardStatusFileName);
    if (!statusBytes) return;
    const YardReadReport statuses = ReadYardStatusImage(
        *statusBytes, yards.yardCount, [this](int yard) { return tracks_.YardTrackStatusTable(yard); });
    LogLines(statuses.logLines);
}

void DataFiles::LoadSerialFile() {
    FunctionTrace trace(diagnostics_, "LoadSerialFile");
    serials_.Clear();
    const std::optional<std::string> bytes = ReadFile(kSerialFileName);
    if (!bytes) return;
    const SerialReadReport report = ReadSerialImage(*bytes, serials_.Table());
    LogLines(report.logLines);
    if (report.read) serials_.SetSerialFileCount(report.count);
}

}  // namespace core
