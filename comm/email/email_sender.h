#pragma once

#include "comm/connection_manager.h"
#include "comm/email/email_message.h"
#include "comm/email/email_session.h"
#include "comm/tcp_transfer.h"
#include "comm/worker_thread.h"
#include "core/queues/output_queue.h"
#include "core/tables/track_tables.h"

namespace comm {

// The e-mail sender: the worker that sends the queued e-mail (message type 3) and its starter `Email`,
// which the scheduler calls every second.
//
// At most one worker runs. It sends the messages oldest first, one SMTP session each: a sent message is
// marked sent, its file deleted (an OEM transmit file) and the entry freed; a permanent refusal drops the
// message the same way after an "Email aborted" line; a send failure or a missing reply leaves it for the
// next worker and goes on with the next newer message; an unreachable server ends the worker at once with
// every message left queued. The starter's watchdog shuts the connection down when a session has run for
// more than 60 seconds, so a stalled server never holds the worker.
//
// Email() and CopyTrackTexts() are for the main thread; the worker touches only the output queue (by
// ticket) and the settings, through their locked getters, and the track texts copied for it by the
// starter. Everything referenced must outlive the sender.
class EmailSender {
  public:
    EmailSender(const EmailSenderParts& parts, const core::TrackTables& tracks, ConnectionManager& connections);
    // Shuts a running session down; the worker is joined before the connection it uses goes.
    ~EmailSender();
    EmailSender(const EmailSender&) = delete;
    EmailSender& operator=(const EmailSender&) = delete;

    // Main thread, every second. While the worker runs: the watchdog. Otherwise with no e-mail queued the
    // e-mail hold on the network connection is released; with e-mail queued and the connection available,
    // a setup that was never filled in is replaced by the defaults (and saved), and the worker starts.
    void Email();

    // True while the worker runs.
    bool Busy() const { return worker_.Busy(); }

    // The worker's body: every queued e-mail, oldest first, as above. The starter runs it on the worker;
    // tests may run it on their own thread.
    void SendQueuedEmail(const TrackMailTexts& tracks);

    // The track names and e-mail texts of the working track table.
    TrackMailTexts CopyTrackTexts() const;

  private:
    void DropMessage(const core::QueuedMessage& queued, const TrackMailTexts& tracks);

    EmailSenderParts parts_;
    const core::TrackTables& tracks_;
    ConnectionManager& connections_;
    TcpTransfer transfer_;
    HourlyLogLine tlsProblemLog_;  // worker only
    WorkerThread worker_;          // last: joined before the members its thread uses go
};

}  // namespace comm
