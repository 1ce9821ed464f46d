// The channel requests: each queues one file for the host link, the FTP servers or e-mail.
#include "reports/transmission_requests.h"

#include <cstring>

#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "platform/files.h"
#include "reports/body_text_report.h"
#include "reports/report_file_names.h"
#include "reports/report_text.h"

namespace reports {

namespace {

constexpr const char* kCaption = "Request Transmission";
constexpr const char* kQueueFull = "Message output queue is full";
// Compared as text, so only this exact padded spelling counts as an address that was not entered.
constexpr const char* kNoHostAddress = "000.000.000.000";
constexpr int kSiteEditionCode = 9;
// An index counted from 0, so this is the second setup.
constexpr int kSiteFtpSetup = 1;  // the site files and the maker's files go as FTP setup 1
constexpr int kTransferModeText = 1;
constexpr int kTransferModeT94 = 2;

// Either a server name or an IP address is enough, but the setup must also be enabled.
bool FtpSetupUsable(const core::FtpSetupRecord& setup) {
    return setup.enabled == 1 && (!core::TextOf(setup.serverName).empty() || !core::TextOf(setup.ipAddress).empty());
}

}  // namespace

// The record starts zeroed and only the listed fields are copied. Without SampleSetup all
// recipients stay empty, so RequestEmailTransmission still refuses everything but the two log
// kinds until the user enters an address.
core::EmailSetupRecord DefaultEmailSetup(const core::Settings& settings) {
    const core::EmailSetupRecord maker = settings.GetMakerEmailSetupData();
    core::EmailSetupRecord email{};
    std::memcpy(email.smtpServer, maker.smtpServer, sizeof email.smtpServer);
    std::memcpy(email.replyAddress, maker.replyAddress, sizeof email.replyAddress);
    std::memcpy(email.userName, maker.userName, sizeof email.userName);
    std::memcpy(email.password, maker.password, sizeof email.password);
    email.port = 25;
    if (settings.GetOptionsRecord().SampleSetup == 1) {
        std::memcpy(email.sendTo[0], maker.sendTo[0], sizeof email.sendTo[0]);
        email.port = 587;
    }
    return email;
}

TransmissionRequests::TransmissionRequests(const Parts& parts)
    : diagnostics_(parts.diagnostics),
      folder_(parts.folder),
      clock_(parts.clock),
      shell_(parts.shell),
      settings_(parts.settings),
      tracks_(parts.tracks),
      vehicles_(parts.vehicles),
      queue_(parts.queue),
      formats_(parts.formats),
      serials_(parts.serials) {}

ReportSources TransmissionRequests::Sources() const {
    return ReportSources{diagnostics_, folder_, clock_, settings_, tracks_, vehicles_, formats_, serials_};
}

void TransmissionRequests::Box(Owner owner, const std::string& text, platform::BoxIcon icon) {
    if (owner == Owner::Window) AlwaysBox(text, icon);
}

void TransmissionRequests::AlwaysBox(const std::string& text, platform::BoxIcon icon) {
    shell_.MessageBox(text, kCaption, platform::BoxButtons::Ok, icon);
}

void TransmissionRequests::ReportFileNotWritten(std::string_view fileName, std::string_view trackName) {
    shell_.ReportError(Printf("The report file \"%.*s\" for track \"%.*s\" could not be written (the card may be "
                              "full or read-only). Nothing was queued to be sent.",
                              static_cast<int>(fileName.size()), fileName.data(), static_cast<int>(trackName.size()),
                              trackName.data()),
                       kCaption);
}

core::OutputMessage TransmissionRequests::NewEntry(int messageType, int track, std::string_view fileToSend,
                                                   std::string_view sourceFileName) const {
    core::OutputMessage entry = core::EmptyOutputMessage();
    entry.inUse = 1;
    entry.messageType = messageType;
    entry.creationTime = platform::LocalStamp32(clock_);
    // A string_view need not end in a null character, so a temporary string supplies one; it lives
    // until the call returns.
    core::SetText(entry.fileToSend, std::string(fileToSend).c_str());
    core::SetText(entry.sourceFileName, std::string(sourceFileName).c_str());
    // Only 101 is translated; other values, including a -1 from the caller, are stored as they
    // come.
    entry.trackIndex = track == kAllTracks ? -1 : track;
    entry.messageNumber = -1;
    return entry;
}

bool TransmissionRequests::Queue(const core::OutputMessage& entry) {
    if (queue_.AddOutMessage(entry)) return true;
    diagnostics_.WriteMaintLog(kQueueFull);
    return false;
}

bool TransmissionRequests::CopyForFtp(std::string_view fileName) {
    const std::string copyName = FtpCopyName(fileName);
    std::optional<std::string> content;
    if (IsPlainReportName(fileName)) content = platform::ReadWholeFile(folder_.PathOf(fileName));
    if (!content || !ReplaceReportFile(folder_.PathOf(copyName), *content).ok()) {
        diagnostics_.WriteMaintLog(
            Printf("Could not copy file \"%s\" to \"%s\"", std::string(fileName).c_str(), copyName.c_str()));
        return false;
    }
    return true;
}

// On false `record` is left untouched. Callers pass a zeroed record, so their later flag tests
// read 0 instead of stray data.
bool TransmissionRequests::SingleTrack(int track, core::TrackRecord& record) const {
    if (track < 0 || track >= core::kTrackCount) return false;
    record = tracks_.GetTrackData(track);
    return true;
}

RequestResult TransmissionRequests::RequestHostTransmission(Owner owner, int messageType, int track,
                                                            std::string_view fileName) {
    core::FunctionTrace trace(diagnostics_, "RequestHostTransmission");
    const core::HostSetupRecord host = settings_.GetHostSetupData();
    const std::string_view address = core::TextOf(host.serverIpAddress);
    if (address.empty() || address == kNoHostAddress || host.serverPort < 0) {
        Box(owner,
            "The handheld reader is not setup to send information to the Corvane Program.  Go to the "
            "Setup/Corvane TCP/IP Setup menu item and enter the IP address.",
            platform::BoxIcon::Error);
        return kRequestRefused;
    }
    const int queuedTrack = messageType == core::kMessageHostTest ? -1 : track;
    if (!Queue(NewEntry(messageType, queuedTrack, fileName, fileName))) return kRequestRefused;

    core::TrackRecord record{};
    const bool trackRequest = queuedTrack != kAllTracks && SingleTrack(queuedTrack, record);
    if (trackRequest && (owner == Owner::None || record.autoSend == 1)) return kRequestQueued;
    AlwaysBox("Created Corvane message request.", platform::BoxIcon::Information);
    return kRequestQueued;
}

RequestResult TransmissionRequests::RequestFtpTransmission(Owner owner, int messageType, int track,
                                                           std::string_view fileName, Confirmation confirmation) {
    return QueueFtpRequest(owner, messageType, track, fileName, confirmation, /*siteUploadCarriesFile=*/false);
}

RequestResult TransmissionRequests::QueueFtpRequest(Owner owner, int messageType, int track, std::string_view fileName,
                                                    Confirmation confirmation, bool siteUploadCarriesFile) {
    core::FunctionTrace trace(diagnostics_, "RequestFtpTransmission");
    const int customerCode = settings_.GetOptionsRecord().CustomerCode;

    // The setups this request queues an entry for.
    std::vector<int> servers;
    if (messageType == core::kMessageFtpMaker || messageType == core::kMessageFtpSite) {
        servers.push_back(kSiteFtpSetup);
    }
    bool anyUsable = false;
    for (int i = 0; i < core::kFtpSetupCount; ++i) {
        if (!FtpSetupUsable(settings_.GetFTPSetupData(i))) continue;
        anyUsable = true;
        if (messageType == core::kMessageFtpMaker || messageType == core::kMessageFtpSite) continue;
        // Under the site edition FTP setup 2 belongs to the site files.
        if (customerCode == kSiteEditionCode && i == kSiteFtpSetup) continue;
        servers.push_back(i);
    }
    // A request that no setup would take is refused like one without any setup, rather than reported as
    // created with nothing queued, unless its file already went to the site server.
    if (messageType != core::kMessageFtpMaker && (!anyUsable || (servers.empty() && !siteUploadCarriesFile))) {
        Box(owner,
            "The handheld reader is not setup to send information to an FTP server.  Go to the Setup/FTP Setup "
            "menu item and enter the FTP information.",
            platform::BoxIcon::Error);
        return kRequestRefused;
    }

    if (!servers.empty() && !CopyForFtp(fileName)) return kRequestRefused;

    core::TrackRecord record{};
    const bool singleTrack =
        track != kAllTracks && messageType != core::kMessageFtpNoTrack && SingleTrack(track, record);
    const bool t94Mode = messageType == core::kMessageFtpMaker || messageType == core::kMessageFtpSite ||
                         (singleTrack && record.sendT94 == 1);
    for (const int server : servers) {
        core::OutputMessage entry = NewEntry(messageType, track, FtpCopyName(fileName), fileName);
        entry.ftpServerNumber = server;
        entry.transferMode = t94Mode ? kTransferModeT94 : kTransferModeText;
        if (!Queue(entry)) return kRequestRefused;
    }
    if (messageType == core::kMessageFtpSite) return kRequestQueued;

    if (confirmation == Confirmation::Box && owner == Owner::Window && (!singleTrack || record.autoSend != 1)) {
        AlwaysBox("Created FTP message request.", platform::BoxIcon::Information);
    }
    return kRequestQueued;
}

RequestResult TransmissionRequests::RequestEmailTransmission(Owner owner, int messageType, int emailKind, int track,
                                                             std::string_view fileName, Confirmation confirmation) {
    core::FunctionTrace trace(diagnostics_, "RequestEmailTransmission");
    core::EmailSetupRecord email = settings_.GetEmailSetupData();
    if (core::TextOf(email.smtpServer).empty()) {
        email = DefaultEmailSetup(settings_);
        settings_.UpdateEmailSetupData(email);
    }
    if (core::TextOf(email.replyAddress).empty()) {
        Box(owner,
            "The handheld reader is not setup to send information via email.  Go to the Setup/Email Setup menu "
            "item and enter an email reply address.",
            platform::BoxIcon::Error);
        return kRequestRefused;
    }
    bool anyRecipient = false;
    for (const auto& address : email.sendTo) anyRecipient = anyRecipient || !core::TextOf(address).empty();
    if (!anyRecipient && emailKind != core::kEmailMaintLog && emailKind != core::kEmailCommLog) {
        Box(owner,
            "The handheld reader is not setup to send information via email.  Please enter an email address to "
            "send to.",
            platform::BoxIcon::Error);
        return kRequestRefused;
    }

    core::OutputMessage entry = NewEntry(messageType, track, fileName, fileName);
    entry.emailKind = emailKind;

    core::TrackRecord record{};
    const bool singleTrack = track != kAllTracks && SingleTrack(track, record);
    if (emailKind == core::kEmailTrackReport && singleTrack) {
        // Named from the filtered track part like every report: a track name read from a tag must not
        // steer the body file out of the data folder.
        const int sequence = tracks_.GetTrackStatus(track).fileSequence;
        const std::string path = folder_.PathOf(BodyTextFileName(core::TextOf(record.name), sequence));
        if (path.size() >= sizeof entry.bodyFile) {
            // A cut path would name another file; the message goes without its body text.
            diagnostics_.WriteMaintLog(Printf("Body text file path too long \"%s\"", path.c_str()));
        } else if (WriteBodyTextFile(Sources(), path, track).ok()) {
            core::SetText(entry.bodyFile, path.c_str());
        }
    }

    if (!Queue(entry)) return kRequestRefused;

    if (confirmation == Confirmation::Box) {
        const bool automaticTrackReport = emailKind == core::kEmailTrackReport && singleTrack && record.autoSend == 1;
        if (track == kAllTracks) {
            AlwaysBox("Created email message request.", platform::BoxIcon::Information);
        } else if (owner == Owner::Window && !automaticTrackReport) {
            AlwaysBox("Created email message request.", platform::BoxIcon::Information);
        }
    }
    return kRequestQueued;
}

}  // namespace reports
