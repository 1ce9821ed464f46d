// The headless program e-mailing a finished track to a mail server on 127.0.0.1, set up from the office as
// a user would: the device's first start writes its settings file, aei-tool setup fills in the mail server.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/app/reader_test_support.h"
#include "tests/comm/smtp_test_server.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::TrackTag;

TEST(ReaderEmailTest, AFinishedTrackIsEmailedWithItsReport) {
    // The server gets the same user and password as the setup below. The space in the password has
    // to survive both the tool's name=value argument and the settings file.
    mailtest::SmtpTestServer server({"--user", "reader7", "--password", "yard pw"});
    ASSERT_NE(server.Port(), 0);
    ReaderSession session;
    ASSERT_EQ(session.RunScript("quit\n").status, 0);
    // The quit run has to come first, since it writes the settings that --from reads. With --out
    // naming the same folder they are changed in place, and the next RunScript of this session
    // starts with them.
    const testsupport::ToolRun setup = testsupport::RunTool(
        {"setup", "--from", session.DataDir(), "--out", session.DataDir(), "emailSetup.smtpServer=127.0.0.1",
         "emailSetup.port=" + std::to_string(server.Port()), "emailSetup.domainName=handheld7.yard.test",
         "emailSetup.replyAddress=reader7@yard.test", "emailSetup.userName=reader7", "emailSetup.password=yard pw",
         "emailSetup.sendTo.0=office@yard.test", "contactInformation.company=North Yard Rail",
         "contactInformation.location=North Yard"});
    ASSERT_EQ(setup.status, 0) << setup.err;

    // The answers and fills stand before the read of the closing track tag because that read
    // brings up the dialogs they are meant for. The settle lets the sender finish before the state
    // is taken; without it the message could still be in the queue.
    const ReaderRun run = session.RunScript(
        "read " + TrackTag('N', 5, "201") + "\nwait 2\n" +                                                   //
        "read " + readertest::Railcar("UP", 1001) + "\nwait 2\n" +                                           //
        "read " + readertest::Railcar("UP", 1002) + "\nwait 2\n" +                                           //
        "answer Yes\nfill \"Send via an Email\" 1\nfill \"Send as a T94 File\" 1\nanswer Send\nanswer OK\n"  //
        "read " +
        TrackTag('N', 55, "201") + "\n" +  //
        "settle 20\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    // ThreadSanitizer reports data races on stderr, so in a build that uses it a race fails here;
    // in other builds the check has nothing to find.
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
    EXPECT_TRUE(run.LastState()["outputQueue"].items.empty()) << run.out;

    const std::vector<mailtest::Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    const mailtest::Received& m = got[0];
    EXPECT_EQ(m.Text("login"), "reader7");
    EXPECT_EQ(m.Recipients(), std::vector<std::string>{"office@yard.test"});
    EXPECT_EQ(m.Header("Subject"), "Halvex Portable Reader Track Inventory");
    EXPECT_TRUE(
        m.Text("body").starts_with("The attached T94 file contains track consist information for track "
                                   "\"201\" at location \"North Yard\"\r\n\r\n"))
        << m.Text("body");
    ASSERT_EQ(m.AttachmentCount(), 1u);
    // The attachment carries the name of the report in the device's data folder, so the same name
    // serves to read the original for the comparison.
    const std::string name = m.Attachment(0)["filename"].text;
    EXPECT_TRUE(name.starts_with("KVT T94 201 ")) << name;
    // The report arrives as the handheld wrote it.
    EXPECT_EQ(m.AttachmentData(0), session.ReadData(name));
    // The report pads the initial to four characters and the number to ten digits: UP 1001 becomes
    // "UP  0000001001".
    EXPECT_NE(m.AttachmentData(0).find("UP  0000001001"), std::string::npos) << m.AttachmentData(0);
    EXPECT_NE(session.ReadData("comm log.txt").find("T (Email) <credentials>"), std::string::npos);
}

// Another program on the device drops an OEM e-mail file into the transmit folder: within the minute it is
// checked, queued and sent, and the file is gone.
TEST(ReaderEmailTest, AnOemEmailFileDroppedIntoTheFolderIsSentWithinTheMinute) {
    // This server is started without a login, and the setup below accordingly names no user or
    // password.
    mailtest::SmtpTestServer server;
    ASSERT_NE(server.Port(), 0);
    ReaderSession session;
    const std::string transmit = session.Temp().File("oem");
    const std::string status = session.Temp().File("status");
    std::filesystem::create_directories(transmit);
    std::filesystem::create_directories(status);
    ASSERT_EQ(session.RunScript("quit\n").status, 0);
    const testsupport::ToolRun setup =
        testsupport::RunTool({"setup", "--from", session.DataDir(), "--out", session.DataDir(),
                              "emailSetup.smtpServer=127.0.0.1", "emailSetup.port=" + std::to_string(server.Port()),
                              "emailSetup.domainName=handheld7.yard.test", "emailSetup.replyAddress=reader7@yard.test",
                              "setup.OemTransmitFolder=" + transmit, "setup.OemStatusFolder=" + status});
    ASSERT_EQ(setup.status, 0) << setup.err;
    // The second line starts with a dot on purpose. SMTP treats leading dots specially in the
    // message text, so the comparison at the end shows that the data arrives with exactly this
    // one.
    const std::string data = "ABCD 1,42.5\r\n.EFGH 2,39.0\r\n";
    // The lines up to FILE describe the message; what follows the FILE line is the content of the
    // attachment, here the two lines of data.
    ASSERT_TRUE(
        platform::WriteFileAtomically(transmit + "/oem scale.txt",
                                      "SETUP,EMAIL\r\nFROM,scale@yard.test\r\nTO,office@yard.test\r\n"
                                      "SUBJECT,Weigh list\r\nBODY,\"Weights of the morning\"\r\nFILE,weights.csv\r\n" +
                                          data));

    // 61 seconds carry the run past the minute within which the folder is looked at, and the
    // settle then leaves time for the sending itself.
    const ReaderRun run = session.RunScript("wait 61\nsettle 20\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.LastState()["outputQueue"].items.empty()) << run.out;

    const std::vector<mailtest::Received> got = server.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Text("mail_from"), "scale@yard.test");
    EXPECT_EQ(got[0].Header("Subject"), "Weigh list");
    ASSERT_EQ(got[0].AttachmentCount(), 1u);
    EXPECT_EQ(got[0].Attachment(0)["filename"].text, "weights.csv");
    EXPECT_EQ(got[0].AttachmentData(0), data);
    EXPECT_FALSE(std::filesystem::exists(transmit + "/oem scale.txt"));
    // If the log was not written, the empty text makes the search below fail with a message
    // instead of reading an optional without a value.
    const std::string statusLog = platform::ReadWholeFile(status + "/oem status log.txt").value_or("");
    // The entry lists sender and recipient, two fields left empty here, then subject, body and
    // file name. The body stands without the quotes it had in the dropped file.
    EXPECT_NE(statusLog.find("scale@yard.test, office@yard.test, , , Weigh list, Weights of the morning, weights.csv"),
              std::string::npos)
        << statusLog;
}

}  // namespace
