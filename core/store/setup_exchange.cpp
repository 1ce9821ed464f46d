#include "core/store/setup_exchange.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/record_layout.h"
#include "core/store/data_file_images.h"
#include "core/store/data_files.h"
#include "core/tables/rail_vehicles.h"
#include "platform/files.h"

namespace core {

SetupExchange::SetupExchange(Diagnostics& diagnostics, const platform::DataFolder& folder, Settings& settings,
                             TrackTables& tracks, RailVehicles& vehicles, OutputQueue& queue, JournaledFiles& files)
    : diagnostics_(diagnostics),
      folder_(folder),
      settings_(settings),
      tracks_(tracks),
      vehicles_(vehicles),
      queue_(queue),
      files_(files) {}

namespace {

// The setup record's run-time fields in the export: a difference there alone is no news for the PC.
constexpr std::size_t kSetupRecordAt = ExchangeSectionOffset(0);
// The two fields are adjacent, which the static_assert enforces, so one window of eight bytes
// covers both: if LastCleanUpTime stood at byte 100 of the image, the window would be bytes 100 to
// 107.
constexpr std::size_t kRunTimeFieldsAt = kSetupRecordAt + offsetof(SetupRecord, LastCleanUpTime);
constexpr std::size_t kRunTimeFieldsEnd = kSetupRecordAt + offsetof(SetupRecord, LastVehicleIndex) + 4;
static_assert(offsetof(SetupRecord, LastVehicleIndex) == offsetof(SetupRecord, LastCleanUpTime) + 4);

bool SameForThePc(std::string_view a, std::string_view b) {
    // Images of different length, or too short to hold the window, are compared whole; the length
    // test also keeps substr from throwing on a start position past the end.
    if (a.size() != b.size() || a.size() < kRunTimeFieldsEnd) return a == b;
    return a.substr(0, kRunTimeFieldsAt) == b.substr(0, kRunTimeFieldsAt) &&
           a.substr(kRunTimeFieldsEnd) == b.substr(kRunTimeFieldsEnd);
}

}  // namespace

std::string SetupExchange::ExportImage() const {
    const auto image = std::make_unique<SettingsImage>(settings_.GetSettingsImage());
    return BuildSetupExchangeImage(
        ConstOptionFileTables{*image, tracks_.TrackTable(), tracks_.SpotTable(), tracks_.AllTracksRecord()});
}

void SetupExchange::WriteExport(std::string bytes) {
    if (files_.WriteWholeNow(kSetupImportFileName, bytes)) {
        lastExport_ = std::move(bytes);
    } else {
        diagnostics_.WriteMaintLog("Could not open export file");
        // With nothing remembered, the next WriteSetupExportWhenChanged compares with the file on
        // disk instead of with bytes that never got there.
        lastExport_.reset();
    }
}

void SetupExchange::WriteSetupExport() {
    FunctionTrace trace(diagnostics_, "WriteSetupExport");
    WriteExport(ExportImage());
}

void SetupExchange::WriteSetupExportWhenChanged() {
    FunctionTrace trace(diagnostics_, "WriteSetupExport");
    if (!lastExport_) {
        platform::FileReadResult found =
            platform::ReadRegularFile(folder_.PathOf(kSetupImportFileName), kSetupExchangeFileLargest);
        if (found.status == platform::FileReadStatus::Read) lastExport_ = std::move(found.bytes);
    }
    std::string bytes = ExportImage();
    // When the write is skipped, lastExport_ keeps the older bytes, so its run-time fields may lag
    // behind those in memory.
    if (lastExport_ && SameForThePc(bytes, *lastExport_)) return;
    WriteExport(std::move(bytes));
}

SetupImportResult SetupExchange::LoadSetupImport() { return Load(YardLists::Clear); }

SetupImportResult SetupExchange::LoadSetupImportAtStart() { return Load(YardLists::Keep); }

SetupImportResult SetupExchange::Load(YardLists yardLists) {
    FunctionTrace trace(diagnostics_, "LoadSetupImport");
    const std::string path = folder_.PathOf(kSetupExportFileName);
    const platform::FileReadResult file = platform::ReadRegularFile(path, kSetupExchangeFileLargest);
    switch (file.status) {
        case platform::FileReadStatus::Missing:
            return kSetupImportNoFile;
        case platform::FileReadStatus::Unreadable:
            diagnostics_.WriteMaintLog(file.Problem(kSetupExportFileName));
            return kSetupImportBadFile;
        case platform::FileReadStatus::NotRegular:
            diagnostics_.WriteMaintLog(file.Problem(kSetupExportFileName) + "; not read");
            return kSetupImportBadFile;
        case platform::FileReadStatus::Read:
        case platform::FileReadStatus::TooLarge:
            break;
    }
    // Of a longer file only the beginning was read: the check still learns how long the file is.
    const std::string& bytes = file.bytes;
    const ExchangeCheck check = CheckSetupExchangeImage(bytes, std::max<std::uint64_t>(file.size, bytes.size()));
    for (const std::string& line : check.logLines) diagnostics_.WriteMaintLog(line);
    if (check.result != 0) return kSetupImportBadFile;

    ApplyStoreFirstStartDefaults(tracks_, settings_);
    queue_.EmptyOutputQueue();

    const auto image = std::make_unique<SettingsImage>(settings_.GetSettingsImage());
    CopySetupExchangeSections(
        bytes, check.intactSections,
        OptionFileTables{*image, tracks_.TrackTable(), tracks_.SpotTable(), tracks_.AllTracksRecord()});
    SetText(image->users.fieldNames[7], "Status");
    SetText(image->users.fieldNames[8], "Consist");
    settings_.SetSettingsImage(*image);
    // The defaults above unlock the setup; a device whose imported settings protect it must stay locked.
    settings_.Lock().ApplySetupLockFromProtection();
    tracks_.RestorePhantomTrack();

    // A file that stays would be loaded over the clerk's settings at every start.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        diagnostics_.WriteMaintLog("Could not delete exportsetup.ads");
    }

    vehicles_.ClearRailCarTable();
    // The yard track lists name vehicles of the table just emptied; left as they are they would chain the
    // next vehicles stored in those slots into another yard's track.
    if (yardLists == YardLists::Clear) tracks_.ClearYardTrackLinks();

    SetupRecord setup = settings_.GetSetupRecord();
    setup.LastVehicleIndex = -1;
    settings_.UpdateSetupRecord(setup);

    RailVehicleRecord shown = vehicles_.Displayed().GetDisplayedVehicle();
    shown.inUse = 0;
    vehicles_.Displayed().SetDisplayedVehicle(shown, true);

    const FtpSetupStatus status = settings_.FtpStatus().GetFTPSetupStatus(0);
    settings_.FtpStatus().UpdateFTPSetupStatus(0, status.errorFlags, 0);

    diagnostics_.WriteMaintLog("Setup file from PC loaded");
    return kSetupImportLoaded;
}

}  // namespace core
