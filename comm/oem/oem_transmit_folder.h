#pragma once

#include <string>

#include "comm/oem/move_aside.h"
#include "comm/scheduler_ports.h"
#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/settings/settings.h"
#include "platform/clock.h"

namespace comm {

// The OEM transmit folder: other programs on the handheld drop transmit files ("oem*.txt") there to have
// them sent by e-mail or FTP. Once a minute the scan examines every file that is not already queued; the
// file's problems go to the OEM status log for the other program to read, a valid e-mail file is queued as
// an e-mail of kind 3 and a valid FTP file as message type 7, each naming the transmit file by its full
// path (the sender deletes it once it is sent or given up).
//
// A file whose first record names no way of sending is deleted. A file that fails a later check is moved
// aside to "ERROR <name>" in the OEM status folder (the transmit folder when no status folder is set), so
// its problem is logged once rather than every minute. The handheld's own problems (a file that cannot be
// read, no e-mail setup, a full queue) go to the maintenance log and leave the file for the next scan.
//
// Main thread only (called by the scheduler). Everything referenced must outlive the object.
class OemTransmitFolder final : public OemFolderPort {
  public:
    // rename: how a failing file is moved aside (the system's rename unless a test stands in for another file
    // system).
    OemTransmitFolder(core::Diagnostics& diagnostics, const platform::Clock& clock, const core::Settings& settings,
                      core::OutputQueue& queue, RenameFunction rename = nullptr);

    // Every 60 seconds. Does nothing when the edition has the OEM transmit folder switched off or no folder
    // is set. A relative folder is taken from the program's working folder, as the status folder is.
    void ScanOemTransmitFolder();
    void ScanOemFolder() override { ScanOemTransmitFolder(); }

    // Examines one transmit file (full path) and queues it when it is valid.
    void CheckOemTransmitFile(const std::string& path);

  private:
    void CheckEmailFile(const std::string& path, const std::string& head);
    void CheckFtpFile(const std::string& path, const std::string& head);
    // Logs the problem to the OEM status log and moves the file aside.
    void Reject(const std::string& path, std::string_view problem);
    void Queue(const std::string& path, int messageType, int emailKind, std::string_view kindName);

    core::Diagnostics& diagnostics_;
    const platform::Clock& clock_;
    const core::Settings& settings_;
    core::OutputQueue& queue_;
    const RenameFunction rename_;
};

}  // namespace comm
