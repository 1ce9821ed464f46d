#include "comm/ftp/ftp_sender.h"

namespace comm {

FtpSender::FtpSender(const FtpSenderParts& parts)
    : parts_(parts), errors_(parts.settings.FtpStatus(), parts.diagnostics, parts.clock) {}

void FtpSender::SendQueuedMessages() {
    FtpSession session(parts_, errors_, cancel_);
    std::optional<core::QueuedMessage> next = parts_.queue.FindNextQueuedMessage(core::kMessageAnyFtp, nullptr);
    while (next && !cancel_.Aborted()) {
        const core::QueuedMessage current = *next;
        switch (session.SendFtpMessage(current.message)) {
            case FtpResult::kSent:
                if (FtpSentListener* listener = listener_.load(std::memory_order_acquire)) {
                    listener->FtpMessageSent(current.ticket);
                }
                // NotFound only when the queue was cleared meanwhile: nothing is left to finish.
                (void)parts_.queue.FinishOutMessage(current.ticket, core::MessageEnd::Sent);
                break;
            case FtpResult::kGivenUp:
                (void)parts_.queue.FinishOutMessage(current.ticket, core::MessageEnd::GivenUp);  // as above
                break;
            case FtpResult::kNoDirectory:
                parts_.queue.NoteFailedAttempt(current.ticket, "Waiting: FTP directory not selected");
                break;
            case FtpResult::kSendFailed:
                parts_.queue.NoteFailedAttempt(current.ticket, "Waiting: FTP upload failed");
                break;
            case FtpResult::kNotSetUp:
                parts_.queue.NoteFailedAttempt(current.ticket, "Waiting: no FTP server set up");
                break;
            case FtpResult::kNoSession:
            case FtpResult::kNoConnection:
                if (!cancel_.Aborted()) {
                    parts_.queue.NoteFailedAttempt(current.ticket, session.TlsRefused()
                                                                       ? "Waiting: FTP server's TLS not accepted"
                                                                       : "Waiting: FTP server not reached");
                }
                return;
        }
        // The next in queue order, including those queued in the same second as this one (a report queued
        // for two setups at once): each message is tried once per worker.
        next = parts_.queue.FindQueuedMessageAfter(core::kMessageAnyFtp, current);
    }
}

}  // namespace comm
