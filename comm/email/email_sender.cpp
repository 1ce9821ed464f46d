#include "comm/email/email_sender.h"

#include "core/records/record_layout.h"
#include "reports/report_text.h"
#include "reports/transmission_requests.h"

namespace comm {

EmailSender::EmailSender(const EmailSenderParts& parts, const core::TrackTables& tracks)
    : parts_(parts), tracks_(tracks), transfer_(parts.clock) {}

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
    EmailSession session(parts_, transfer_, tlsProblemLog_);
    std::optional<core::QueuedMessage> next = parts_.queue.FindNextQueuedMessage(core::kMessageEmail, nullptr);
    while (next) {
        const core::QueuedMessage current = *next;
        const EmailResult result = session.SendEmailMessage(current.message, trackTexts_);
        switch (result) {
            case EmailResult::kSent:
                parts_.queue.FinishOutMessage(current.ticket, 0);
                next = parts_.queue.FindNextQueuedMessage(core::kMessageEmail, nullptr);
                break;
            case EmailResult::kPermanentFailure:
                DropMessage(current);
                next = parts_.queue.FindNextQueuedMessage(core::kMessageEmail, nullptr);
                break;
            case EmailResult::kSendFailure:
            case EmailResult::kNoReply:
                next = parts_.queue.FindNextQueuedMessage(core::kMessageEmail, &current);
                break;
            default:  // the server cannot be reached: everything waits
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
    parts_.queue.FinishOutMessage(queued.ticket, 1);
}

}  // namespace comm
