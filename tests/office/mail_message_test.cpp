// Delivered messages read into their attachments: the handheld's own layout (made with its e-mail code) and
// the other layouts a mail program may produce.
#include "office/receive/mail_message.h"

#include <gtest/gtest.h>

#include "comm/email/base64.h"
#include "comm/email/email_message.h"
#include "comm/email/quoted_printable.h"
#include "tests/office/fixture_reports.h"

namespace {

using office::ParseMailMessage;

// A message as the handheld's e-mail sender writes it: headers, the text part, the quoted-printable
// attachment and the closing boundary.
std::string HandheldMessage(const std::string& attachmentName, const std::string& attachment) {
    comm::EmailMessage message;
    message.from = "reader7@yard.example";
    message.to = {{"office@yard.example", true}};
    message.subject = "Halvex Portable Reader Track Inventory";
    message.attachmentName = attachmentName;
    std::string text = comm::EmailHeadText(message) + "The attached T94 file contains ...\r\n\r\n";
    text += comm::AttachmentHeadText(attachmentName);
    comm::QuotedPrintableEncoder encoder;
    encoder.Encode(attachment, text);
    encoder.Finish(text);
    return text + comm::AttachmentTailText();
}

TEST(MailMessage, TheHandheldsMessageGivesItsAttachmentExactly) {
    const std::string t94 = officetest::FixtureReport("t94_vehicles.txt");
    const office::MailMessage message = ParseMailMessage(HandheldMessage("KVT T94 301 0017.txt", t94));
    EXPECT_EQ(message.from, "reader7@yard.example");
    EXPECT_EQ(message.subject, "Halvex Portable Reader Track Inventory");
    ASSERT_EQ(message.attachments.size(), 1u);
    EXPECT_EQ(message.attachments[0].name, "KVT T94 301 0017.txt");
    EXPECT_EQ(message.attachments[0].bytes, t94);
    EXPECT_EQ(message.body, "The attached T94 file contains ...\r\n");
}

TEST(MailMessage, OtherLayoutsOfAttachments) {
    const std::string edi = officetest::FixtureReport("edi_vehicles.txt");
    const std::string base64 = comm::Base64Encode(edi);
    std::string folded;
    for (std::size_t i = 0; i < base64.size(); i += 76) folded += base64.substr(i, 76) + "\r\n";
    struct Case {
        const char* what;
        std::string message;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"base64, LF line ends, a display name",
         "From: Reader Seven <r7@yard.example>\nSubject: x\nMIME-Version: 1.0\nContent-Type: multipart/mixed; "
         "boundary=b1\n\n--b1\nContent-Type: text/plain\n\nhello\n--b1\nContent-Type: text/plain; name=\"a.txt\"\n"
         "Content-Transfer-Encoding: BASE64\n\n" +
             folded + "--b1--\n",
         {"a.txt"}},
        {"nested multipart, two attachments",
         "From: r7@yard.example\r\nContent-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n--outer\r\nContent-Type: "
         "multipart/alternative; boundary=\"inner\"\r\n\r\n--inner\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
         "--inner--\r\n--outer\r\nContent-Disposition: attachment; filename=one.txt\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
             folded + "--outer\r\nContent-Disposition: attachment; filename=\"two.txt\"\r\n\r\n" + edi +
             "\r\n--outer--\r\n",
         {"one.txt", "two.txt"}},
        {"a boundary never closed",
         "From: x\r\nContent-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\n"
         "Content-Disposition: attachment; filename=cut.txt\r\n\r\n" +
             edi,
         {"cut.txt"}},
        {"a file name with path characters",
         "From: x\r\nContent-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\nContent-Disposition: attachment; "
         "filename=\"../../etc/passwd\"\r\n\r\n" +
             edi + "\r\n--z--\r\n",
         {"../../etc/passwd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const office::MailMessage message = ParseMailMessage(c.message);
        ASSERT_EQ(message.attachments.size(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(message.attachments[i].name, c.names[i]);
            EXPECT_EQ(message.attachments[i].bytes, edi);
        }
    }
    EXPECT_EQ(ParseMailMessage("From: Reader Seven <r7@yard.example>\n\nx").from, "r7@yard.example");
}

TEST(MailMessage, MessagesWithoutAttachmentsOrHeaders) {
    const office::MailMessage plain = ParseMailMessage("From: r7@yard.example\r\nSubject: hi\r\n\r\njust text\r\n");
    EXPECT_TRUE(plain.attachments.empty());
    EXPECT_EQ(plain.body, "just text\r\n");
    for (const char* junk :
         {"", "no headers at all", "\r\n\r\n", "Content-Type: multipart/mixed; boundary=\r\n\r\n--"}) {
        const office::MailMessage message = ParseMailMessage(junk);
        EXPECT_TRUE(message.attachments.empty()) << junk;
    }
}

TEST(MailMessage, Decodings) {
    struct Case {
        const char* encoded;
        const char* decoded;
    };
    const Case quoted[] = {{"a=3Db", "a=b"},         {"soft=\r\nbreak", "softbreak"}, {"soft=\nbreak", "softbreak"},
                           {"=E9t=E9", "\xE9t\xE9"}, {"lone = sign", "lone = sign"},  {"end=", "end="}};
    for (const Case& c : quoted) EXPECT_EQ(office::DecodeQuotedPrintable(c.encoded), c.decoded) << c.encoded;
    const Case base64[] = {{"QUVN", "AEM"}, {"QUU=", "AE"}, {"QQ==", "A"}, {"QU\r\nVN", "AEM"}, {"", ""}};
    for (const Case& c : base64) EXPECT_EQ(office::DecodeBase64(c.encoded), c.decoded) << c.encoded;
}

}  // namespace
