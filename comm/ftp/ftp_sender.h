#pragma once

#include <atomic>

#include "comm/ftp/ftp_error_log.h"
#include "comm/ftp/ftp_session.h"
#include "comm/scheduler_ports.h"
#include "platform/ftp_client.h"

namespace comm {

// Told when a message has reached its FTP server (the site editions' entry screens show "Message Sent Ok").
// Called on the FTP worker thread, before the message is removed; it must return at once (post a repaint,
// never show a box).
class FtpSentListener {
  public:
    virtual ~FtpSentListener() = default;
    virtual void FtpMessageSent(const core::MessageTicket& ticket) = 0;
};

// The FTP sender: the body of the FTP worker thread that the scheduler starts every second while FTP
// messages (types 4, 5, 7, 17 and 22) are queued.
//
// The worker goes through the FTP messages once, oldest first (lower entry first among messages of the same
// second), one session each: a sent message is marked sent, its file deleted as its entry says (an OEM
// transmit file) and the entry freed; a message that cannot be sent as it stands is dropped the same way; a
// directory or upload failure, or a setup without a server, leaves the message queued and the worker goes
// on with the next one; a server that cannot be reached (or a session that cannot be set up) ends the worker
// at once with every message left queued, to be tried again a second later.
//
// The worker touches only the output queue (by ticket), the settings through their locked getters and the
// FTP status records (through FtpErrorLog, which only this worker uses). Shutdown() may be called from any
// thread. Everything referenced must outlive the sender; the scheduler's worker must be joined before it
// goes.
class FtpSender final : public QueueSender {
  public:
    explicit FtpSender(const FtpSenderParts& parts);
    FtpSender(const FtpSender&) = delete;
    FtpSender& operator=(const FtpSender&) = delete;

    // The worker thread: every queued FTP message, as above.
    void SendQueuedMessages() override;
    // The sessions have their own limits (platform::FtpLimits) in place of the scheduler's watchdog.
    TcpTransfer* Transfer() override { return nullptr; }
    // The program's end: the session at work ends at once, and no later one connects.
    void Shutdown() override { cancel_.Abort(); }
    // Null: nobody is told. Any thread.
    void SetListener(FtpSentListener* listener) { listener_.store(listener, std::memory_order_release); }

  private:
    FtpSenderParts parts_;
    platform::FtpCancel cancel_;
    FtpErrorLog errors_;
    std::atomic<FtpSentListener*> listener_{nullptr};
};

}  // namespace comm
