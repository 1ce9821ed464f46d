#pragma once

#include <optional>
#include <string>

#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/settings/settings.h"
#include "core/store/journaled_files.h"
#include "core/tables/track_tables.h"
#include "platform/data_folder.h"

namespace core {

class RailVehicles;

// Results of LoadSetupImport.
enum SetupImportResult : int {
    kSetupImportLoaded = 0,
    kSetupImportNoFile = 1,
    kSetupImportBadFile = 4,
};

// The setup exchange with the PC: "importsetup.ads", written by the device after every save of the settings
// file for the PC to collect, and "exportsetup.ads", placed by the PC and loaded (then deleted) by the
// device. Both hold the settings blocks of the settings file, each followed by a six-character tag.
//
// User-interface thread only. Everything referenced must outlive this.
class SetupExchange {
  public:
    SetupExchange(Diagnostics& diagnostics, const platform::DataFolder& folder, Settings& settings, TrackTables& tracks,
                  RailVehicles& vehicles, OutputQueue& queue, JournaledFiles& files);

    SetupExchange(const SetupExchange&) = delete;
    SetupExchange& operator=(const SetupExchange&) = delete;

    // Writes "importsetup.ads" from the settings in memory, replacing the file atomically (owner-only
    // permissions: it holds the passwords). A failure is the maintenance log line "Could not open export file".
    void WriteSetupExport();
    // WriteSetupExport, unless the file already holds these settings for the PC: the clean-up's time stamp
    // and the index of the newest vehicle are the device's own run-time state (a setup loaded from the PC
    // resets the index anyway), so a change of those alone does not rewrite the 150 KB file. The first call
    // compares with the file on disk.
    void WriteSetupExportWhenChanged();

    // Loads "exportsetup.ads": 0 loaded, 1 no file, 4 bad file.
    //
    // The PC's file is checked whole before anything is taken from it (version 44, every tag in place; bytes
    // behind the last tag are left unread with one maintenance log line), so a bad file changes nothing in
    // memory: no defaults, no partial blocks, the output queue kept. Its fault is logged ("Trying to read newer
    // version of option.ads", "Trying to read older version of option.ads" or "Error in exportsetup.ads setup
    // file - " and the first tag out of place) and it stays on the device. Callers still reload the settings
    // file after a 4. A file that is there but cannot be read, or that is not a regular file (a FIFO, a
    // device), is a bad file too, with its cause logged; it is opened without blocking.
    //
    // A sound file: the first-start defaults (settings, tracks, spots) and an empty output queue and message
    // status table, the file's blocks over them, the Status and Consist names and the Phantom track, the file
    // deleted, the vehicle table, the comments pool and the yard track lists emptied (the vehicle file is not
    // rewritten), LastVehicleIndex -1 saved (which writes the settings file and a new "importsetup.ads"), the
    // displayed vehicle marked not in use with a repaint, FTP setup 1's lastErrorTime 0, and "Setup file from
    // PC loaded" in the maintenance log.
    //
    // The load of a running program ("Load Setup File", the user field dialog's Cancel): the vehicles stay
    // emptied until the next start, so the yard lists that name them go too.
    [[nodiscard]] SetupImportResult LoadSetupImport();

    // The load at start-up, before the vehicle file is read: as LoadSetupImport, except that the yard track
    // lists are kept, since the vehicles they name come back from the vehicle file read after it.
    [[nodiscard]] SetupImportResult LoadSetupImportAtStart();

  private:
    enum class YardLists { Keep, Clear };
    [[nodiscard]] SetupImportResult Load(YardLists yardLists);
    std::string ExportImage() const;
    void WriteExport(std::string bytes);

    Diagnostics& diagnostics_;
    const platform::DataFolder& folder_;
    Settings& settings_;
    TrackTables& tracks_;
    RailVehicles& vehicles_;
    OutputQueue& queue_;
    JournaledFiles& files_;
    // The export as last written (or found), once known.
    std::optional<std::string> lastExport_;
};

}  // namespace core
