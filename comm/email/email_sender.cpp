#include "comm/email/email_sender.h"

#include <filesystem>

#include "core/queues/message_file.h"
#include "core/records/record_layout.h"
#include "reports/report_text.h"
#include "reports/transmission_requests.h"

namespace comm {

EmailSender::EmailSender(const EmailSenderParts& parts, const core::TrackTables& tracks)
    : parts_(parts), tracks_(tracks), transfer_(parts.clock), errors_(parts.diagnostics) {}

void EmailSender::BeforeStart() {
    if (core::TextOf(parts_.settings.GetEmailSetupData().smtpServer).empty()) {
        parts_.settings.UpdateEmailSetupData(reports::DefaultEmailSetup(parts_.settings));
    }
    for (int i = 0; i < core::kTrackCount; ++i) {
        const core::TrackRecord track = tracks_.GetTrackData(i);
        trackTexts_[static_cast<std::size_t>(i)] = {std::string(core::TextOf(track.name)),
                                                    std::string(core::TextOf(track.emailText))};
    }
}

void EmailSender::SendQueuedMessages() {
    EmailSession session(parts_, transfer_, tlsProblemLog_, errors_);
    std::optional<core::QueuedMessage> next = parts_.queue.FindNextQueuedMessage(core::kMessageEmail, nullptr);
    while (next) {
        const core::QueuedMessage current = *next;
        const EmailResult result = session.SendEmailMessage(current.message, trackTexts_);
        switch (result) {
            case EmailResult::kSent:
                // NotFound only when the queue was cleared meanwhile: nothing is left to finish.
                (void)parts_.queue.FinishOutMessage(current.ticket, core::MessageEnd::Sent);
                next = parts_.queue.FindNextQueuedMessage(core::kMessageEmail, nullptr);
                break;
            case EmailResult::kPermanentFailure:
                DropMessage(current);
                next = parts_.queue.FindNextQueuedMessage(core::kMessageEmail, nullptr);
                break;
            case EmailResult::kSendFailure:
            case EmailResult::kNoReply:
                parts_.queue.NoteFailedAttempt(current.ticket, "Waiting: mail server did not answer");
                next = parts_.queue.FindNextQueuedMessage(core::kMessageEmail, &current);
                break;
            case EmailResult::kHandheldRefused: {
                const std::string server(core::TextOf(parts_.settings.GetEmailSetupData().smtpServer));
                const std::string reason = "Waiting: mail server refused the handheld: " + session.Refusal();
                // False only while the same line is quiet for the hour (TcpErrorLog): nothing failed.
                (void)errors_.Write(server, TcpErrorKind::kRefusal,
                                    "Email server \"" + server + "\" refused the handheld: " + session.Refusal());
                parts_.queue.NoteFailedAttempt(current.ticket, reason);
                parts_.queue.NoteWaitReason(core::kMessageEmail, reason);
                next.reset();
                break;
            }
            default:  // the server cannot be reached, or not over TLS: everything waits
                if (session.TlsProblem().empty()) {
                    parts_.queue.NoteFailedAttempt(current.ticket, "Waiting: mail server not reached");
                } else {
                    const std::string reason = "Waiting: " + session.TlsProblem();
                    parts_.queue.NoteFailedAttempt(current.ticket, reason);
                    parts_.queue.NoteWaitReason(core::kMessageEmail, reason);
                }
                next.reset();
                break;
        }
    }
}

void EmailSender::DropMessage(const core::QueuedMessage& queued) {
    const platform::LocalTime created = platform::LocalTimeFromSeconds(queued.message.creationTime);
    parts_.diagnostics.WriteMaintLog(reports::Printf(
        "Email aborted %s %02d/%02d/%02d %02d:%02d", AbortedMessageDescription(queued.message, trackTexts_).c_str(),
        created.month, created.day, created.year % 100, created.hour, created.minute));
    KeepRefusedFile(queued.message);
    (void)parts_.queue.FinishOutMessage(queued.ticket, core::MessageEnd::GivenUp);  // NotFound: cleared meanwhile
}

void EmailSender::KeepRefusedFile(const core::OutputMessage& message) {
    // The report (or OEM transmit file) the server refused stays for the clerk to look at or send again,
    // under a name that neither the housekeeping nor the OEM folder scan takes up.
    const std::string name(core::TextOf(message.fileToSend));
    if (name.empty()) return;
    // OEM entries carry the transmit file's full path, report entries a name in the data folder.
    const std::optional<std::string> path =
        name.front() == '/' ? std::optional<std::string>(name) : core::MessageFilePath(parts_.folder, name);
    if (!path) return;
    const std::filesystem::path source(*path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(source, ec))) return;
    const std::filesystem::path target = source.parent_path() / ("ERROR " + source.filename().string());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        parts_.diagnostics.WriteMaintLog("Could not keep refused email file \"" + *path + "\" as \"" + target.string() +
                                         "\"");
    }
}

}  // namespace comm
