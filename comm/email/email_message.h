#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/output_message.h"
#include "core/records/settings_records.h"
#include "core/records/track_records.h"

namespace comm {

struct EmailAddress {
    std::string address;
    bool accepted = false;  // the server took it in RCPT TO
};

// One message under construction, filled from a queue entry.
struct EmailMessage {
    std::string from;
    std::vector<EmailAddress> to;   // up to 10
    std::vector<EmailAddress> cc;   // OEM e-mails only
    std::vector<EmailAddress> bcc;  // OEM e-mails only; never written into the message text
    std::string subject;
    std::string body;
    std::string attachmentName;          // the name the attachment is sent under; empty: none
    std::string attachmentPath;          // where its bytes are read
    std::uint64_t attachmentOffset = 0;  // where they begin in that file (after the records of an OEM file)
};

// A track's texts as the e-mail sender needs them. The track tables belong to the main thread, so the
// sender's starter copies these for the worker.
struct TrackMailText {
    std::string name;
    std::string emailText;
};
using TrackMailTexts = std::array<TrackMailText, core::kTrackCount>;

// What the subjects and bodies are made of, read for each message.
struct EmailTextSources {
    core::EmailSetupRecord email{};
    core::ContactInformation contact{};
    std::string programVersion;
    std::string unitSerialNumber;
};

// The subject and the body (without the body file) of a message by its e-mail kind. withBodyFile: the body
// file's contents and a closing blank line follow the body (track reports without a text of their own).
// OEM e-mails (kind 3) get theirs from the transmit file instead.
struct ComposedText {
    std::string subject;
    std::string body;
    bool withBodyFile = false;
};
ComposedText ComposeEmailText(const core::OutputMessage& entry, const EmailTextSources& sources,
                              const TrackMailTexts& tracks, std::string_view attachmentName);

// The body file is read in blocks of 200 bytes and appended while the body holds fewer than this.
inline constexpr std::size_t kBodyFileLimit = 4800;
// False when the file cannot be opened (the body is unchanged).
[[nodiscard]] bool AppendBodyFile(const std::string& path, std::string& body);

// The MIME boundary of the two-part layout used whenever there is an attachment.
inline constexpr std::string_view kMimeBoundary = "part1_cc.1c4ee341.2be3f65e_boundary";

// The headers and, with an attachment, the start of the first MIME part, up to the blank line before the
// body. To lists the accepted to addresses, CC the accepted cc addresses, joined with ";".
std::string EmailHeadText(const EmailMessage& message);
// The second MIME part's headers and blank line; the encoded attachment follows.
std::string AttachmentHeadText(std::string_view name);
// After the encoded attachment: the line break that belongs to the closing boundary, and the boundary.
std::string AttachmentTailText();

// The description of the "Email aborted" line: "Track %s", "All tracks", "Maint Log", ...
std::string AbortedMessageDescription(const core::OutputMessage& entry, const TrackMailTexts& tracks);

// True when the text holds a CR or an LF (it would start a new header line or SMTP command).
bool HasLineBreak(std::string_view text);
// The text without its CR and LF characters.
std::string WithoutLineBreaks(std::string_view text);

}  // namespace comm
