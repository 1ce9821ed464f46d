// The track-level requests: which report files a send writes, their names and counters, and the queueing.
#include <string>

#include "core/records/output_message.h"
#include "core/records/record_layout.h"
#include "core/tables/rail_vehicles.h"
#include "reports/edi_text_report.h"
#include "reports/report_file_names.h"
#include "reports/report_text.h"
#include "reports/spreadsheet_report.h"
#include "reports/t94_report.h"
#include "reports/transmission_requests.h"

namespace reports {

namespace {

constexpr int kSiteEditionCode = 9;
constexpr int kSiteCount = 7;
constexpr int kSiteFtpSetup = 1;
constexpr int kTransferModeT94 = 2;
// SendTrackInventory accepts any site name that starts with this prefix, while SendSiteTrackFiles
// wants the whole name to match, the prefix plus 01 to 07.
constexpr std::string_view kSitePrefix = "DUNRO";

// One for each way of sending that is on: e-mail, FTP, the maker's FTP and the host link.
int WaysOfSending(const core::TrackRecord& t) {
    // A flag counts only when it is exactly 1. The sum is per channel, not per file: with e-mail
    // and FTP on it is 2, even if the send writes three files.
    return (t.sendEmail == 1) + (t.sendFtp == 1) + (t.sendMakerFtp == 1) + (t.sendHost == 1);
}

}  // namespace

void TransmissionRequests::SendTrackInventory(int trackIndex, Owner owner, AfterSending afterSending) {
    // A failed report writer has written its maintenance log line; nothing was queued and the track keeps its
    // vehicles (delete-after-sending follows only a queued send), so no inventory is lost.
    (void)SendTrackInventory(owner, trackIndex, afterSending);
}

platform::Status TransmissionRequests::SendTrackInventory(Owner owner, int track, AfterSending afterSending) {
    core::FunctionTrace trace(diagnostics_, "SendTrackInventory");
    if (track < 0 || track >= core::kTrackCount) {
        diagnostics_.DataTrap("Track index error - SendTrackInventory", track, 0);
        return platform::Status::InvalidArgument("Track index error - SendTrackInventory");
    }
    const ReportSources sources = Sources();
    const core::OptionsRecord& options = settings_.GetOptionsRecord();
    const core::TrackRecord t = tracks_.GetTrackData(track);
    core::TrackStatusRecord status = tracks_.GetTrackStatus(track);
    const std::string_view name = core::TextOf(t.name);
    const platform::LocalTime now = clock_.NowLocal();

    const bool wantT94 = t.sendT94 == 1 || t.sendMakerFtp == 1 || options.CustomerCode == kSiteEditionCode;
    const bool wantEdi = t.sendEdiText == 1 || t.sendHost == 1;
    const bool wantSheet = t.sendExcelText == 1;

    // The first file of the request carries the sequence number as it was, every further one the next.
    const int first = status.fileSequence;
    const int next = NextCounter(first);
    bool anyWritten = false;
    auto sequence = [&] {
        const int number = anyWritten ? next : first;
        anyWritten = true;
        return number;
    };

    // After each file the sequence number moves on; a written file also moves its counter on and the track
    // and its status are saved; a refused one ends the request, its status stored without saving.
    auto written = [&](const platform::Status& result, auto& counter, const std::string& fileName) {
        status.fileSequence = next;
        if (!result.ok()) {
            tracks_.UpdateTrackStatus(track, status, core::Saving::Later);
            ReportFileNotWritten(fileName, name);
            return false;
        }
        counter = NextCounter(counter);
        tracks_.UpdateTrackData(track, t, core::Saving::Now);
        tracks_.UpdateTrackStatus(track, status, core::Saving::Now);
        return true;
    };

    std::string t94Name;
    std::string ediName;
    std::string sheetName;
    if (wantT94) {
        t94Name = T94FileName(options, track, name, sequence(), now);
        platform::Status result = WriteT94File(sources, t94Name, track);
        if (!written(result, status.t94Counter, t94Name)) return result;
    }
    if (wantEdi) {
        ediName = EdiTextFileName(options, name, sequence(), now);
        platform::Status result = WriteEdiTextFile(sources, ediName, track);
        if (!written(result, status.textCounter, ediName)) return result;
    }
    if (wantSheet) {
        sheetName = SpreadsheetFileName(options, name, sequence(), now);
        platform::Status result = WriteSpreadsheetFile(sources, sheetName, track);
        if (!written(result, status.textCounter, sheetName)) return result;
    }

    status.pendingCount += WaysOfSending(t);
    tracks_.UpdateTrackStatus(track, status, core::Saving::Now);

    bool anyRefused = false;
    auto note = [&](RequestResult result) {
        if (result != kRequestQueued) anyRefused = true;
    };
    if (t.sendMakerFtp == 1)
        note(RequestFtpTransmission(owner, core::kMessageFtpMaker, track, t94Name, Confirmation::Box));
    bool siteUploadQueued = false;
    if (options.CustomerCode == kSiteEditionCode && core::TextOf(t.aemSite).starts_with(kSitePrefix)) {
        const RequestResult result =
            RequestFtpTransmission(owner, core::kMessageFtpSite, track, t94Name, Confirmation::Box);
        note(result);
        siteUploadQueued = result == kRequestQueued;
    }
    if (t.sendFtp == 1) {
        if (t.sendT94 == 1)
            note(QueueFtpRequest(owner, core::kMessageFtp, track, t94Name, Confirmation::Box, siteUploadQueued));
        if (t.sendEdiText == 1)
            note(RequestFtpTransmission(owner, core::kMessageFtp, track, ediName, Confirmation::Box));
        if (t.sendExcelText == 1)
            note(RequestFtpTransmission(owner, core::kMessageFtp, track, sheetName, Confirmation::Box));
    }
    if (t.sendEmail == 1) {
        const int kind = core::kEmailTrackReport;
        if (t.sendT94 == 1)
            note(RequestEmailTransmission(owner, core::kMessageEmail, kind, track, t94Name, Confirmation::Box));
        if (t.sendEdiText == 1)
            note(RequestEmailTransmission(owner, core::kMessageEmail, kind, track, ediName, Confirmation::Box));
        if (t.sendExcelText == 1) {
            note(RequestEmailTransmission(owner, core::kMessageEmail, kind, track, sheetName, Confirmation::Box));
        }
    }
    if (t.sendHost == 1) note(RequestHostTransmission(owner, core::kMessageHostFile, track, ediName));

    if (t.deleteAfterSending == 1 && !anyRefused && afterSending == AfterSending::MayDeleteVehicles) {
        vehicles_.DeleteAllCarsOnTrack(track);
    }
    return platform::Status::Ok();
}

platform::Status TransmissionRequests::SendAllTrackInventory(Owner owner, Confirmation confirmation) {
    core::FunctionTrace trace(diagnostics_, "SendAllTrackInventory");
    // A site file that could not be written is in the maintenance log; the all-tracks file still goes.
    if (settings_.GetOptionsRecord().CustomerCode == kSiteEditionCode) (void)SendSiteTrackFiles();

    const core::TrackRecord all = tracks_.GetAllTracksData();
    core::TrackStatusRecord status = tracks_.GetAllTracksStatus();
    const int sequence = NextCounter(status.fileSequence);
    const std::string fileName = AllTracksFileName(core::TextOf(all.name), sequence);
    platform::Status result = WriteAllTracksSpreadsheetFile(Sources(), fileName);
    if (!result.ok()) {
        ReportFileNotWritten(fileName, core::TextOf(all.name));
        return result;
    }

    status.fileSequence = sequence;
    status.textCounter = NextCounter(status.textCounter);
    status.pendingCount += WaysOfSending(all);
    tracks_.UpdateAllTracksStatus(status);

    bool anyRefused = false;
    auto note = [&](RequestResult r) {
        if (r != kRequestQueued) anyRefused = true;
    };
    if (all.sendMakerFtp == 1)
        note(RequestFtpTransmission(owner, core::kMessageFtpMaker, kAllTracks, fileName, confirmation));
    if (all.sendFtp == 1) note(RequestFtpTransmission(owner, core::kMessageFtp, kAllTracks, fileName, confirmation));
    if (all.sendEmail == 1) {
        note(RequestEmailTransmission(owner, core::kMessageEmail, core::kEmailTrackReport, kAllTracks, fileName,
                                      confirmation));
    }
    if (!anyRefused && all.deleteAfterSending == 1 && deleteAllInventory_) deleteAllInventory_();
    return platform::Status::Ok();
}

platform::Status TransmissionRequests::SendSiteTrackFiles() {
    core::FunctionTrace trace(diagnostics_, "SendSiteTrackFiles");
    if (settings_.GetOptionsRecord().CustomerCode != kSiteEditionCode) return platform::Status::Ok();
    const ReportSources sources = Sources();
    for (int site = 1; site <= kSiteCount; ++site) {
        const std::string siteName = Printf("%.*s%02d", static_cast<int>(kSitePrefix.size()), kSitePrefix.data(), site);
        for (int track = 0; track < core::kTrackCount; ++track) {
            const core::TrackRecord t = tracks_.GetTrackData(track);
            core::TrackStatusRecord status = tracks_.GetTrackStatus(track);
            if (t.inUse != 1 || core::TextOf(t.aemSite) != siteName || status.firstVehicle == -1) continue;

            const std::string fileName = SiteT94FileName(track, status.fileSequence);
            platform::Status result = WriteT94File(sources, fileName, track);
            status.fileSequence = NextCounter(status.fileSequence);
            if (result.ok()) status.t94Counter = NextCounter(status.t94Counter);
            tracks_.UpdateTrackStatus(track, status, core::Saving::Now);
            if (!result.ok()) {
                ReportFileNotWritten(fileName, core::TextOf(t.name));
                return result;
            }

            if (!CopyForFtp(fileName)) continue;
            core::OutputMessage entry = NewEntry(core::kMessageFtpSite, -1, FtpCopyName(fileName), fileName);
            entry.ftpServerNumber = kSiteFtpSetup;
            entry.transferMode = kTransferModeT94;
            (void)Queue(entry);  // a full queue writes its maintenance log line; the inventory stays in the store
        }
    }
    return platform::Status::Ok();
}

}  // namespace reports
