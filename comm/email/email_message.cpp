/*
 * Builds the text parts of an outgoing e-mail: subject and body from a queue entry and the contact
 * settings, then the header block and the lines that frame an attachment. The pieces are plain
 * strings that follow one another in the message: head, body, attachment head, encoded attachment,
 * tail. Functions here keep no state, and the MIME boundary is what ties head, attachment head and
 * tail together.
 */
#include "comm/email/email_message.h"

#include <cstdio>

#include "comm/email/read_only_file.h"
#include "core/records/record_layout.h"
#include "platform/clock.h"
#include "reports/report_text.h"

namespace comm {

namespace {

using reports::Printf;

std::string OrDefault(std::string_view text, const char* fallback) {
    return text.empty() ? std::string(fallback) : std::string(text);
}

// A track index outside the table is not an error: the null result stands for a report on all
// tracks, and both callers word their text accordingly.
const TrackMailText* SingleTrack(const core::OutputMessage& entry, const TrackMailTexts& tracks) {
    if (entry.trackIndex < 0 || entry.trackIndex >= core::kTrackCount) return nullptr;
    return &tracks[static_cast<std::size_t>(entry.trackIndex)];
}

// Needs the accepted flags to be set already, so the server must have answered for the recipients
// first. The separator goes in before every accepted address but the first: with a and c accepted
// and b refused the result is "a;c".
std::string JoinAccepted(const std::vector<EmailAddress>& list) {
    std::string joined;
    for (const EmailAddress& a : list) {
        if (!a.accepted) continue;
        if (!joined.empty()) joined += ';';
        joined += a.address;
    }
    return joined;
}

}  // namespace

ComposedText ComposeEmailText(const core::OutputMessage& entry, const EmailTextSources& sources,
                              const TrackMailTexts& tracks, std::string_view attachmentName) {
    const std::string company = OrDefault(core::TextOf(sources.contact.company), "Unknown Company");
    const std::string location = OrDefault(core::TextOf(sources.contact.location), "Unknown Location");
    const std::string contact = OrDefault(core::TextOf(sources.contact.contact), "unknown");
    const std::string telephone = OrDefault(core::TextOf(sources.contact.telephone), "unknown");
    const std::string email = OrDefault(core::TextOf(sources.contact.email), "unknown");

    ComposedText text;
    switch (entry.emailKind) {
        case core::kEmailTrackReport: {
            text.subject =
                OrDefault(core::TextOf(sources.email.defaultSubject), "Halvex Portable Reader Track Inventory");
            const TrackMailText* track = SingleTrack(entry, tracks);
            // A track's own text replaces the whole standard body, contact block included. The
            // break also leaves withBodyFile false, so no body file is added to it.
            if (track != nullptr && !track->emailText.empty()) {
                text.body = track->emailText + "\r\n\r\n";
                break;
            }
            if (track == nullptr) {
                text.body =
                    Printf("The attached text file contains all track consist information at location \"%s\"\r\n\r\n",
                           location.c_str());
            } else {
                // The format named in the sentence is taken from the attachment's name alone; the
                // match is case-sensitive and may be anywhere in the name.
                const bool t94 = attachmentName.find("T94") != std::string_view::npos;
                text.body = Printf(
                    "The attached %s file contains track consist information for track \"%s\" at location "
                    "\"%s\"\r\n\r\n",
                    t94 ? "T94" : "Text", track->name.c_str(), location.c_str());
            }
            // The time shown is when the entry was created, not when it is sent, so a message that
            // waited in the queue keeps its original time. Hour and minute are padded, the date is
            // not: "09:05 on 3/7/2024".
            const platform::LocalTime created = platform::LocalTimeFromSeconds(entry.creationTime);
            text.body += Printf(
                "It was created by a Halvex portable reader operated by \"%s\" at %02d:%02d on %d/%d/%d.  The "
                "following is the company's contact information.\r\n\r\n",
                company.c_str(), created.hour, created.minute, created.month, created.day, created.year);
            text.body += Printf("Contact: %s\r\nTelelephone: %s\r\nEmail: %s\r\n\r\n", contact.c_str(),
                                telephone.c_str(), email.c_str());
            text.withBodyFile = true;
            break;
        }
        case core::kEmailMaintLog:
        case core::kEmailCommLog:
        case core::kEmailTestMessage:
            text.subject = entry.emailKind == core::kEmailMaintLog  ? "Halvex Portable Reader Maintenance Log"
                           : entry.emailKind == core::kEmailCommLog ? "Halvex Portable Reader Communication Log"
                                                                    : "Halvex Portable Reader Email Test";
            text.body = Printf(
                "Software Version: %s\r\nPDA Serial# %s\r\nCompany: %s\r\nLocation: %s\r\nContact: %s\r\nTel: "
                "%s\r\nEmail: %s\r\n\r\n",
                sources.programVersion.c_str(), sources.unitSerialNumber.c_str(), company.c_str(), location.c_str(),
                contact.c_str(), telephone.c_str(), email.c_str());
            break;
        // Other kinds, OEM files among them, come back with an empty subject and body.
        default:
            break;
    }
    return text;
}

bool AppendBodyFile(const std::string& path, std::string& body) {
    const ReadOnlyFile file = OpenRegularFileForReading(path);
    if (!file) return false;
    char block[200];
    // The limit is tested before each read and counts the text already in the body, so the result
    // can pass it by up to 199 bytes. A body of 150 bytes grows to 4750 after 23 full blocks,
    // takes one more and stops at 4950. A body already at the limit reads nothing and still gives
    // true.
    while (body.size() < kBodyFileLimit) {
        const std::size_t got = std::fread(block, 1, sizeof block, file.get());
        // A read error ends the loop just as the end of the file does; what was read before it
        // stays in the body.
        if (got == 0) break;
        body.append(block, got);
    }
    return true;
}

// From, subject and addresses go in unchanged, so they must hold no line breaks by now. The To
// line is written even when no address was accepted, while CC is left out when its list is empty.
// Bcc recipients are not mentioned at all.
std::string EmailHeadText(const EmailMessage& message) {
    std::string head = "From:  " + message.from + "\r\n";
    head += "To:  " + JoinAccepted(message.to) + "\r\n";
    const std::string cc = JoinAccepted(message.cc);
    if (!cc.empty()) head += "CC:  " + cc + "\r\n";
    head += "Subject:  " + message.subject + "\r\n";
    if (!message.attachmentName.empty()) {
        head += "MIME-Version: 1.0\r\n";
        head += "Content-Type: multipart/mixed; boundary=\"" + std::string(kMimeBoundary) + "\"\r\n";
        // The leading line break makes the empty line that ends the message headers. The sentence
        // after it is preamble, which MIME readers skip; the first part begins at the boundary
        // below.
        head += "\r\nThis is a multi-part message in MIME format.\r\n";
        head += "--" + std::string(kMimeBoundary) + "\r\n";
        head += "Content-Type: text/plain; charset=\"US-ASCII\"\r\n";
        head += "Content-Transfer-Encoding: 7bit\r\n";
    }
    // This empty line ends whichever headers came last: the message's own without an attachment,
    // the first part's with one. The body must follow directly.
    head += "\r\n";
    return head;
}

// A boundary counts only at the start of a line, so the body before it has to end with a line
// break. The space before name and filename marks a continued header line. The caller must supply
// the content in quoted-printable form, as declared here.
std::string AttachmentHeadText(std::string_view name) {
    const std::string n(name);
    std::string head = "--" + std::string(kMimeBoundary) + "\r\n";
    head += "Content-Type: text/plain;\r\n name=\"" + n + "\"\r\n";
    head += "Content-Transfer-Encoding: quoted-printable\r\n";
    head += "Content-Disposition: attachment;\r\n filename=\"" + n + "\"\r\n\r\n";
    return head;
}

// The two hyphens after the boundary mark the end of the last part; without them a reader would
// expect another one.
std::string AttachmentTailText() { return "\r\n--" + std::string(kMimeBoundary) + "--\r\n"; }

std::string AbortedMessageDescription(const core::OutputMessage& entry, const TrackMailTexts& tracks) {
    switch (entry.emailKind) {
        case core::kEmailTrackReport:
            if (const TrackMailText* track = SingleTrack(entry, tracks)) return "Track " + track->name;
            return "All tracks";
        case core::kEmailMaintLog:
            return "Maint Log";
        case core::kEmailCommLog:
            return "Comm Log";
        case core::kEmailOemFile:
            return "OEM";
        case core::kEmailTestMessage:
            return "Test";
        default:
            return "none";
    }
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Characters are dropped, not replaced by a space, so "a\r\nb" becomes "ab".
std::string WithoutLineBreaks(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text) {
        if (c != '\r' && c != '\n') clean += c;
    }
    return clean;
}

}  // namespace comm
