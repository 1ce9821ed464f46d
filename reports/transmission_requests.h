#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/records/serial_file_records.h"
#include "core/settings/settings.h"
#include "core/tables/track_tables.h"
#include "inventory/transmission_port.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/shell.h"
#include "platform/status.h"
#include "reports/report_sources.h"
#include "tags/tag_format.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace reports {

// Who a request's message boxes belong to: a window (the main window or the dialog that asked) or none
// (the automatic send at the end of a track inventory, which shows no boxes).
using Owner = inventory::SendOwner;

// The track value of a request for all tracks; it is queued as -1.
inline constexpr int kAllTracks = 101;

// The result of one transmission request; the numbers are the requests' own codes.
enum RequestResult : int {
    kRequestQueued = 0,
    kRequestRefused = 3,  // the setup is missing, the queue is full or the file is missing
};

// Whether a queued request shows its "Created ... message request." box (where the request shows one at all).
enum class Confirmation { Silent, Box };

using AfterSending = inventory::AfterSending;

// The e-mail setup of a first start, which also replaces a setup that was never filled in (no server name):
// the maker's mail server and account, port 25; with SampleSetup the maker's address to send to and port 587.
core::EmailSetupRecord DefaultEmailSetup(const core::Settings& settings);

// The transmission requests: they write the report files chosen for a track, name them, advance the
// track's counters and queue the files for each chosen way of sending (host link, the user's FTP servers,
// the maker's FTP server, e-mail). Nothing is sent here; the senders pick the queue entries up later.
//
// Every message box has the caption "Request Transmission". User-interface thread only (the output queue
// itself may be read by the senders meanwhile). Everything referenced must outlive the object.
class TransmissionRequests final : public inventory::TrackTransmission {
  public:
    struct Parts {
        core::Diagnostics& diagnostics;
        const platform::DataFolder& folder;
        const platform::Clock& clock;
        platform::Shell& shell;
        core::Settings& settings;
        core::TrackTables& tracks;
        core::RailVehicles& vehicles;
        core::OutputQueue& queue;
        const tags::TagFormatTable& formats;
        const core::SerialRecordSource& serials;
    };

    explicit TransmissionRequests(const Parts& parts);

    TransmissionRequests(const TransmissionRequests&) = delete;
    TransmissionRequests& operator=(const TransmissionRequests&) = delete;

    // The "Delete All Inventory" command of the main window (it asks the user first), run after an
    // all-tracks send whose every request was queued and whose delete-after-sending flag is on. Not
    // plugged in: nothing is deleted.
    void SetDeleteAllInventoryCommand(std::function<void()> command) { deleteAllInventory_ = std::move(command); }

    // The inventory's port. The automatic send at the end of a track inventory read by tag has no window
    // and concerns a track set to send automatically; the main window's automatic send and the dialog's
    // Send have a window. So without the main window as owner, a track set to send automatically is sent
    // without a window and any other track with the dialog as owner.
    void SendTrackInventory(int trackIndex, Owner owner, AfterSending afterSending) override;

    // Writes the report files that the track's flags choose and queues them. Ok, or the failure of the
    // report writer that failed (files written before it stay; nothing is queued). A refused request
    // does not stop the others but keeps the track's vehicles from being deleted after sending. A track
    // index outside 0-99 is a Data Trap and an invalid argument.
    platform::Status SendTrackInventory(Owner owner, int track, AfterSending afterSending);
    // Writes the all-tracks spreadsheet and queues it by the "All Tracks" flags (track value 101). Under
    // customer code 9 the site files are sent first. Ok or the writer's failure.
    platform::Status SendAllTrackInventory(Owner owner, Confirmation confirmation);
    // Customer code 9 only (ok and nothing done otherwise): the T94 file of every track in use of the sites
    // "DUNRO01" to "DUNRO07" that holds vehicles, each queued once as type 22. Ok or a writer's failure,
    // which ends the whole operation.
    platform::Status SendSiteTrackFiles();

    // Each queues one file (track value 101 means all tracks): queued, or refused when the setup is missing
    // or the queue was full ("Message output queue is full" in the maintenance log).
    [[nodiscard]] RequestResult RequestHostTransmission(Owner owner, int messageType, int track,
                                                        std::string_view fileName);
    [[nodiscard]] RequestResult RequestFtpTransmission(Owner owner, int messageType, int track,
                                                       std::string_view fileName, Confirmation confirmation);
    [[nodiscard]] RequestResult RequestEmailTransmission(Owner owner, int messageType, int emailKind, int track,
                                                         std::string_view fileName, Confirmation confirmation);

    // The menu's "Send DWQX Tag Log": the tag data log to FTP setup 0 under the unit's own name.
    void SendDwqxTagLog();
    // The menu's "Send Test FTP File": writes a twelve-line test file and queues it as type 17.
    void WriteFtpTestFile();

    // What the report writers read.
    ReportSources Sources() const;

  private:
    // RequestFtpTransmission. siteUploadCarriesFile: the same file has just been queued for the site server
    // (type 22); under the site edition a request with no server besides the site server then counts as
    // queued instead of refused, since the site server is the FTP server of the site edition's T94 files.
    [[nodiscard]] RequestResult QueueFtpRequest(Owner owner, int messageType, int track, std::string_view fileName,
                                                Confirmation confirmation, bool siteUploadCarriesFile);
    // A message box of the request: only when the request has a window.
    void Box(Owner owner, const std::string& text, platform::BoxIcon icon);
    void AlwaysBox(const std::string& text, platform::BoxIcon icon);
    // A report file of a send could not be written (its writer has logged it): the user is told that nothing
    // was queued, with or without a window, since the report is not on its way.
    void ReportFileNotWritten(std::string_view fileName, std::string_view trackName);
    core::OutputMessage NewEntry(int messageType, int track, std::string_view fileToSend,
                                 std::string_view sourceFileName) const;
    // Adds the entry; false (with the maintenance log line) when the queue is full.
    bool Queue(const core::OutputMessage& entry);
    // Copies a file of the data folder to its "FTP " copy; false (with a maintenance log line) when the
    // file cannot be read or the copy not written.
    bool CopyForFtp(std::string_view fileName);
    // The track's record when the value names one of the 100 tracks.
    bool SingleTrack(int track, core::TrackRecord& record) const;

    core::Diagnostics& diagnostics_;
    const platform::DataFolder& folder_;
    const platform::Clock& clock_;
    platform::Shell& shell_;
    core::Settings& settings_;
    core::TrackTables& tracks_;
    core::RailVehicles& vehicles_;
    core::OutputQueue& queue_;
    const tags::TagFormatTable& formats_;
    const core::SerialRecordSource& serials_;
    std::function<void()> deleteAllInventory_;
};

}  // namespace reports
