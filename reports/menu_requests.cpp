// The requests the main window's menu makes directly: the DWQX tag log and the FTP test file.
#include <string>

#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "reports/report_file_names.h"
#include "reports/report_text.h"
#include "reports/transmission_requests.h"

namespace reports {

namespace {

constexpr const char* kTagDataLogName = "tag data.txt";
constexpr int kTestRecordCount = 10;

}  // namespace

void TransmissionRequests::SendDwqxTagLog() {
    core::FunctionTrace trace(diagnostics_, "SendDwqxTagLog");
    const core::FtpSetupRecord setup = settings_.GetFTPSetupData(0);
    if (core::TextOf(setup.serverName).empty() && core::TextOf(setup.ipAddress).empty()) {
        AlwaysBox(
            "The handheld reader is not setup to send information to an FTP server.  Go to the Setup/FTP Setup "
            "menu item and enter the FTP information.",
            platform::BoxIcon::Error);
        return;
    }
    const std::string serial(core::TextOf(settings_.GetSetupRecord().UnitSerialNumber));
    // The tag data log goes unchanged, without an "FTP " copy; the server receives it under the unit's name.
    core::OutputMessage entry = NewEntry(core::kMessageFtp, -1, kTagDataLogName, DwqxTagLogName(serial));
    entry.ftpServerNumber = 0;
    entry.transferMode = 1;
    if (Queue(entry)) AlwaysBox("Created DWQX Tag Log message request.", platform::BoxIcon::Information);
}

void TransmissionRequests::WriteFtpTestFile() {
    core::FunctionTrace trace(diagnostics_, "WriteFtpTestFile");
    const std::string fileName = FtpTestFileName(clock_.NowLocal());
    std::string image = "START\r\n";
    for (int i = 0; i < kTestRecordCount; ++i) image += Printf("FTP Test Record %02d\r\n", i);
    image += "END\r\n";
    if (!ReplaceReportFile(folder_.PathOf(fileName), image).ok()) {
        diagnostics_.WriteMaintLog(Printf("Could not open FTP Test File \"%s\"", fileName.c_str()));
        return;
    }
    // With the main window as owner a refusal shows its own box (a full queue writes its log line).
    (void)RequestFtpTransmission(Owner::Window, core::kMessageFtpNoTrack, -1, fileName, Confirmation::Box);
}

}  // namespace reports
