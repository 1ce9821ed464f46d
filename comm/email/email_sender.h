#pragma once

#include "comm/email/email_message.h"
#include "comm/email/email_session.h"
#include "comm/scheduler_ports.h"
#include "comm/tcp_transfer.h"
#include "core/queues/output_queue.h"
#include "core/tables/track_tables.h"

namespace comm {

// The e-mail sender: the body of the e-mail worker thread that the scheduler starts every second while
// e-mail (message type 3) is queued, and cuts off through Transfer() when a session runs for more than a
// minute.
//
// The worker sends the messages in queue order, one SMTP session each: a sent message is marked sent, its
// file deleted (an OEM transmit file) and the entry freed; a refusal of the message itself (every
// recipient refused, a "5" reply to DATA or to the message) drops it after an "Email aborted" line, with
// its file kept as "ERROR <name>" beside it; a send failure or a missing reply leaves it for the next
// worker and goes on with the next message; an unreachable server, or one that refuses the handheld as a
// whole (its greeting, EHLO, login or MAIL FROM answered with "5"), ends the worker at once with every
// message left queued. A refusal of the handheld is logged once an hour per server and shown for every
// queued e-mail on the message status screen; each message that failed waits out its back-off.
//
// BeforeStart() runs on the main thread before each worker; the worker touches only the output queue (by
// ticket), the settings through their locked getters, and the track texts BeforeStart copied for it.
// Everything referenced must outlive the sender; the scheduler's worker must be joined before it goes.
class EmailSender final : public QueueSender {
  public:
    EmailSender(const EmailSenderParts& parts, const core::TrackTables& tracks);
    EmailSender(const EmailSender&) = delete;
    EmailSender& operator=(const EmailSender&) = delete;

    // Main thread: an e-mail setup that was never filled in (no server name) is replaced by the defaults
    // and saved, and the track names and e-mail texts are copied for the worker.
    void BeforeStart() override;
    // The worker thread: every queued e-mail, as above.
    void SendQueuedMessages() override;
    TcpTransfer* Transfer() override { return &transfer_; }

  private:
    void DropMessage(const core::QueuedMessage& queued);
    void KeepRefusedFile(const core::OutputMessage& message);

    EmailSenderParts parts_;
    const core::TrackTables& tracks_;
    TcpTransfer transfer_;
    TrackMailTexts trackTexts_;    // written by BeforeStart while no worker runs, read by the worker
    HourlyLogLine tlsProblemLog_;  // worker only
    TcpErrorLog errors_;
};

}  // namespace comm
