// The e-mail sender against a real SMTP server on 127.0.0.1 (tools/smtp_test_server.py); what the server
// received is checked as Python's email package parsed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/email/email_sender.h"
#include "core/records/record_layout.h"
#include "platform/files.h"
#include "tests/comm/scheduler_fixture.h"
#include "tests/comm/smtp_test_server.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/store_fixture.h"

namespace comm {
namespace {

using mailtest::Received;
using mailtest::SmtpTestServer;

// A report file with the lines that mail transports and mail programs mistreat: a leading ".", a lone ".",
// "=41" (an escape to any mail program when sent raw), a blank before the line end, a long line.
const std::string kReport =
    "\"ABCD\",\"1234\",\"L\"\r\n"
    ".LEADING DOT\r\n"
    ".\r\n"
    "A=41 stays as typed\r\n"
    "trailing blank \r\n" +
    std::string(120, 'x') + "\r\n";

class EmailSenderTest : public ::testing::Test {
  protected:
    void SetUp() override { Prepare(); }

    // The settings the messages are made from; again after a restart of the store.
    void Prepare() {
        core::ContactInformation contact{};
        core::SetText(contact.company, "Brakeman & Co");
        core::SetText(contact.location, "North Yard");
        core::SetText(contact.contact, "J. Clerk");
        core::SetText(contact.telephone, "555-0100");
        core::SetText(contact.email, "clerk@yard.test");
        world_->Settings().UpdateContactInformation(contact);
        core::SetupRecord setup = world_->Settings().GetSetupRecord();
        core::SetText(setup.UnitSerialNumber, "SN-0042");
        world_->Settings().UpdateSetupRecord(setup);
        world_->DefineTrack(3, "Yard 3/A");
        world_->clock.Set({2024, 3, 5, 14, 7, 9});
    }

    // "maker accounts.conf" names the test certificate authority as the extra CA file.
    void TrustTestCa() {
        world_->accounts.smtpCaFile = mailtest::Fixture("tls/ca.pem");
        world_->Restart(false);
        Prepare();
    }

    // The e-mail setup for the server on that port.
    void Configure(int port, const char* user = "", const char* password = "",
                   std::vector<const char*> to = {"office@yard.test"}, const char* domain = "handheld.yard.test") {
        core::EmailSetupRecord email{};
        core::SetText(email.smtpServer, "127.0.0.1");
        core::SetText(email.domainName, domain);
        core::SetText(email.replyAddress, "reader@yard.test");
        core::SetText(email.userName, user);
        core::SetText(email.password, password);
        for (std::size_t i = 0; i < to.size(); ++i) core::SetText(email.sendTo[i], to[i]);
        email.port = port;
        world_->Settings().UpdateEmailSetupData(email);
    }

    // A queue entry as the e-mail requests make it; found by the sender from the next second on.
    int Queue(int kind, int track, const std::string& file, const std::string& bodyFile = "") {
        core::OutputMessage m = core::EmptyOutputMessage();
        m.inUse = 1;
        m.messageType = core::kMessageEmail;
        m.emailKind = kind;
        m.trackIndex = track;
        m.creationTime = platform::LocalStamp32(world_->clock);
        core::SetText(m.fileToSend, file.c_str());
        core::SetText(m.sourceFileName, file.c_str());
        core::SetText(m.bodyFile, bodyFile.c_str());
        const int index = Queue().AddOutMessage(m).value_or(-1);  // -1: the queue is full
        world_->clock.AdvanceMs(1000);
        return index;
    }
    int QueueTrackReport(const std::string& name = "KVT T94 Yard 3A 0012.txt") {
        world_->Write(name, kReport);
        world_->Write("BODY TEXT Yard 3A 0012.txt", "\"ABCD\" \"1234\"\r\n.body line\r\n");
        return Queue(core::kEmailTrackReport, 3, name, world_->dir.File("BODY TEXT Yard 3A 0012.txt"));
    }

    EmailSender& Sender() {
        if (!sender_) {
            EmailSenderParts parts{world_->diag, world_->folder, world_->clock, world_->Settings(),
                                   world_->store->GetOutputQueue()};
            parts.implicitTlsPort = implicitTlsPort_;
            sender_ = std::make_unique<EmailSender>(parts, world_->Tracks());
        }
        return *sender_;
    }
    // One worker's run, on this thread, as the scheduler starts it.
    void Run() {
        Sender().BeforeStart();
        Sender().SendQueuedMessages();
    }
    // The same on a thread of its own, for a test that plays the server by hand meanwhile.
    void RunInBackground() {
        Sender().BeforeStart();
        worker_ = std::thread([this] { Sender().SendQueuedMessages(); });
    }
    void TearDown() override {
        if (worker_.joinable()) worker_.join();
    }

    core::OutputQueue& Queue() { return world_->store->GetOutputQueue(); }
    int QueuedCount() { return Queue().GetOutMessageCount(); }
    std::string CommLog() const { return world_->Read("comm log.txt"); }
    int CommCount(const std::string& part) const {
        const std::string log = CommLog();
        int n = 0;
        for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
        return n;
    }
    int MaintCountPart(const std::string& part) const {
        int n = 0;
        for (const std::string& line : world_->MaintLines()) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // The next line from a peer that plays the server by hand ("" when none comes in time).
    static std::string ReadLine(int fd) {
        std::string line;
        while (!line.ends_with("\r\n")) {
            const std::string c = testsupport::ReadExactly(fd, 1);
            if (c.empty()) break;
            line += c;
        }
        return line;
    }
    static void Say(int fd, const std::string& reply) {
        ASSERT_EQ(::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL), static_cast<ssize_t>(reply.size()));
    }
    void JoinWorker() { worker_.join(); }
    int MaintCount(const std::string& line) const {
        const std::vector<std::string> lines = world_->MaintLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    std::unique_ptr<testsupport::StoreFixture> world_ = std::make_unique<testsupport::StoreFixture>();
    std::unique_ptr<EmailSender> sender_;
    std::thread worker_;
    int implicitTlsPort_ = 465;
};

TEST_F(EmailSenderTest, SendsATrackReportWithItsAttachmentAndBodyFile) {
    SmtpTestServer server({"--user", "reader", "--password", "s3cret pw"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port(), "reader", "s3cret pw");
    const int index = QueueTrackReport();
    Run();

    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    const Received& m = got[0];
    EXPECT_EQ(m.Text("login"), "reader");
    EXPECT_EQ(m.Text("mail_from"), "reader@yard.test");
    EXPECT_EQ(m.Recipients(), std::vector<std::string>{"office@yard.test"});
    EXPECT_EQ(m.Text("ehlo"), "handheld.yard.test");
    EXPECT_FALSE(m.json["tls"].boolean);  // the server offers no STARTTLS: the plain exchange
    EXPECT_EQ(m.Header("From"), "reader@yard.test");
    EXPECT_EQ(m.Header("To"), "office@yard.test");
    EXPECT_EQ(m.Header("Subject"), "Halvex Portable Reader Track Inventory");
    EXPECT_EQ(m.Header("MIME-Version"), "1.0");
    EXPECT_EQ(m.Header("Content-Type"), "multipart/mixed; boundary=\"part1_cc.1c4ee341.2be3f65e_boundary\"");
    EXPECT_TRUE(m.json["multipart"].boolean);
    EXPECT_TRUE(m.json["defects"].items.empty());
    EXPECT_EQ(m.Text("body"),
              "The attached T94 file contains track consist information for track \"Yard 3/A\" at location "
              "\"North Yard\"\r\n\r\n"
              "It was created by a Halvex portable reader operated by \"Brakeman & Co\" at 14:07 on 3/5/2024.  The "
              "following is the company's contact information.\r\n\r\n"
              "Contact: J. Clerk\r\nTelelephone: 555-0100\r\nEmail: clerk@yard.test\r\n\r\n"
              "\"ABCD\" \"1234\"\r\n.body line\r\n\r\n");  // the last line end belongs to the boundary
    ASSERT_EQ(m.AttachmentCount(), 1u);
    EXPECT_EQ(m.Attachment(0)["filename"].text, "KVT T94 Yard 3A 0012.txt");
    EXPECT_EQ(m.Attachment(0)["encoding"].text, "quoted-printable");
    EXPECT_EQ(m.AttachmentData(0), kReport);

    // Sent: marked in the history and gone from the queue.
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_NE(Queue().GetMessageStatus(0).sentTime, 0u);
    EXPECT_EQ(Queue().GetMessageStatus(0).deleted, 0);
    EXPECT_EQ(Queue().GetMessageStatus(0).queueIndex, index);
    // The credentials never reach the communication log, in clear or in Base64.
    const std::string comm = CommLog();
    EXPECT_NE(comm.find("T (Email) AUTH LOGIN"), std::string::npos);
    EXPECT_EQ(comm.find("cmVhZGVy"), std::string::npos);      // "reader"
    EXPECT_EQ(comm.find("czNjcmV0IHB3"), std::string::npos);  // "s3cret pw"
    EXPECT_EQ(comm.find("s3cret"), std::string::npos);
    EXPECT_NE(comm.find("T (Email) <credentials>"), std::string::npos);
    EXPECT_NE(comm.find("bytes transferred to email file \"KVT T94 Yard 3A 0012.txt\""), std::string::npos);
}

TEST_F(EmailSenderTest, ABodyFileThatCannotBeOpenedIsLeftOutOfTheBody) {
    SmtpTestServer server;
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port());
    world_->Write("KVT T94 Yard 3A 0012.txt", kReport);
    const std::string bodyFile = world_->dir.File("BODY TEXT Yard 3A 0012.txt");
    Queue(core::kEmailTrackReport, 3, "KVT T94 Yard 3A 0012.txt", bodyFile);
    Run();

    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].Text("body").ends_with("Email: clerk@yard.test\r\n\r\n\r\n")) << got[0].Text("body");
    EXPECT_EQ(got[0].AttachmentData(0), kReport);
    EXPECT_TRUE(world_->LogHas("Could not open email file \"" + bodyFile + "\"."));
    EXPECT_EQ(QueuedCount(), 0);
}

// The worker's start replaces an e-mail setup that was never filled in by the maker's and saves it.
TEST_F(EmailSenderTest, ANeverFilledSetupIsReplacedByTheMakersAndSaved) {
    world_->accounts.smtpServer = "mail.maker.test";
    world_->accounts.replyAddress = "reader@maker.test";
    world_->Restart();
    world_->Settings().UpdateEmailSetupData(core::EmailSetupRecord{});
    Sender().BeforeStart();
    sender_.reset();
    world_->Restart();
    const core::EmailSetupRecord saved = world_->Settings().GetEmailSetupData();
    EXPECT_EQ(core::TextOf(saved.smtpServer), "mail.maker.test");
    EXPECT_EQ(core::TextOf(saved.replyAddress), "reader@maker.test");
    EXPECT_EQ(saved.port, 25);
}

TEST_F(EmailSenderTest, SendsTheLogsAndTheTestMessageWithTheDeviceLines) {
    SmtpTestServer server;
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port());
    world_->Write("maint log.txt", "03/05/2024 14:00:00   Start of program\r\n");
    Queue(core::kEmailMaintLog, -1, "maint log.txt");
    Queue(core::kEmailCommLog, -1, "comm log.txt");
    Queue(core::kEmailTestMessage, 0, "");
    Run();

    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 3u);
    const std::string deviceLines =
        "Software Version: 4.3J\r\nPDA Serial# SN-0042\r\nCompany: Brakeman & Co\r\nLocation: North Yard\r\n"
        "Contact: J. Clerk\r\nTel: 555-0100\r\nEmail: clerk@yard.test\r\n";
    EXPECT_EQ(got[0].Header("Subject"), "Halvex Portable Reader Maintenance Log");
    EXPECT_EQ(got[1].Header("Subject"), "Halvex Portable Reader Communication Log");
    EXPECT_EQ(got[2].Header("Subject"), "Halvex Portable Reader Email Test");
    for (const Received& m : got) EXPECT_TRUE(m.Text("body").starts_with(deviceLines)) << m.Text("body");

    ASSERT_EQ(got[0].AttachmentCount(), 1u);
    EXPECT_EQ(got[0].Attachment(0)["filename"].text, "maint log.txt");
    EXPECT_EQ(got[0].AttachmentData(0).substr(0, 40), "03/05/2024 14:00:00   Start of program\r\n");
    // The communication log is sent as it stood while the message went out; it has grown since.
    ASSERT_EQ(got[1].AttachmentCount(), 1u);
    const std::string commSent = got[1].AttachmentData(0);
    EXPECT_NE(commSent.find("T (Email) MAIL FROM:reader@yard.test"), std::string::npos);
    EXPECT_EQ(CommLog().substr(0, commSent.size()), commSent);
    // The test message is plain text: no MIME headers, no attachment.
    EXPECT_FALSE(got[2].json["multipart"].boolean);
    EXPECT_FALSE(got[2].Header("MIME-Version").has_value());
    EXPECT_FALSE(got[2].Header("Content-Type").has_value());
    EXPECT_EQ(got[2].AttachmentCount(), 0u);
    EXPECT_EQ(got[2].Text("body"), deviceLines + "\r\n\r\n");
    EXPECT_EQ(QueuedCount(), 0);
}

TEST_F(EmailSenderTest, SendsAnOemEmailToItsRecipientsCcAndBcc) {
    SmtpTestServer server;
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port());
    const std::string data = ".weigh list\r\nA=41,12\r\n";
    const std::string path = world_->dir.File("oem weigh.txt");
    world_->Write("oem weigh.txt",
                  "SETUP,EMAIL\r\nFROM,scale@site.test\r\nTO,clerk@site.test\r\nCC,boss@site.test\r\n"
                  "TO,office@site.test\r\nBCC,audit@site.test\r\nSUBJECT,Weigh list\r\n"
                  "BODY,\"Today's weights\r\nsee attached\"\r\nFILE,weigh.txt\r\n" +
                      data);
    Queue(core::kEmailOemFile, -1, path);
    Run();

    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    const Received& m = got[0];
    EXPECT_EQ(m.Text("mail_from"), "scale@site.test");
    EXPECT_EQ(m.Recipients(),
              (std::vector<std::string>{"clerk@site.test", "office@site.test", "boss@site.test", "audit@site.test"}));
    EXPECT_EQ(m.Header("From"), "scale@site.test");
    EXPECT_EQ(m.Header("To"), "clerk@site.test;office@site.test");
    EXPECT_EQ(m.Header("CC"), "boss@site.test");
    // Blind copies are blind: no header names them.
    EXPECT_FALSE(m.Header("BCC").has_value());
    EXPECT_EQ(m.Text("raw").find("audit@site.test"), std::string::npos);
    EXPECT_EQ(m.Header("Subject"), "Weigh list");
    EXPECT_EQ(m.Text("body"), "Today's weights\r\nsee attached\r\n");
    ASSERT_EQ(m.AttachmentCount(), 1u);
    EXPECT_EQ(m.Attachment(0)["filename"].text, "weigh.txt");
    EXPECT_EQ(m.AttachmentData(0), data);
    // Sent: the transmit file is gone with its queue entry.
    EXPECT_FALSE(world_->Exists("oem weigh.txt"));
    EXPECT_EQ(QueuedCount(), 0);
}

// A server that refuses the handheld itself (its greeting, EHLO, the login, MAIL FROM) refuses every message
// alike: all of them stay queued with their files, the refusal is logged once an hour and shown on the
// message status screen, and the worker ends at once.
TEST_F(EmailSenderTest, ARefusalOfTheHandheldKeepsEveryMessageQueued) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* password;
        const char* shown;
    } cases[] = {
        {"wrong password", {"--user", "reader", "--password", "right"}, "wrong", "535 5.7.8 Authentication"},
        {"greeting 554", {"--refuse-greeting"}, "", "554 5.3.2 No service for this client"},
        {"junk EHLO reply beginning with 5", {"--junk-ehlo"}, "", "5#junk"},
        {"MAIL FROM 550", {"--refuse-mail-from"}, "", "550 5.7.1 Sender refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_ = std::make_unique<testsupport::StoreFixture>();
        sender_.reset();
        Prepare();
        SmtpTestServer server(c.options);
        ASSERT_NE(server.Port(), 0);
        Configure(server.Port(), *c.password ? "reader" : "", c.password);
        QueueTrackReport();
        Queue(core::kEmailTestMessage, 0, "");
        Run();

        EXPECT_TRUE(server.Messages().empty());
        EXPECT_EQ(QueuedCount(), 2);
        EXPECT_TRUE(world_->Exists("KVT T94 Yard 3A 0012.txt"));
        EXPECT_EQ(Queue().GetMessageStatus(0).sentTime, 0u);
        EXPECT_EQ(Queue().GetMessageStatus(1).sentTime, 0u);
        EXPECT_FALSE(world_->LogHasPart("Email aborted"));
        const std::string logged = std::string("Email server \"127.0.0.1\" refused the handheld: ") + c.shown;
        EXPECT_EQ(MaintCountPart(logged), 1);
        for (const int index : {0, 1}) {
            EXPECT_NE(Queue().WaitReason(index).find(std::string("refused the handheld: ") + c.shown),
                      std::string::npos)
                << Queue().WaitReason(index);
        }
        EXPECT_EQ(CommLog().find("d3Jvbmc"), std::string::npos);  // "wrong" in Base64

        // Tried again and again for most of an hour: the log stays quiet; after the hour it is written again.
        for (int second = 0; second < 3500; second += 100) {
            world_->clock.AdvanceMs(100 * 1000);
            Run();
        }
        EXPECT_EQ(MaintCountPart(logged), 1);
        world_->clock.AdvanceMs(400 * 1000);
        Run();
        EXPECT_EQ(MaintCountPart(logged), 2);
        EXPECT_EQ(QueuedCount(), 2);
    }
}

TEST_F(EmailSenderTest, AServerThatRefusesAuthStillGetsTheMessage) {
    SmtpTestServer server({"--refuse-auth"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port(), "reader", "pw");
    QueueTrackReport();
    Run();

    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].json["login"].IsNull());
    EXPECT_EQ(got[0].AttachmentData(0), kReport);
    EXPECT_EQ(QueuedCount(), 0);
}

TEST_F(EmailSenderTest, ARefusedRecipientIsLeftOutAndLogged) {
    SmtpTestServer server({"--reject-rcpt", "second@yard.test"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port(), "", "", {"first@yard.test", "second@yard.test", "third@yard.test"});
    QueueTrackReport();
    Run();

    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Recipients(), (std::vector<std::string>{"first@yard.test", "third@yard.test"}));
    EXPECT_EQ(got[0].Header("To"), "first@yard.test;third@yard.test");
    EXPECT_TRUE(world_->LogHas("Email address rejected \"second@yard.test\""));
    EXPECT_EQ(QueuedCount(), 0);
}

TEST_F(EmailSenderTest, AMessageTheServerTookIsNotSentAgainWhenQuitGoesWrong) {
    SmtpTestServer server({"--drop-quit"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port());
    Queue(core::kEmailTestMessage, 0, "");
    Run();
    Run();
    EXPECT_EQ(server.Messages().size(), 1u);
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_EQ(Queue().GetMessageStatus(0).deleted, 0);
}

TEST_F(EmailSenderTest, ARefusalOfDataDropsTheMessage) {
    SmtpTestServer server({"--reject-data"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port());
    Queue(core::kEmailTestMessage, 0, "");
    Run();

    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_TRUE(world_->LogHas("Email aborted Test 03/05/24 14:07"));
}

// A refusal of one message ends that message, but its report stays beside it as "ERROR <name>" (the
// housekeeping leaves such files alone) instead of going with the queue entry.
TEST_F(EmailSenderTest, ARefusalOfOneMessageKeepsItsFileUnderAnErrorName) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::vector<const char*> to;
    } cases[] = {
        {"DATA refused", {"--reject-data"}, {"office@yard.test"}},
        {"every recipient refused",
         {"--reject-rcpt", "a@yard.test", "--reject-rcpt", "b@yard.test"},
         {"a@yard.test", "b@yard.test"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_ = std::make_unique<testsupport::StoreFixture>();
        sender_.reset();
        Prepare();
        SmtpTestServer server(c.options);
        ASSERT_NE(server.Port(), 0);
        Configure(server.Port(), "", "", c.to);
        QueueTrackReport();
        Run();
        EXPECT_EQ(QueuedCount(), 0);
        EXPECT_EQ(Queue().GetMessageStatus(0).deleted, 1);
        EXPECT_TRUE(world_->LogHas("Email aborted Track Yard 3/A 03/05/24 14:07"));
        ASSERT_TRUE(world_->Exists("ERROR KVT T94 Yard 3A 0012.txt"));
        EXPECT_EQ(world_->Read("ERROR KVT T94 Yard 3A 0012.txt"), kReport);
    }
}

// A server that takes the whole message but drops the connection instead of answering its final "." gets
// the message again only after 1, 2, 4, 8 ... seconds, not every second.
TEST_F(EmailSenderTest, AMessageThatKeepsFailingIsTriedLessAndLessOften) {
    SmtpTestServer server({"--drop-after-message"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port());
    Queue(core::kEmailTestMessage, 0, "");
    for (int second = 0; second < 75; ++second) {
        Run();
        world_->clock.AdvanceMs(1000);
    }
    // Tried at 0, 1, 3, 7, 15, 31 and 63 seconds.
    EXPECT_EQ(server.Messages().size(), 7u);
    EXPECT_EQ(QueuedCount(), 1);
    EXPECT_NE(Queue().WaitReason(0).find("Waiting"), std::string::npos);
}

TEST_F(EmailSenderTest, AConnectionLostInTheMiddleOfDataKeepsTheMessageForTheNextWorker) {
    SmtpTestServer server({"--cut-first-data"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port());
    QueueTrackReport();
    Run();
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(QueuedCount(), 1);
    EXPECT_FALSE(world_->LogHasPart("Email aborted"));

    Run();
    EXPECT_TRUE(server.Messages().empty()) << "the message waits a second before it is tried again";
    world_->clock.AdvanceMs(1000);
    Run();
    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].AttachmentData(0), kReport);
    EXPECT_EQ(QueuedCount(), 0);
}

// A message cut off waits out its back-off: the worker sends the newer ones, and the next one the oldest.
TEST_F(EmailSenderTest, AfterAConnectionLostTheWorkerGoesOnWithTheNewerMessages) {
    SmtpTestServer server({"--cut-first-data"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port());
    QueueTrackReport();
    Queue(core::kEmailTestMessage, 0, "");
    Run();
    EXPECT_EQ(server.Messages().size(), 1u);
    EXPECT_EQ(QueuedCount(), 1);
    world_->clock.AdvanceMs(1000);
    Run();
    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Header("Subject"), "Halvex Portable Reader Email Test");
    EXPECT_EQ(got[1].AttachmentData(0), kReport);
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_FALSE(world_->LogHasPart("Email aborted"));
}

// A message that cannot be put together, or that no recipient takes, is dropped with its "Email aborted"
// line instead of being tried again every second; the message behind it still goes.
TEST_F(EmailSenderTest, AMessageThatCannotGoIsDroppedAndTheNextOneSent) {
    const std::string oemToNobody =
        "SETUP,EMAIL\r\nFROM,scale@site.test\r\nTO,nobody@yard.test\r\nSUBJECT,s\r\nBODY,\"b\"\r\nFILE,w.txt\r\nA\r\n";
    const struct {
        const char* name;
        std::function<void()> queue;
        std::string logged;
        std::string aborted;
    } cases[] = {
        {"report file missing", [this] { Queue(core::kEmailTrackReport, 3, "KVT T94 Yard 3A 0099.txt"); },
         "KVT T94 Yard 3A 0099.txt\".", "Email aborted Track Yard 3/A 03/05/24 14:07"},
        {"OEM file gone", [this] { Queue(core::kEmailOemFile, -1, world_->dir.File("oem gone.txt")); },
         "Could not open OEM transmit file in email thread", "Email aborted OEM 03/05/24 14:07"},
        {"its only recipient refused",
         [&] {
             world_->Write("oem nobody.txt", oemToNobody);
             Queue(core::kEmailOemFile, -1, world_->dir.File("oem nobody.txt"));
         },
         "Email address rejected \"nobody@yard.test\"", "Email aborted OEM 03/05/24 14:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_ = std::make_unique<testsupport::StoreFixture>();
        sender_.reset();
        Prepare();
        SmtpTestServer server({"--reject-rcpt", "nobody@yard.test"});
        ASSERT_NE(server.Port(), 0);
        Configure(server.Port());
        c.queue();
        Queue(core::kEmailTestMessage, 0, "");
        Run();
        const std::vector<Received> got = server.Messages();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Header("Subject"), "Halvex Portable Reader Email Test");
        EXPECT_EQ(QueuedCount(), 0);
        EXPECT_EQ(Queue().GetMessageStatus(1).deleted, 1);  // the newest first
        EXPECT_EQ(Queue().GetMessageStatus(0).deleted, 0);
        EXPECT_TRUE(world_->LogHasPart(c.logged));
        EXPECT_TRUE(world_->LogHasPart(c.aborted));
    }
}

TEST_F(EmailSenderTest, UpgradesToTlsWhenOfferedBeforeLoggingIn) {
    TrustTestCa();
    SmtpTestServer server({"--starttls", mailtest::Fixture("tls/server.pem"), mailtest::Fixture("tls/server.key"),
                           "--user", "reader", "--password", "pw"});
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port(), "reader", "pw");
    QueueTrackReport();
    Run();

    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].json["tls"].boolean);
    EXPECT_EQ(got[0].Text("login"), "reader");
    EXPECT_EQ(got[0].AttachmentData(0), kReport);
    // EHLO again on the encrypted session, and the login only after the upgrade.
    EXPECT_EQ(CommCount("T (Email) EHLO handheld.yard.test"), 2);
    const std::string comm = CommLog();
    ASSERT_NE(comm.find("C (Email) TLS TLSv1."), std::string::npos);
    EXPECT_LT(comm.find("C (Email) TLS TLSv1."), comm.find("T (Email) AUTH LOGIN"));
}

TEST_F(EmailSenderTest, ACertificateThatFailsTheCheckKeepsTheMessageAndIsLoggedOnceAnHour) {
    const struct {
        const char* name;
        bool trustCa;
        const char* certificate;
    } cases[] = {
        {"untrusted", false, "tls/server"},
        {"trusted authority, other host name", true, "tls/wrong-host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_ = std::make_unique<testsupport::StoreFixture>();
        sender_.reset();
        if (c.trustCa) {
            TrustTestCa();
        } else {
            Prepare();
        }
        SmtpTestServer server({"--starttls", mailtest::Fixture(std::string(c.certificate) + ".pem"),
                               mailtest::Fixture(std::string(c.certificate) + ".key"), "--user", "reader", "--password",
                               "pw"});
        ASSERT_NE(server.Port(), 0);
        Configure(server.Port(), "reader", "pw");
        QueueTrackReport();
        Run();
        Run();
        EXPECT_TRUE(server.Messages().empty());
        EXPECT_EQ(QueuedCount(), 1);
        EXPECT_EQ(MaintCountPart("Email server certificate of \"127.0.0.1\" not accepted"), 1);
        EXPECT_EQ(CommCount("T (Email) AUTH LOGIN"), 0);  // no credentials over an unchecked connection

        world_->clock.AdvanceMs(3601 * 1000);
        Run();
        EXPECT_EQ(MaintCountPart("Email server certificate of \"127.0.0.1\" not accepted"), 2);
        EXPECT_EQ(QueuedCount(), 1);
    }
}

// A certificate signed by nobody, for 127.0.0.1, made for the test: its certificate and key files.
std::pair<std::string, std::string> SelfSignedCertificate(const testsupport::TempFolder& folder) {
    const std::string cert = (folder.Path() / "self.pem").string();
    const std::string key = (folder.Path() / "self.key").string();
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return {cert, key};
}

// The setup's TLS choice: "required" never lets the login (or anything after EHLO) go in the clear, as when
// someone on the way strips the STARTTLS offer; "off" never starts TLS; "when offered" takes the offer. A
// certificate that is not trusted is shown on the message status screen.
TEST_F(EmailSenderTest, TheTlsChoiceDecidesWhatGoesInTheClear) {
    const testsupport::TempFolder certificates;
    const auto [selfCert, selfKey] = SelfSignedCertificate(certificates);
    const std::vector<std::string> trusted = {"--starttls", mailtest::Fixture("tls/server.pem"),
                                              mailtest::Fixture("tls/server.key")};
    const struct {
        const char* name;
        core::TlsChoice choice;
        std::vector<std::string> server;
        bool delivered;
        bool encrypted;
        const char* waiting;  // the message status screen's reason when not delivered
    } cases[] = {
        {"required, the offer stripped", core::TlsChoice::kRequired, {}, false, false, "mail server offers no TLS"},
        {"required, offered", core::TlsChoice::kRequired, trusted, true, true, ""},
        {"off, offered", core::TlsChoice::kOff, trusted, true, false, ""},
        {"when offered, not offered", core::TlsChoice::kWhenOffered, {}, true, false, ""},
        {"when offered, self-signed",
         core::TlsChoice::kWhenOffered,
         {"--starttls", selfCert, selfKey},
         false,
         false,
         "mail server certificate not trusted"},
        {"required, self-signed",
         core::TlsChoice::kRequired,
         {"--starttls", selfCert, selfKey},
         false,
         false,
         "mail server certificate not trusted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_ = std::make_unique<testsupport::StoreFixture>();
        sender_.reset();
        world_->accounts.smtpCaFile = mailtest::Fixture("tls/ca.pem");
        world_->accounts.smtpTls = c.choice;
        world_->Restart(false);
        Prepare();
        std::vector<std::string> options = c.server;
        for (const char* o : {"--user", "reader", "--password", "pw"}) options.push_back(o);
        SmtpTestServer server(options);
        ASSERT_NE(server.Port(), 0);
        Configure(server.Port(), "reader", "pw");
        QueueTrackReport();
        Run();
        const std::vector<Received> got = server.Messages();
        if (c.delivered) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].json["tls"].boolean, c.encrypted);
            EXPECT_EQ(got[0].Text("login"), "reader");
            EXPECT_EQ(QueuedCount(), 0);
            EXPECT_EQ(CommCount("T (Email) STARTTLS"), c.encrypted ? 1 : 0);
            continue;
        }
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(QueuedCount(), 1);
        EXPECT_EQ(CommCount("T (Email) AUTH LOGIN"), 0) << "no login over a connection in the clear or unchecked";
        EXPECT_EQ(CommCount("T (Email) MAIL FROM"), 0);
        EXPECT_EQ(Queue().WaitReason(0), std::string("Waiting: ") + c.waiting);
        EXPECT_FALSE(world_->MaintLines().empty());
    }
}

TEST_F(EmailSenderTest, SpeaksTlsFromTheStartOnTheImplicitTlsPort) {
    TrustTestCa();
    SmtpTestServer server({"--implicit-tls", mailtest::Fixture("tls/server.pem"), mailtest::Fixture("tls/server.key")});
    ASSERT_NE(server.Port(), 0);
    implicitTlsPort_ = server.Port();
    Configure(server.Port());
    Queue(core::kEmailTestMessage, 0, "");
    Run();

    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].json["tls"].boolean);
    EXPECT_EQ(CommCount("T (Email) EHLO"), 1);
}

TEST_F(EmailSenderTest, LineBreaksInTheSetupNeverStartACommandOrHeader) {
    SmtpTestServer server;
    ASSERT_NE(server.Port(), 0);
    // A recipient with a line break is refused before anything is sent.
    Configure(server.Port(), "", "", {"office@yard.test\r\nRCPT TO: spy@evil.test"});
    QueueTrackReport();
    Run();
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_TRUE(
        world_->LogHas("Email address refused, it holds a line break \"office@yard.testRCPT TO: spy@evil.test\""));
    EXPECT_TRUE(world_->LogHasPart("Email aborted Track Yard 3/A"));

    // A subject with one loses the line break and stays one header.
    Configure(server.Port());
    core::EmailSetupRecord email = world_->Settings().GetEmailSetupData();
    core::SetText(email.defaultSubject, "Inventory\r\nBcc: spy@evil.test");
    world_->Settings().UpdateEmailSetupData(email);
    QueueTrackReport();
    Run();
    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Header("Subject"), "InventoryBcc: spy@evil.test");
    EXPECT_FALSE(got[0].Header("Bcc").has_value());
    EXPECT_EQ(got[0].Recipients(), std::vector<std::string>{"office@yard.test"});
}

TEST_F(EmailSenderTest, WithoutADomainEhloNamesTheHandheldsAddress) {
    SmtpTestServer server;
    ASSERT_NE(server.Port(), 0);
    Configure(server.Port(), "", "", {"office@yard.test"}, "");
    Queue(core::kEmailTestMessage, 0, "");
    Run();
    const std::vector<Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Text("ehlo"), "[127.0.0.1]");
}

TEST_F(EmailSenderTest, AnUnreachableServerLeavesEveryMessageQueued) {
    const testsupport::RefusingLoopbackPort refusing;
    Configure(refusing.port());
    QueueTrackReport();
    Queue(core::kEmailTestMessage, 0, "");
    Run();
    EXPECT_EQ(QueuedCount(), 2);
    EXPECT_TRUE(world_->LogHas("Report email error"));
    EXPECT_TRUE(world_->LogHas("No connection - (111)"));
    EXPECT_EQ(MaintCountPart("No connection"), 1);  // the worker ends at the first failure
    EXPECT_EQ(Queue().WaitReason(0), "Waiting: mail server not reached");

    // Tried again and again for most of an hour, logged once; after the hour, once more.
    for (int minute = 1; minute < 60; ++minute) {
        world_->clock.AdvanceMs(60 * 1000);
        Run();
    }
    EXPECT_EQ(MaintCountPart("No connection"), 1);
    EXPECT_EQ(MaintCountPart("Report email error"), 1);
    world_->clock.AdvanceMs(2 * 60 * 1000);
    Run();
    EXPECT_EQ(MaintCountPart("No connection"), 2);
    EXPECT_EQ(QueuedCount(), 2);
}

// A reply is read to its last line before the next command goes: a multi-line reply that arrives in pieces
// must not leave its rest to be taken for the answer to the next command.
TEST_F(EmailSenderTest, AWholeReplyIsReadBeforeTheNextCommand) {
    testsupport::LoopbackListener listener;
    Configure(listener.port());
    Queue(core::kEmailTestMessage, 0, "");
    RunInBackground();
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    Say(peer, "220 ready\r\n");
    EXPECT_EQ(ReadLine(peer), "EHLO handheld.yard.test\r\n");
    Say(peer, "250-mail.test\r\n");
    pollfd p{peer, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 200), 0) << "a command was sent before the reply was complete";
    Say(peer, "250 HELP\r\n");
    EXPECT_EQ(ReadLine(peer), "MAIL FROM:reader@yard.test\r\n");
    Say(peer, "250 ok\r\n");
    EXPECT_EQ(ReadLine(peer), "RCPT TO: office@yard.test\r\n");
    Say(peer, "250 ok\r\n");
    EXPECT_EQ(ReadLine(peer), "DATA\r\n");
    Say(peer, "354 go ahead\r\n");
    std::string data;
    while (!data.ends_with("\r\n.\r\n")) {
        const std::string line = ReadLine(peer);
        if (line.empty()) break;
        data += line;
    }
    EXPECT_TRUE(data.starts_with("From:  reader@yard.test\r\n"));
    Say(peer, "250 queued\r\n");
    EXPECT_EQ(ReadLine(peer), "QUIT\r\n");
    Say(peer, "221 bye\r\n");
    JoinWorker();
    ::close(peer);
    EXPECT_EQ(QueuedCount(), 0);
}

// Text sent in the same packet as the server's go-ahead for TLS would be read as encrypted replies from the
// server: it can only come from someone in between, so the session ends before any login.
TEST_F(EmailSenderTest, RepliesInjectedAheadOfTlsEndTheSession) {
    testsupport::LoopbackListener listener;
    Configure(listener.port(), "reader", "pw");
    Queue(core::kEmailTestMessage, 0, "");
    RunInBackground();
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    Say(peer, "220 ready\r\n");
    EXPECT_EQ(ReadLine(peer), "EHLO handheld.yard.test\r\n");
    Say(peer, "250-mail.test\r\n250 STARTTLS\r\n");
    EXPECT_EQ(ReadLine(peer), "STARTTLS\r\n");
    Say(peer, "220 go ahead\r\n235 Authentication successful\r\n");
    EXPECT_EQ(ReadLine(peer), "") << "the client goes on";
    JoinWorker();
    ::close(peer);
    EXPECT_EQ(QueuedCount(), 1);
    EXPECT_TRUE(world_->LogHas("Email server \"127.0.0.1\" sent data ahead of the TLS session"));
}

// The sender plugged into the scheduler, which starts its worker every second while e-mail is queued and
// whose watchdog ends a session that has run for more than a minute.
TEST(EmailSenderScheduling, TheSchedulerRunsTheWorkerAndItsWatchdogEndsAStalledSession) {
    commtest::SchedulerWorld world;
    testsupport::StoreFixture& store = *world.store;
    EmailSender sender({store.diag, store.folder, store.clock, store.Settings(), world.Queue()}, store.Tracks());
    comm::SchedulerPorts ports;
    ports.email = &sender;
    world.Plug(ports);
    world.Ticks(10);
    EXPECT_FALSE(world.scheduler->Connections().Holds(kHolderEmail));

    // A server that greets and then says nothing more.
    testsupport::LoopbackListener listener;
    core::EmailSetupRecord email{};
    core::SetText(email.smtpServer, "127.0.0.1");
    core::SetText(email.domainName, "handheld.yard.test");
    core::SetText(email.replyAddress, "reader@yard.test");
    core::SetText(email.sendTo[0], "office@yard.test");
    email.port = listener.port();
    store.Settings().UpdateEmailSetupData(email);
    store.DefineTrack(7, "Yard 7");
    core::OutputMessage report = core::EmptyOutputMessage();  // a track report without attachment
    report.messageType = core::kMessageEmail;
    report.trackIndex = 7;
    report.creationTime = platform::LocalStamp32(store.clock) - 1;
    ASSERT_GE(world.Queue().AddOutMessage(report), 0);
    ASSERT_TRUE(world.TickUntil([&] { return world.scheduler->AnyWorkerBusy(); }, 20));
    EXPECT_TRUE(world.scheduler->Connections().Holds(kHolderEmail));
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "220 ready\r\n", 11, MSG_NOSIGNAL), 11);
    // Once EHLO arrives the session is running (its watchdog started when it connected).
    EXPECT_EQ(testsupport::ReadExactly(peer, 25), "EHLO handheld.yard.test\r\n");

    store.clock.AdvanceMs(59 * 1000);
    world.Ticks(10);
    EXPECT_TRUE(world.scheduler->AnyWorkerBusy()) << "cut off within the minute";
    store.clock.AdvanceMs(2 * 1000);
    EXPECT_TRUE(world.TickUntil([&] { return !world.scheduler->AnyWorkerBusy(); }, 30));
    ::close(peer);
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 1);
    EXPECT_TRUE(store.LogHasPart("Could not read email data"));

    // The next start tries again, with the track's name copied for the worker on the main thread: this
    // server refuses the message, which is dropped with its "Email aborted" line. With nothing left the
    // hold on the network goes.
    SmtpTestServer server({"--reject-data"});
    ASSERT_NE(server.Port(), 0);
    email.port = server.Port();
    store.Settings().UpdateEmailSetupData(email);
    EXPECT_TRUE(world.TickUntil([&] { return world.Queue().GetOutMessageCount() == 0; }, 50));
    EXPECT_TRUE(store.LogHasPart("Email aborted Track Yard 7 "));
    EXPECT_TRUE(world.TickUntil([&] { return !world.scheduler->Connections().Holds(kHolderEmail); }, 20));
    world.scheduler.reset();  // its worker ends before the sender goes
}

}  // namespace
}  // namespace comm
