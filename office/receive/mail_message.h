#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reading a delivered e-mail message (RFC 5322 with MIME): its sender and its attachments, decoded.
namespace office {

struct MailAttachment {
    std::string name;   // the file name the sender gave, as given (only ever shown, never used as a path)
    std::string bytes;  // decoded
};

struct MailMessage {
    std::string from;     // the sender's address ("reader7@yard.example"), without the display name
    std::string subject;  // unfolded
    std::vector<MailAttachment> attachments;
    std::string body;  // the first text part that is not an attachment, decoded
};

// Parses the message. Parts nested in multiparts are followed (to a depth of 8); a part is an attachment
// when it is named (Content-Disposition filename, or Content-Type name). Encodings: base64,
// quoted-printable, and 7bit / 8bit / binary as they are. A damaged message (no blank line after the
// headers, a boundary never closed) still gives what could be read.
MailMessage ParseMailMessage(std::string_view message);

// base64 decoding; characters outside the alphabet (line ends) are skipped, "=" ends it.
std::string DecodeBase64(std::string_view text);
// quoted-printable decoding: "=XX" is the byte, "=" at a line end joins the lines.
std::string DecodeQuotedPrintable(std::string_view text);

}  // namespace office
