#include "core/store/setup_exchange.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/record_layout.h"
#include "core/store/data_file_images.h"
#include "core/store/data_files.h"
#include "platform/files.h"

namespace core {

SetupExchange::SetupExchange(Diagnostics& diagnostics, const platform::DataFolder& folder, Settings& settings,
                             TrackTables& tracks, RailVehicles& vehicles, OutputQueue& queue)
    : diagnostics_(diagnostics),
      folder_(folder),
      settings_(settings),
      tracks_(tracks),
      vehicles_(vehicles),
      queue_(queue) {}

void SetupExchange::WriteSetupExport() {
    FunctionTrace trace(diagnostics_, "WriteSetupExport");
    const auto image = std::make_unique<SettingsImage>(settings_.GetSettingsImage());
    const std::string bytes = BuildSetupExchangeImage(
        ConstOptionFileTables{*image, tracks_.TrackTable(), tracks_.SpotTable(), tracks_.AllTracksRecord()});
    if (!platform::WriteFileAtomically(folder_.PathOf(kSetupImportFileName), bytes, kDataFileMode)) {
        diagnostics_.WriteMaintLog("Could not open export file");
    }
}

int SetupExchange::LoadSetupImport() { return Load(true); }

int SetupExchange::LoadSetupImportAtStart() { return Load(false); }

int SetupExchange::Load(bool clearYardLists) {
    FunctionTrace trace(diagnostics_, "LoadSetupImport");
    const std::string path = folder_.PathOf(kSetupExportFileName);
    const platform::FileReadResult file = platform::ReadRegularFile(path, kSetupExchangeFileLargest);
    switch (file.status) {
        case platform::FileReadStatus::Missing:
            return kSetupImportNoFile;
        case platform::FileReadStatus::Unreadable:
            diagnostics_.WriteMaintLog("Could not read exportsetup.ads (" + file.Cause() + ")");
            return kSetupImportBadFile;
        case platform::FileReadStatus::NotRegular:
            diagnostics_.WriteMaintLog("exportsetup.ads: not a regular file (a folder, a FIFO or a device); not read");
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
    settings_.ApplySetupLockFromProtection();
    tracks_.RestorePhantomTrack();

    // A file that stays would be loaded over the clerk's settings at every start.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        diagnostics_.WriteMaintLog("Could not delete exportsetup.ads");
    }

    vehicles_.ClearRailCarTable();
    // The yard track lists name vehicles of the table just emptied; left as they are they would chain the
    // next vehicles stored in those slots into another yard's track.
    if (clearYardLists) tracks_.ClearYardTrackLinks();

    SetupRecord setup = settings_.GetSetupRecord();
    setup.LastVehicleIndex = -1;
    settings_.UpdateSetupRecord(setup);

    RailVehicleRecord shown = vehicles_.GetDisplayedVehicle();
    shown.inUse = 0;
    vehicles_.SetDisplayedVehicle(shown, true);

    const FtpSetupStatus status = settings_.GetFTPSetupStatus(0);
    settings_.UpdateFTPSetupStatus(0, status.errorFlags, 0);

    diagnostics_.WriteMaintLog("Setup file from PC loaded");
    return kSetupImportLoaded;
}

}  // namespace core
