#include "ui/dialogs/message_status_dialog.h"

#include <algorithm>

#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/records/record_layout.h"
#include "core/settings/settings.h"
#include "core/tables/track_tables.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/screens/screen_text.h"

namespace ui {

namespace {

namespace m = message_status;
using Kind = platform::DialogControl::Kind;

// A cell holds no column separator.
std::string Cell(std::string_view text) {
    std::string cell(text);
    // Request joins the cells of a row with tabs, so a tab inside a file name or destination would
    // push the later cells into the wrong columns. "A<tab>B" becomes "A B".
    std::replace(cell.begin(), cell.end(), '\t', ' ');
    return cell;
}

// A type without a case here leaves the Type cell empty; the row is still listed.
std::string TypeText(int type) {
    switch (type) {
        case core::kMessageEmail:
            return "Email";
        case core::kMessageFtp:
        case core::kMessageFtpMaker:
        case core::kMessageOemFtp:
        case core::kMessageFtpNoTrack:
        case core::kMessageFtpSite:
            return "FTP";
        case core::kMessageHostFile:
        case core::kMessageHostTest:
        case core::kMessageNetworkTag:
            return "TCP";
        case core::kMessageBluetoothTag:
            return "BT";
        default:
            return {};
    }
}

constexpr int kBluetoothTagReply = 11;  // counted with the forwarded tags

}  // namespace

MessageStatusRow MessageStatusDialog::Row(const core::MessageStatusRecord& record) const {
    MessageStatusRow row;
    const bool noTrack = record.trackIndex == -1;
    if (!noTrack && record.trackIndex >= 0 && record.trackIndex < core::kTrackCount) {
        row.track = core::TextOf(parts_.tracks.GetTrackData(record.trackIndex).name);
    } else {
        row.track = "None";
    }
    switch (record.messageType) {
        case core::kMessageNetworkTag:
        case core::kMessageBluetoothTag:
        case kBluetoothTagReply:
            row.track = "AEI Tag";
            break;
        case core::kMessageHostTest:
        case core::kMessageFtpNoTrack:
            row.track = "Test";
            break;
        case core::kMessageEmail:
            if (record.emailKind == core::kEmailTestMessage) row.track = "Test";
            if (record.emailKind == core::kEmailOemFile) row.track = "OEM";
            if (record.emailKind == core::kEmailCommLog) row.track = "Comm";
            if (record.emailKind == core::kEmailMaintLog) row.track = "Maint";
            if (record.emailKind == core::kEmailTrackReport && noTrack) row.track = "All";
            break;
        case core::kMessageOemFtp:
            row.track = "OEM";
            break;
        case core::kMessageFtp:
        case core::kMessageFtpSite:
            if (noTrack) row.track = "All";
            break;
        default:
            break;
    }
    row.type = TypeText(record.messageType);
    const bool sent = record.sentTime != 0;
    row.sent = record.deleted == 1 ? "Del" : (sent ? "Yes" : "No");
    // A message still queued after a failed attempt says why it waits.
    if (!sent && record.deleted != 1) {
        std::string reason = parts_.queue.WaitReason(record.queueIndex);
        if (reason.starts_with("Waiting: ")) reason.erase(0, 9);
        if (!reason.empty()) row.sent = "No (" + reason + ")";
    }
    row.time = StampMinutesText(sent ? record.sentTime : record.creationTime);
    row.destination = core::TextOf(record.destination);
    row.fileName = core::TextOf(record.sourceFileName);
    return row;
}

platform::DialogRequest MessageStatusDialog::Request() const {
    const core::OutputQueue& queue = parts_.queue;
    const int show = parts_.settings.GetSetupRecord().ShowSentMessages;
    std::vector<std::string> rows;
    for (int i = 0; i < core::kMessageStatusSize; ++i) {
        const core::MessageStatusRecord record = queue.GetMessageStatus(i);
        if (record.inUse != 1) break;
        const bool sent = record.sentTime != 0;
        if ((show == 1 && !sent) || (show == 0 && sent)) continue;
        const MessageStatusRow row = Row(record);
        rows.push_back(Cell(row.track) + "\t" + Cell(row.type) + "\t" + Cell(row.sent) + "\t" + Cell(row.time) + "\t" +
                       Cell(row.destination) + "\t" + Cell(row.fileName));
    }
    platform::DialogControl choice{m::kShow,
                                   Kind::Radio,
                                   show == 1 ? m::kShowSent : (show == 0 ? m::kShowNotSent : ""),
                                   {m::kShowSent, m::kShowNotSent}};
    choice.answersOnChoice = true;
    platform::DialogControl table{m::kMessages, Kind::List, "", rows};
    table.columns = {"Track", "Type", "Sent", "Date/Time", "Sending To", "File Name"};
    table.columnWidths = {60, 45, 38, 100, 150, 150};

    platform::DialogRequest request;
    request.name = kMessageStatusDialogName;
    request.controls = {
        choice, {m::kToSend, Kind::Label, Format("Messages to send: %d", queue.GetOutMessageCount()), {}}, table};
    request.buttons = {m::kReturn};
    request.closeButton = m::kReturn;
    return request;
}

void MessageStatusDialog::ShowMessageStatus() {
    core::FunctionTrace trace(parts_.diagnostics, "ShowMessageStatus");
    core::Settings& settings = parts_.settings;
    for (;;) {
        const platform::DialogResult result = parts_.shell.RunDialog(Request());
        if (result.button != m::kShow) return;
        const std::string chosen = result.Value(m::kShow);
        if (chosen != m::kShowSent && chosen != m::kShowNotSent) continue;
        core::SetupRecord setup = settings.GetSetupRecord();
        setup.ShowSentMessages = chosen == m::kShowSent ? 1 : 0;
        settings.UpdateSetupRecord(setup);
    }
}

void MessageStatusDialog::DeletePendingMessages() {
    parts_.queue.ClearOutQueue();
    Report(parts_.shell, "Pending output messages have been deleted.", "Delete Pending Messages");
}

}  // namespace ui
