#include "comm/email/email_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "comm/email/base64.h"
#include "comm/email/quoted_printable.h"
#include "comm/email/smtp_data_writer.h"
#include "comm/oem/read_oem_email_file.h"
#include "core/queues/message_file.h"
#include "core/records/record_layout.h"
#include "reports/report_text.h"
#include "reports/transmission_requests.h"

namespace comm {

namespace {

using reports::Printf;

constexpr std::chrono::seconds kConnectTimeout{30};
constexpr std::size_t kAttachmentBlock = 1000;
constexpr std::uint32_t kSecondsPerHour = 3600;
// What the communication log shows in place of the AUTH LOGIN user name and password lines.
constexpr std::string_view kCredentialsShown = "<credentials>\r\n";

std::string Quoted(std::string_view format, const std::string& value) {
    return Printf(std::string(format).c_str(), value.c_str());
}

// Whether an EHLO reply names the STARTTLS extension on one of its lines ("250-STARTTLS").
bool OffersStartTls(std::string_view reply) {
    for (std::size_t start = 0; start < reply.size();) {
        std::size_t end = reply.find('\n', start);
        if (end == std::string_view::npos) end = reply.size();
        std::string_view line = reply.substr(start, end - start);
        start = end + 1;
        if (line.size() < 4) continue;
        line.remove_prefix(4);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.size() != 8) continue;
        bool same = true;
        for (std::size_t i = 0; i < 8; ++i) {
            const char c = line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 'a' + 'A') : line[i];
            same = same && c == "STARTTLS"[i];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

bool HourlyLogLine::Due(std::uint32_t now) {
    if (written_ && now >= lastWritten_ && now - lastWritten_ < kSecondsPerHour) return false;
    written_ = true;
    lastWritten_ = now;
    return true;
}

EmailSession::EmailSession(const EmailSenderParts& parts, TcpTransfer& transfer, HourlyLogLine& tlsProblemLog,
                           TcpErrorLog& errors)
    : parts_(parts), transfer_(transfer), tlsProblemLog_(tlsProblemLog), errors_(errors) {}

EmailResult EmailSession::SendEmailMessage(const core::OutputMessage& entry, const TrackMailTexts& tracks) {
    core::FunctionTrace trace(parts_.diagnostics, "SendEmailMessage");
    core::EmailSetupRecord email = parts_.settings.GetEmailSetupData();
    if (core::TextOf(email.smtpServer).empty()) email = reports::DefaultEmailSetup(parts_.settings);

    EmailMessage message;
    ReadOnlyFile attachment(nullptr, std::fclose);
    EmailResult result = FillMessage(entry, email, tracks, message, attachment);
    if (result != EmailResult::kSent) return result;

    server_ = std::string(core::TextOf(email.smtpServer));
    refusal_.clear();
    tlsProblem_.clear();
    result = Connect(email);
    if (result != EmailResult::kSent) return result;
    SmtpDialogue dialogue(*channel_, parts_.diagnostics);
    dialogue.SetErrorLog(SessionErrors{&errors_, server_});
    result = Greet(dialogue, email);
    if (result == EmailResult::kSent) result = Authenticate(dialogue, email);
    if (result == EmailResult::kSent) {
        result = dialogue.SendEmailCommand("MAIL FROM:" + message.from + "\r\n", "250");
    }
    // Up to here a refusal is one of the handheld (its name, its login, its sender address), not of this
    // message: every message waits for the setup or the server to be put right.
    if (result == EmailResult::kPermanentFailure) {
        result = EmailResult::kHandheldRefused;
        refusal_ = WithoutLineBreaks(dialogue.LastReply());
        while (!refusal_.empty() && refusal_.back() == ' ') refusal_.pop_back();
    }
    if (result == EmailResult::kSent) result = Recipients(dialogue, message);
    if (result == EmailResult::kSent) result = dialogue.SendEmailCommand("DATA\r\n", "354");
    if (result == EmailResult::kSent) result = SendMessageText(message, attachment);
    if (result == EmailResult::kSent) result = dialogue.SendEmailCommand("", "250");
    if (result == EmailResult::kSent) {
        // The server has taken the message: however QUIT goes, sending it again would deliver it twice.
        (void)dialogue.SendEmailCommand("QUIT\r\n", "221");
        errors_.Succeeded(server_);
    }
    transfer_.watchdog.Stopped();
    channel_->Close();
    channel_.reset();
    return result;
}

EmailResult EmailSession::FillMessage(const core::OutputMessage& entry, const core::EmailSetupRecord& email,
                                      const TrackMailTexts& tracks, EmailMessage& message, ReadOnlyFile& attachment) {
    message.from = std::string(core::TextOf(email.replyAddress));
    for (const auto& address : email.sendTo) {
        if (!core::TextOf(address).empty()) message.to.push_back({std::string(core::TextOf(address)), true});
    }

    std::string attachmentName(core::TextOf(entry.sourceFileName));
    if (entry.emailKind == core::kEmailOemFile) {
        const std::string path(core::TextOf(entry.fileToSend));
        std::optional<OemEmailFile> oem = ReadOemEmailFile(path, parts_.diagnostics);
        if (!oem) return EmailResult::kPermanentFailure;
        message.from = oem->from;
        message.to.clear();
        for (const std::string& a : oem->to) message.to.push_back({a, true});
        for (const std::string& a : oem->cc) message.cc.push_back({a, true});
        for (const std::string& a : oem->bcc) message.bcc.push_back({a, true});
        message.subject = oem->subject;
        message.body = oem->body + "\r\n\r\n";
        attachmentName = oem->fileName;
        message.attachmentPath = path;
        message.attachmentOffset = oem->dataOffset;
    } else {
        EmailTextSources sources;
        sources.email = email;
        sources.contact = parts_.settings.GetContactInformation();
        sources.programVersion = std::string(core::TextOf(parts_.settings.GetOptionsRecord().ProgramVersion));
        sources.unitSerialNumber = std::string(core::TextOf(parts_.settings.GetSetupRecord().UnitSerialNumber));
        ComposedText text = ComposeEmailText(entry, sources, tracks, attachmentName);
        message.subject = std::move(text.subject);
        message.body = std::move(text.body);
        if (text.withBodyFile) {
            const std::string bodyFile(core::TextOf(entry.bodyFile));
            if (!bodyFile.empty() && !AppendBodyFile(bodyFile, message.body)) {
                parts_.diagnostics.WriteMaintLog(Quoted("Could not open email file \"%s\".", bodyFile));
            }
            message.body += "\r\n\r\n";
        }
        if (!attachmentName.empty()) {
            message.attachmentPath = core::MessageFilePath(parts_.folder, attachmentName).value_or("");
        }
        // The logs may be queued with no address of the user's: they go to the maker's support address.
        if (message.to.empty() && (entry.emailKind == core::kEmailMaintLog || entry.emailKind == core::kEmailCommLog)) {
            const core::EmailSetupRecord maker = parts_.settings.GetMakerEmailSetupData();
            if (!core::TextOf(maker.sendTo[0]).empty()) {
                message.to.push_back({std::string(core::TextOf(maker.sendTo[0])), true});
            }
        }
    }
    if (message.to.empty() && message.cc.empty() && message.bcc.empty()) {
        parts_.diagnostics.WriteMaintLog("Email has no address to send to");
        return EmailResult::kPermanentFailure;
    }

    // A line break in an address would start a new SMTP command or header line.
    std::vector<const std::string*> addresses{&message.from};
    for (const auto* list : {&message.to, &message.cc, &message.bcc}) {
        for (const EmailAddress& a : *list) addresses.push_back(&a.address);
    }
    for (const std::string* address : addresses) {
        if (HasLineBreak(*address)) {
            parts_.diagnostics.WriteMaintLog(
                Quoted("Email address refused, it holds a line break \"%s\"", WithoutLineBreaks(*address)));
            return EmailResult::kPermanentFailure;
        }
    }
    message.subject = WithoutLineBreaks(message.subject);
    message.attachmentName = WithoutLineBreaks(attachmentName);

    if (!message.attachmentName.empty()) {
        if (!message.attachmentPath.empty()) attachment = OpenRegularFileForReading(message.attachmentPath);
        if (attachment && message.attachmentOffset > 0 &&
            std::fseek(attachment.get(), static_cast<long>(message.attachmentOffset), SEEK_SET) != 0) {
            attachment.reset();
        }
        if (!attachment) {
            const std::string shown = message.attachmentPath.empty() ? message.attachmentName : message.attachmentPath;
            parts_.diagnostics.WriteMaintLog(Quoted("Could not open email file \"%s\".", shown));
            return EmailResult::kPermanentFailure;
        }
    }
    return EmailResult::kSent;
}

EmailResult EmailSession::Connect(const core::EmailSetupRecord& email) {
    const std::string server(core::TextOf(email.smtpServer));
    const platform::TcpStatus status = transfer_.client.Connect(server, email.port, kConnectTimeout);
    switch (status.failedStep) {
        case platform::TcpStep::kNone:
            break;
        case platform::TcpStep::kResolve:
            // Each Write is false only while the same line is quiet for the hour (TcpErrorLog): nothing failed.
            (void)errors_.Write(server, TcpErrorKind::kConnect, "Could not get email host information");
            return EmailResult::kNoHost;
        case platform::TcpStep::kCreate:
            (void)errors_.Write(server, TcpErrorKind::kConnect, "Could not create email socket");  // as above
            return EmailResult::kNoSocket;
        case platform::TcpStep::kBind:
            (void)errors_.Write(server, TcpErrorKind::kConnect, "Could not bind email socket");  // as above
            transfer_.client.Close();
            return EmailResult::kNotBound;
        case platform::TcpStep::kConnect:
            if (errors_.Due(server, TcpErrorKind::kConnect)) {
                parts_.diagnostics.WriteMaintLog("Report email error");
                parts_.diagnostics.WriteMaintLog(Printf("%s - (%d)", "No connection", status.error));
            }
            transfer_.client.Close();
            return EmailResult::kNoConnection;
    }
    transfer_.watchdog.Started();
    channel_ = std::make_unique<SmtpChannel>(transfer_.client);
    return EmailResult::kSent;
}

EmailResult EmailSession::Greet(SmtpDialogue& dialogue, const core::EmailSetupRecord& email) {
    const std::string server(core::TextOf(email.smtpServer));
    const core::TlsChoice tls = parts_.settings.Tls().Smtp();
    if (email.port == parts_.implicitTlsPort && tls != core::TlsChoice::kOff) {
        const EmailResult started = StartTls(server);
        if (started != EmailResult::kSent) return started;
    }
    EmailResult result = dialogue.SendEmailCommand("", "220");
    if (result != EmailResult::kSent) return result;
    const std::string ehlo = "EHLO " + EhloDomain(email) + "\r\n";
    result = dialogue.SendEmailCommand(ehlo, "250");
    if (result != EmailResult::kSent || channel_->Encrypted() || tls == core::TlsChoice::kOff) return result;
    if (!OffersStartTls(dialogue.LastReply())) {
        if (tls != core::TlsChoice::kRequired) return result;
        // Nothing more goes in the clear, the login least of all: the offer may have been stripped on the way.
        tlsProblem_ = "mail server offers no TLS";
        LogTlsProblem(Quoted("Email server \"%s\" offers no STARTTLS and TLS is required", server));
        (void)dialogue.SendEmailCommand("QUIT\r\n", "221");  // a courtesy: the session ends either way
        return EmailResult::kNoConnection;
    }

    if (dialogue.SendEmailCommand("STARTTLS\r\n", "220") != EmailResult::kSent) {
        tlsProblem_ = "mail server did not start TLS";
        LogTlsProblem(Quoted("Email server \"%s\" offers STARTTLS but did not start it", server));
        return EmailResult::kNoConnection;
    }
    if (dialogue.HasUnreadBytes()) {
        tlsProblem_ = "replies injected ahead of TLS";
        LogTlsProblem(Quoted("Email server \"%s\" sent data ahead of the TLS session", server));
        return EmailResult::kNoConnection;
    }
    result = StartTls(server);
    if (result != EmailResult::kSent) return result;
    // What the server offers may change once the session is encrypted (AUTH often only then).
    return dialogue.SendEmailCommand(ehlo, "250");
}

EmailResult EmailSession::StartTls(std::string_view server) {
    platform::TlsOptions options;
    options.extraCaFile = parts_.settings.CaFiles().SmtpCaFile();
    const platform::TlsStartResult tls = channel_->StartTls(server, options);
    if (tls.ok()) {
        parts_.diagnostics.WriteCommLog(core::kCommEmail, core::kCommConnection, "TLS " + channel_->TlsDescription());
        return EmailResult::kSent;
    }
    const std::string name(server);
    switch (tls.failure) {
        case platform::TlsFailure::kCertificate:
            tlsProblem_ = "mail server certificate not trusted";
            LogTlsProblem("Email server certificate of \"" + name + "\" not accepted: " + tls.detail);
            break;
        case platform::TlsFailure::kSetup:
            tlsProblem_ = "TLS could not be prepared";
            LogTlsProblem("Email TLS could not be prepared: " + tls.detail);
            break;
        default:
            tlsProblem_ = "TLS handshake with the mail server failed";
            LogTlsProblem("Email TLS handshake with \"" + name + "\" failed: " + tls.detail);
            break;
    }
    return EmailResult::kNoConnection;
}

EmailResult EmailSession::Authenticate(SmtpDialogue& dialogue, const core::EmailSetupRecord& email) {
    const std::string_view user = core::TextOf(email.userName);
    const std::string_view password = core::TextOf(email.password);
    if (user.empty() || password.empty()) return EmailResult::kSent;
    EmailResult result = dialogue.SendEmailCommand("AUTH LOGIN\r\n", "334");
    // A server that does not take AUTH LOGIN may still relay for the handheld.
    if (result == EmailResult::kPermanentFailure) return EmailResult::kSent;
    if (result != EmailResult::kSent) return result;
    result = dialogue.SendEmailCommand(Base64Encode(user) + "\r\n", "334", {}, kCredentialsShown);
    if (result != EmailResult::kSent) return result;
    return dialogue.SendEmailCommand(Base64Encode(password) + "\r\n", "235", "250", kCredentialsShown);
}

EmailResult EmailSession::Recipients(SmtpDialogue& dialogue, EmailMessage& message) {
    bool anyAccepted = false;
    EmailResult lastRefusal = EmailResult::kNoReply;
    for (auto* list : {&message.to, &message.cc, &message.bcc}) {
        for (EmailAddress& a : *list) {
            const EmailResult result = dialogue.SendEmailCommand("RCPT TO: " + a.address + "\r\n", "250");
            a.accepted = result == EmailResult::kSent;
            if (a.accepted) {
                anyAccepted = true;
                continue;
            }
            if (dialogue.Broken()) return result;
            parts_.diagnostics.WriteMaintLog(Quoted("Email address rejected \"%s\"", a.address));
            lastRefusal = result;
        }
    }
    if (anyAccepted) return EmailResult::kSent;
    (void)dialogue.SendEmailCommand("QUIT\r\n", "221");  // a courtesy: the refusal is the result
    return lastRefusal;
}

EmailResult EmailSession::SendMessageText(const EmailMessage& message, ReadOnlyFile& attachment) {
    SmtpDataWriter writer([this](std::string_view piece) { return channel_->Send(piece); });
    bool ok = writer.Write(EmailHeadText(message)) && writer.Write(message.body);
    if (ok && attachment) {
        ok = writer.Write(AttachmentHeadText(message.attachmentName));
        QuotedPrintableEncoder encoder;
        std::string encoded;
        char block[kAttachmentBlock];
        std::size_t total = 0;
        while (ok) {
            const std::size_t got = std::fread(block, 1, sizeof block, attachment.get());
            if (got == 0) break;
            total += got;
            encoded.clear();
            encoder.Encode(std::string_view(block, got), encoded);
            ok = writer.Write(encoded);
        }
        encoded.clear();
        encoder.Finish(encoded);
        ok = ok && writer.Write(encoded) && writer.Write(AttachmentTailText());
        if (ok) {
            parts_.diagnostics.WriteCommLog(
                core::kCommEmail, core::kCommSent,
                Printf("%zu bytes transferred to email file \"%s\"", total, message.attachmentName.c_str()));
        }
    }
    ok = ok && writer.Write("\r\n") && writer.Finish();
    if (!ok) {
        parts_.diagnostics.WriteMaintLog("Email write problem");
        return EmailResult::kSendFailure;
    }
    return EmailResult::kSent;
}

std::string EmailSession::EhloDomain(const core::EmailSetupRecord& email) const {
    const std::string domain = WithoutLineBreaks(core::TextOf(email.domainName));
    if (!domain.empty()) return domain;
    // No domain set: the handheld's own address as an address literal, which every server accepts where a
    // bare "EHLO" is refused.
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    char text[INET6_ADDRSTRLEN] = {};
    if (::getsockname(transfer_.client.Descriptor(), reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        if (local.ss_family == AF_INET6) {
            const auto& in6 = reinterpret_cast<const sockaddr_in6&>(local);
            if (::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text)) return std::string("[IPv6:") + text + "]";
        } else if (local.ss_family == AF_INET) {
            const auto& in = reinterpret_cast<const sockaddr_in&>(local);
            if (::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) return std::string("[") + text + "]";
        }
    }
    return "[127.0.0.1]";
}

void EmailSession::LogTlsProblem(const std::string& text) {
    if (tlsProblemLog_.Due(platform::LocalStamp32(parts_.clock))) parts_.diagnostics.WriteMaintLog(text);
}

}  // namespace comm
