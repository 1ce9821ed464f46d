/*
 * Compares the texts of outgoing e-mail character by character: subject and body composed from a
 * queue entry, the description used for an aborted message, and the MIME framing around an
 * attachment. The entry's kind and track choose the wording, the track table supplies names and
 * special texts, and the file name decides how the attachment is described. No mail is sent; the
 * functions under test only return strings.
 */
#include "comm/email/email_message.h"

#include <gtest/gtest.h>

#include "core/records/record_layout.h"
#include "platform/clock.h"

namespace comm {
namespace {

// The fixed creation time appears in the expected bodies as "06:05 on 11/28/2024".
core::OutputMessage Entry(int kind, int track) {
    core::OutputMessage m = core::EmptyOutputMessage();
    m.messageType = core::kMessageEmail;
    m.emailKind = kind;
    m.trackIndex = track;
    m.creationTime = static_cast<std::uint32_t>(platform::SecondsSince1970({2024, 11, 28, 6, 5, 0}));
    return m;
}

// Track 4 has a name but no text of its own and so gets the standard body; track 7 has a text that
// replaces that body.
TrackMailTexts Tracks() {
    TrackMailTexts tracks;
    tracks[4] = {"East 4", ""};
    tracks[7] = {"Fuel", "Fuel track, see the attached list"};
    return tracks;
}

TEST(EmailText, TrackReportBodiesByTrack) {
    EmailTextSources sources;  // contact information all empty
    const TrackMailTexts tracks = Tracks();

    const ComposedText own =
        ComposeEmailText(Entry(core::kEmailTrackReport, 7), sources, tracks, "KVT T94 Fuel 0001.txt");
    EXPECT_EQ(own.body, "Fuel track, see the attached list\r\n\r\n");
    EXPECT_FALSE(own.withBodyFile) << "a track's own text is the whole body";

    // This paragraph closes the standard body for a single track and for all tracks alike. With
    // the contact information empty, each missing value is replaced by a wording with "unknown".
    const std::string created =
        "It was created by a Halvex portable reader operated by \"Unknown Company\" at 06:05 on 11/28/2024.  The "
        "following is the company's contact information.\r\n\r\n"
        "Contact: unknown\r\nTelelephone: unknown\r\nEmail: unknown\r\n\r\n";
    const ComposedText text =
        ComposeEmailText(Entry(core::kEmailTrackReport, 4), sources, tracks, "KVT TEXT EDI East 4 0001.txt");
    EXPECT_EQ(text.body,
              "The attached Text file contains track consist information for track \"East 4\" at location \"Unknown "
              "Location\"\r\n\r\n" +
                  created);
    EXPECT_TRUE(text.withBodyFile);
    // Same entry as before; only the file name differs, and with it the body says T94 where it
    // said Text.
    const ComposedText t94 =
        ComposeEmailText(Entry(core::kEmailTrackReport, 4), sources, tracks, "KVT T94 East 4 0001.txt");
    EXPECT_TRUE(t94.body.starts_with("The attached T94 file contains"));

    // Track -1 stands for all tracks, so the body names no track.
    const ComposedText all =
        ComposeEmailText(Entry(core::kEmailTrackReport, -1), sources, tracks, "KVT TEXT All 0001.txt");
    EXPECT_EQ(all.body,
              "The attached text file contains all track consist information at location \"Unknown Location\"\r\n\r\n" +
                  created);
    EXPECT_EQ(all.subject, "Halvex Portable Reader Track Inventory");

    core::SetText(sources.email.defaultSubject, "North Yard inventory");
    EXPECT_EQ(ComposeEmailText(Entry(core::kEmailTrackReport, 4), sources, tracks, "x").subject,
              "North Yard inventory");
    // The setup's subject is for track reports only.
    EXPECT_EQ(ComposeEmailText(Entry(core::kEmailTestMessage, 0), sources, tracks, "").subject,
              "Halvex Portable Reader Email Test");
}

// Only a report for a single track looks its name up in the table. A kind that is not known, here
// 9, gives "none" and not an empty text.
TEST(EmailText, AbortedLineNamesTheMessage) {
    const TrackMailTexts tracks = Tracks();
    const struct {
        int kind;
        int track;
        const char* text;
    } cases[] = {
        {core::kEmailTrackReport, 4, "Track East 4"},
        {core::kEmailTrackReport, -1, "All tracks"},
        {core::kEmailMaintLog, -1, "Maint Log"},
        {core::kEmailCommLog, -1, "Comm Log"},
        {core::kEmailOemFile, -1, "OEM"},
        {core::kEmailTestMessage, 0, "Test"},
        {9, -1, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(AbortedMessageDescription(Entry(c.kind, c.track), tracks), c.text);
}

TEST(EmailText, HeadOfAMessageWithAnAttachment) {
    // Of the three To addresses the one flagged false must be missing from the header. The blind
    // copy address is flagged true but must not show in the head at all, since every recipient can
    // read it.
    EmailMessage message;
    message.from = "reader@yard.test";
    message.to = {{"a@yard.test", true}, {"b@yard.test", false}, {"c@yard.test", true}};
    message.cc = {{"boss@yard.test", true}};
    message.bcc = {{"audit@yard.test", true}};
    message.subject = "Inventory";
    message.attachmentName = "KVT T94 East 4 0001.txt";
    EXPECT_EQ(EmailHeadText(message),
              "From:  reader@yard.test\r\n"
              "To:  a@yard.test;c@yard.test\r\n"
              "CC:  boss@yard.test\r\n"
              "Subject:  Inventory\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: multipart/mixed; boundary=\"part1_cc.1c4ee341.2be3f65e_boundary\"\r\n"
              "\r\nThis is a multi-part message in MIME format.\r\n"
              "--part1_cc.1c4ee341.2be3f65e_boundary\r\n"
              "Content-Type: text/plain; charset=\"US-ASCII\"\r\n"
              "Content-Transfer-Encoding: 7bit\r\n"
              "\r\n");
    // The same boundary has to appear in head, attachment head and tail, or a mail reader cannot
    // separate the parts. In the body it is preceded by "--".
    EXPECT_EQ(AttachmentHeadText(message.attachmentName),
              "--part1_cc.1c4ee341.2be3f65e_boundary\r\n"
              "Content-Type: text/plain;\r\n name=\"KVT T94 East 4 0001.txt\"\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\n"
              "Content-Disposition: attachment;\r\n filename=\"KVT T94 East 4 0001.txt\"\r\n\r\n");
    // The extra "--" after the boundary marks the end of the last part.
    EXPECT_EQ(AttachmentTailText(), "\r\n--part1_cc.1c4ee341.2be3f65e_boundary--\r\n");
}

}  // namespace
}  // namespace comm
