#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "comm/email/email_result.h"
#include "comm/email/smtp_channel.h"
#include "comm/tcp_error_log.h"
#include "core/logs/diagnostics.h"

namespace comm {

// Where a received text holds a whole SMTP reply: the length up to and including the line end of its
// final line (a line that is not a "ddd-" continuation), or 0 while the reply is incomplete.
std::size_t CompleteReplyLength(std::string_view received);

// A whole reply judged against the expected code (and an optional second accepted code): accepted when
// any of its lines begins with one of them; otherwise a reply beginning with "5" is a permanent refusal
// and any other one an unexpected reply.
EmailResult JudgeReply(std::string_view reply, std::string_view expected, std::string_view second);

// Commands and replies of one SMTP session. Every command goes to the communication log (Email, "T") and
// every received text too ("R"); a command may be logged under another text, so that credentials never
// reach the log. Worker thread only.
class SmtpDialogue {
  public:
    // A reply is read until it is complete, but never beyond this (a server that never ends its reply).
    static constexpr std::size_t kMaxReplySize = 64 * 1024;

    SmtpDialogue(SmtpChannel& channel, core::Diagnostics& diagnostics) : channel_(channel), diagnostics_(diagnostics) {}

    // Sends the command in one send (none when it is empty: only a reply is awaited), then reads one whole
    // reply, 200 bytes per receive, and judges it. 0, 5, 6 or 7. shownAs replaces the command in the logs.
    [[nodiscard]] EmailResult SendEmailCommand(std::string_view command, std::string_view expected,
                                               std::string_view second = {}, std::string_view shownAs = {});

    // Where the failure lines go (the maintenance log until set).
    void SetErrorLog(const SessionErrors& errors) { errors_ = errors; }

    // True once a send or a receive failed: the connection is gone, no later command can succeed.
    bool Broken() const { return broken_; }
    // The last whole reply read.
    const std::string& LastReply() const { return lastReply_; }
    // Bytes received beyond the last reply. SMTP is lock-step, so there are none from a sound server; before
    // a TLS start they would be plain-text replies injected in front of the encrypted session.
    bool HasUnreadBytes() const { return !unread_.empty(); }

  private:
    SmtpChannel& channel_;
    core::Diagnostics& diagnostics_;
    std::string unread_;
    std::string lastReply_;
    bool broken_ = false;
    SessionErrors errors_;
};

}  // namespace comm
