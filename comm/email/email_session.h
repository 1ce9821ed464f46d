#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "comm/email/email_message.h"
#include "comm/email/email_result.h"
#include "comm/email/read_only_file.h"
#include "comm/email/smtp_dialogue.h"
#include "comm/tcp_error_log.h"
#include "comm/tcp_transfer.h"
#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/settings/settings.h"
#include "platform/clock.h"
#include "platform/data_folder.h"

namespace comm {

// What the e-mail sender works with. Everything referenced must outlive the sender.
struct EmailSenderParts {
    core::Diagnostics& diagnostics;
    const platform::DataFolder& folder;
    const platform::Clock& clock;
    core::Settings& settings;
    core::OutputQueue& queue;
    // The port whose servers speak TLS from the first byte (SMTPS).
    int implicitTlsPort = 465;
};

// A log line that is written at most once an hour (the same TLS problem would otherwise be logged every
// second while the messages wait). Worker thread only.
class HourlyLogLine {
  public:
    // True when the line is due now (and counts it as written).
    bool Due(std::uint32_t now);

  private:
    std::uint32_t lastWritten_ = 0;
    bool written_ = false;
};

// One SMTP session for one queued e-mail, on the e-mail worker thread.
//
// The session reads the server from the e-mail setup, connects (with TLS from the start on port 465), and
// upgrades to TLS whenever the server's EHLO reply offers STARTTLS, before any credentials are sent; the
// server's certificate must be trusted and name the server, else nothing is sent and the message waits
// like one whose server is unreachable. The setup's TLS choice "required" ends a session whose server
// offers no STARTTLS before anything but EHLO is sent; "off" never starts TLS. Credentials never reach the logs. The
// message text is dot-stuffed, and the attachment is sent quoted-printable so that the file that arrives is the file
// that was queued. An address holding a line break is refused before anything is sent, and line breaks are removed from
// the subject and the attachment name, so that no queued text can start a header line or an SMTP command.
class EmailSession {
  public:
    // The transfer's watchdog is started when the server connection is made, for the scheduler, which may
    // shut the transfer's client down from the main thread.
    EmailSession(const EmailSenderParts& parts, TcpTransfer& transfer, HourlyLogLine& tlsProblemLog,
                 TcpErrorLog& errors);

    // One session for the queued message. The connection is closed and the watchdog stopped when it returns.
    [[nodiscard]] EmailResult SendEmailMessage(const core::OutputMessage& entry, const TrackMailTexts& tracks);
    // After kHandheldRefused: the server's reply, on one line.
    const std::string& Refusal() const { return refusal_; }
    // After a session that TLS ended (kNoConnection): what went wrong, for the message status screen; empty
    // otherwise.
    const std::string& TlsProblem() const { return tlsProblem_; }

  private:
    EmailResult FillMessage(const core::OutputMessage& entry, const core::EmailSetupRecord& email,
                            const TrackMailTexts& tracks, EmailMessage& message, ReadOnlyFile& attachment);
    EmailResult Connect(const core::EmailSetupRecord& email);
    EmailResult Greet(SmtpDialogue& dialogue, const core::EmailSetupRecord& email);
    EmailResult StartTls(std::string_view server);
    EmailResult Authenticate(SmtpDialogue& dialogue, const core::EmailSetupRecord& email);
    EmailResult Recipients(SmtpDialogue& dialogue, EmailMessage& message);
    EmailResult SendMessageText(const EmailMessage& message, ReadOnlyFile& attachment);
    std::string EhloDomain(const core::EmailSetupRecord& email) const;
    void LogTlsProblem(const std::string& text);

    const EmailSenderParts& parts_;
    TcpTransfer& transfer_;
    HourlyLogLine& tlsProblemLog_;
    TcpErrorLog& errors_;
    std::string server_;
    std::string refusal_;
    std::string tlsProblem_;
    std::unique_ptr<SmtpChannel> channel_;
};

}  // namespace comm
