#include "comm/email/smtp_dialogue.h"

#include "reports/report_text.h"

namespace comm {

namespace {

constexpr std::size_t kReceiveSize = 200;

std::string WithoutLineEnd(std::string_view command) {
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.remove_suffix(1);
    return std::string(command);
}

}  // namespace

// For "250-a\r\n250 b\r\n" the first line has "-" at index 3, so the search goes on from 7 and the
// second line gives 14. A line shorter than four characters counts as final.
std::size_t CompleteReplyLength(std::string_view received) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = received.find('\n', start);
        if (end == std::string_view::npos) return 0;
        const std::string_view line = received.substr(start, end - start);
        const bool continuation = line.size() >= 4 && line[3] == '-';
        if (!continuation) return end + 1;
        start = end + 1;
    }
}

EmailResult JudgeReply(std::string_view reply, std::string_view expected, std::string_view second) {
    for (std::size_t start = 0; start < reply.size();) {
        const std::string_view line = reply.substr(start);
        // An empty second has to be skipped: starts_with is true for an empty text, so it would
        // accept any reply.
        if (line.starts_with(expected) || (!second.empty() && line.starts_with(second))) return EmailResult::kSent;
        const std::size_t end = reply.find('\n', start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return !reply.empty() && reply.front() == '5' ? EmailResult::kPermanentFailure : EmailResult::kNoReply;
}

EmailResult SmtpDialogue::SendEmailCommand(std::string_view command, std::string_view expected, std::string_view second,
                                           std::string_view shownAs) {
    if (!command.empty()) {
        const std::string_view shown = shownAs.empty() ? command : shownAs;
        diagnostics_.WriteCommLog(core::kCommEmail, core::kCommSent, shown);
        if (channel_.Send(command) != 0) {
            broken_ = true;
            errors_.Write(diagnostics_, TcpErrorKind::kSession,
                          "Could not send email command \"" + WithoutLineEnd(shown) + "\"");
            return EmailResult::kSendFailure;
        }
    }
    std::size_t length = CompleteReplyLength(unread_);
    while (length == 0) {
        if (unread_.size() > kMaxReplySize) {
            errors_.Write(diagnostics_, TcpErrorKind::kSession, "Email server reply too long");
            broken_ = true;
            return EmailResult::kNoReply;
        }
        const platform::TcpReceived received = channel_.Receive(kReceiveSize);
        if (received.error != 0 || received.bytes.empty()) {
            // An empty receive is the server closing the connection (or the watchdog shutting it down).
            broken_ = true;
            errors_.Write(diagnostics_, TcpErrorKind::kSession,
                          reports::Printf("Could not read email data, Code = %d ", received.error));
            return EmailResult::kNoReply;
        }
        diagnostics_.WriteCommLog(core::kCommEmail, core::kCommReceived, received.bytes);
        unread_ += received.bytes;
        length = CompleteReplyLength(unread_);
    }
    lastReply_ = unread_.substr(0, length);
    unread_.erase(0, length);
    return JudgeReply(lastReply_, expected, second);
}

}  // namespace comm
