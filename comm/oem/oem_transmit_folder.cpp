#include "comm/oem/oem_transmit_folder.h"

#include <filesystem>
#include <system_error>

#include "comm/oem/oem_transmit_file.h"
#include "core/housekeeping/file_patterns.h"
#include "core/records/output_message.h"
#include "core/records/record_layout.h"

namespace comm {

namespace {

constexpr std::string_view kPattern = "oem*.txt";
constexpr std::string_view kPathTooLong =
    "Error,\"%s\",\"the path of the OEM transmit file is longer than the message queue holds (100 characters)\"";

// The full path matters because it is what the queue entry stores and what later scans compare
// with. If it cannot be formed, the text is used as it was set rather than throwing.
std::filesystem::path FolderOf(std::string_view text) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(text), ec);
    return ec ? std::filesystem::path(text) : folder;
}

}  // namespace

OemTransmitFolder::OemTransmitFolder(core::Diagnostics& diagnostics, const platform::Clock& clock,
                                     const core::Settings& settings, core::OutputQueue& queue, RenameFunction rename)
    : diagnostics_(diagnostics), clock_(clock), settings_(settings), queue_(queue), rename_(rename) {}

void OemTransmitFolder::ScanOemTransmitFolder() {
    core::FunctionTrace trace(diagnostics_, "ScanOemTransmitFolder");
    if (settings_.GetOptionsRecord().OemTransmitEnabled != 1) return;
    // A local copy, since folderText points into its bytes and must stay valid until the folder
    // has been built.
    const core::SetupRecord setup = settings_.GetSetupRecord();
    const std::string_view folderText = core::TextOf(setup.OemTransmitFolder);
    if (folderText.empty()) return;
    const std::filesystem::path folder = FolderOf(folderText);
    for (const std::string& name : core::ListMatchingFiles(folder, kPattern)) {
        const std::string path = (folder / name).string();
        // An entry made by Queue holds the path in both of its file fields, so both are asked for
        // here. Without this test a file waiting to be sent would be queued again every minute.
        if (queue_.IsMessageFileInUse(path, path)) continue;
        CheckOemTransmitFile(path);
    }
}

void OemTransmitFolder::CheckOemTransmitFile(const std::string& path) {
    core::FunctionTrace trace(diagnostics_, "CheckOemTransmitFile");
    const std::optional<std::string> head = ReadOemHead(path);
    // The file is neither moved nor deleted here, so the next scan tries it again.
    if (!head) {
        diagnostics_.WriteMaintLog(OemProblemText("Could not open OEM transmit file \"%s\"", path));
        return;
    }
    const OemWay way = ReadOemWay(*head);
    if (way == OemWay::kEmail) {
        CheckEmailFile(path, *head);
    } else if (way == OemWay::kFtp) {
        CheckFtpFile(path, *head);
    } else {
        diagnostics_.WriteOemStatusLog(
            OemProblemText(way == OemWay::kMissingSetup ? kOemMissingSetup : kOemMissingWay, path));
        // With the error code a failed delete does not throw; the file then stays and is reported
        // again by the next scan.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
}

void OemTransmitFolder::CheckEmailFile(const std::string& path, const std::string& head) {
    const OemCheck<OemEmailFile> check = CheckOemEmailRecords(head);
    if (!check.problem.empty()) {
        Reject(path, check.problem);
        return;
    }
    const OemEmailFile& file = check.file;
    // Gives an empty text past the last recipient, so the log line keeps its three recipient
    // places: a file with one TO record logs its address and two empty fields.
    const auto recipient = [&file](std::size_t i) { return i < file.to.size() ? file.to[i] : std::string(); };
    diagnostics_.WriteOemStatusLog(file.from + ", " + recipient(0) + ", " + recipient(1) + ", " + recipient(2) + ", " +
                                   file.subject + ", " + file.body + ", " + file.fileName);

    const core::EmailSetupRecord email = settings_.GetEmailSetupData();
    // Either a server or a first recipient is enough to go on; only when both are empty does the
    // file wait in the folder.
    if (core::TextOf(email.smtpServer).empty() && core::TextOf(email.sendTo[0]).empty()) {
        diagnostics_.WriteMaintLog(OemProblemText(
            "Email server information has not been entered in the handheld reader.  Cannot add OEM email file "
            "\"%s\" to message queue",
            path));
        return;
    }
    Queue(path, core::kMessageEmail, core::kEmailOemFile, "email");
}

void OemTransmitFolder::CheckFtpFile(const std::string& path, const std::string& head) {
    const OemCheck<OemFtpFile> check = CheckOemFtpRecord(head);
    if (!check.problem.empty()) {
        Reject(path, check.problem);
        return;
    }
    Queue(path, core::kMessageOemFtp, 0, "FTP");
}

void OemTransmitFolder::Queue(const std::string& path, int messageType, int emailKind, std::string_view kindName) {
    core::OutputMessage entry = core::EmptyOutputMessage();
    // A path cut to the entry's field would name another file, which the sender would send and delete.
    if (path.size() >= sizeof entry.fileToSend) {
        Reject(path, kPathTooLong);
        return;
    }
    entry.inUse = 1;
    entry.messageType = messageType;
    entry.emailKind = emailKind;
    entry.transferMode = messageType == core::kMessageOemFtp ? 1 : 0;
    entry.creationTime = platform::LocalStamp32(clock_);
    core::SetText(entry.fileToSend, path.c_str());
    core::SetText(entry.sourceFileName, path.c_str());
    if (queue_.AddOutMessage(entry)) return;

    const std::string kind(kindName);
    diagnostics_.WriteMaintLog(
        OemProblemText("Message output queue full when adding OEM " + kind + " file \"%s\"", path));
    diagnostics_.WriteOemStatusLog(
        OemProblemText("Error,\"%s\",\"message output queue full when adding OEM " + kind + " file \"%s\"", path));
}

void OemTransmitFolder::Reject(const std::string& path, std::string_view problem) {
    diagnostics_.WriteOemStatusLog(OemProblemText(problem, path));

    const std::filesystem::path source(path);
    const core::SetupRecord setup = settings_.GetSetupRecord();
    const std::string_view statusText = core::TextOf(setup.OemStatusFolder);
    const std::filesystem::path folder = statusText.empty() ? source.parent_path() : FolderOf(statusText);
    const std::filesystem::path target = folder / ("ERROR " + source.filename().string());
    if (MoveFileAside(path, target.string(), rename_)) {
        diagnostics_.WriteMaintLog("Could not move OEM transmit file \"" + path + "\" to \"" + target.string() + "\"");
    }
}

}  // namespace comm
