// A fresh handheld set up completely through the setup dialogs by a headless script, then a track sent
// through the senders that the setup points at servers on loopback (host link, e-mail and FTP).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/app/reader_test_support.h"
#include "tests/comm/scripted_host.h"
#include "tests/comm/smtp_test_server.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/loopback_listener.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::TrackTag;

// The setup a clerk makes on a new handheld, menu command by menu command.
std::string SetupScript(int hostPort, int mailPort, int ftpPort, int timePort) {
    const std::string host = std::to_string(hostPort);
    const std::string mail = std::to_string(mailPort);
    const std::string time = std::to_string(timePort);
    const std::string ftp = std::to_string(ftpPort);
    return
        // Setup / Track Setup: track 201 with 20 spots counted from the South/East end, sent by e-mail and to
        // the host, and its T94 data.
        "answer Add\nfill \"Track Name\" 201\nanswer OK\n"
        "fill Tracks 201\nanswer Type\nfill \"Use track spots\" 1\nanswer OK\n"
        "fill Tracks 201\nanswer \"Spot Names\"\n"
        "fill \"Total number of spots used \" 20\nfill From: South/East\nanswer OK\n"
        "fill Tracks 201\nanswer \"T94 Setup\"\nfill \"AEM Site\" HVX0001\nfill Location HALVEX\nanswer OK\n"
        "fill Tracks 201\nanswer \"Send Setup\"\n"
        "fill \"Send via an Email\" 1\nfill \"Send to FTP Server (see Setup)\" 1\nfill \"Send to Corvane\" 1\n"
        "answer OK\nanswer No\n"
        "answer Finish\nmenu 40041\n"
        // Setup / Communications Setup: the host link, the mail server and the office's address, FTP server 1,
        // the clock from an internet time server of the yard's.
        "answer \"Corvane TCP/IP Setup\"\n"
        "fill \"Server IP Address\" 127.0.0.1\nfill \"Server Port\" " +
        host +
        "\nanswer OK\n"
        "answer \"Email Setup\"\n"
        "fill \"SMTP Server\" 127.0.0.1\nfill Port " +
        mail +
        "\nfill \"Reply Address\" yard@halvex.example\n"
        "fill \"User Name\" yard\nfill Password \"m41l pw\"\nanswer OK\n"
        "answer \"Email Addresses\"\nfill \"Send To 1\" office@halvex.example\nanswer OK\n"
        "answer \"Email Default Subject\"\nfill Subject \"Halvex track 201\"\nanswer OK\n"
        "answer \"FTP Server Setup\"\nanswer \"FTP Server Setup 1\"\n"
        "fill Enabled 1\nfill \"Server Name\" \"\"\nfill \"IP Address\" 127.0.0.1\nfill \"Listening Port\" " +
        ftp +
        "\n"
        "fill \"File Path\" inbox\nfill \"User Name\" clerk\nfill Password secret\nanswer OK\nanswer Finish\n"
        "answer \"Automatic Clock Update\"\nfill \"Corvane Software\" 0\nfill \"National Institute of Standards\" 1\n"
        "fill \"NIST Server\" 127.0.0.1:" +
        time +
        "\nanswer OK\n"
        "answer Finish\nmenu 40069\n"
        // Setup / Contact Information and Handheld Reader Identifier.
        "fill Company \"Halvex Rail\"\nfill Contact \"Yard clerk\"\nanswer OK\nmenu 40043\n"
        "fill \"Reader Identifier\" HVX-7\nanswer OK\nmenu 40064\n";
}

TEST(ReaderSetupDialogsTest, AFreshDeviceSetUpByScriptSendsATrackThroughEachSender) {
    ReaderSession session;
    // The host link's setup takes ports up to 5000: the host listens on a free one there.
    commtest::ScriptedHost host(std::vector<commtest::HostSession>{{"ACK\r\n", "ACK\r\n"}}, 5000);
    ASSERT_GT(host.port(), 0);
    mailtest::SmtpTestServer mail({"--user", "yard", "--password", "m41l pw"});
    ASSERT_NE(mail.Port(), 0);
    // The daytime service: one line to the one request the clock setup leads to.
    testsupport::LoopbackListener daytime;
    std::thread timeServer([&] {
        const int fd = daytime.Accept(30000);
        if (fd < 0) return;
        const std::string line = "61031 25-03-21 09:06:10 00 0 0  50.0 UTC(NIST) * \n";
        (void)!::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        ::close(fd);
    });

    // FTP server 1: the setup takes an enabled server's port only up to 5000.
    testsupport::FtpTestServer ftp({"--highest-port", "5000"}, {"inbox"});
    ASSERT_NE(ftp.Port(), 0);

    const ReaderRun setup =
        session.RunScript(SetupScript(host.port(), mail.Port(), ftp.Port(), daytime.port()) + "quit\n");
    ASSERT_EQ(setup.status, 0) << setup.err;
    EXPECT_TRUE(setup.Of("error").empty()) << setup.out;
    EXPECT_TRUE(setup.Of("warning").empty()) << setup.out;
    EXPECT_EQ(setup.BoxTexts(), (std::vector<std::string>{"Do you want to update all the tracks with these same Send "
                                                          "parameters?",
                                                          "Are you sure you want to exit the program?"}))
        << "no dialog refused an entry: " << setup.out;
    std::vector<std::string> passwordsShown;
    for (const jsontest::Value& dialog : setup.Of("dialog")) {
        EXPECT_FALSE(dialog.Has("default") && dialog["default"].boolean) << "unanswered: " << dialog["name"].text;
        for (const jsontest::Value& control : dialog["controls"].items) {
            if (control["label"].text == "Password")
                passwordsShown.push_back(dialog["name"].text + "=" + control["value"].text);
        }
    }
    // The transcript shows that a password was entered, never the password.
    EXPECT_EQ(passwordsShown, (std::vector<std::string>{"Email Setup=***", "FTP Setup=***"})) << setup.out;
    EXPECT_EQ(setup.out.find("m41l pw"), std::string::npos);
    EXPECT_EQ(setup.out.find("secret"), std::string::npos);

    // What the setup stored, as the next start reads it.
    const testsupport::ToolRun dump = testsupport::RunTool({"dump", session.DataFile("option.ads")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::optional<jsontest::Value> option = jsontest::Parse(dump.out);
    ASSERT_TRUE(option.has_value());
    const jsontest::Value& o = *option;
    EXPECT_EQ(o["hostSetup"]["serverPort"].number, host.port());
    EXPECT_EQ(o["emailSetup"]["smtpServer"].text, "127.0.0.1");
    EXPECT_EQ(o["emailSetup"]["password"].text, "***") << "the dump hides it as the dialogs do";
    EXPECT_EQ(o["ftpSetups"].items.at(0)["ipAddress"].text, "127.0.0.1");
    EXPECT_EQ(o["ftpSetups"].items.at(0)["port"].text, std::to_string(ftp.Port()));
    EXPECT_EQ(o["ftpSetups"].items.at(0)["password"].text, "***");
    EXPECT_EQ(o["setup"]["ClockSource"].number, 2);
    EXPECT_EQ(o["setup"]["ReaderIdentifier"].text, "HVX-7");
    EXPECT_EQ(o["contactInformation"]["company"].text, "Halvex Rail");
    int track201 = -1;
    for (const jsontest::Value& track : o["tracks"]["records"].items) {
        if (track["name"].text != "201") continue;
        track201 = static_cast<int>(track["index"].number);
        EXPECT_EQ(track["useSpots"].number, 1);
        EXPECT_EQ(track["aemSite"].text, "HVX0001");
    }
    ASSERT_GE(track201, 0) << "track 201 added";
    bool spotsFound = false;
    for (const jsontest::Value& spots : o["spots"].items) {
        if (spots["track"].number != track201) continue;
        spotsFound = true;
        EXPECT_EQ(spots["count"].number, 20);
        EXPECT_EQ(spots["names"].items.size(), 20u);
    }
    EXPECT_TRUE(spotsFound);
    EXPECT_EQ(session.ReadData("maint log.txt").find("m41l pw"), std::string::npos) << "no password in a log";
    EXPECT_EQ(session.ReadData("comm log.txt").find("secret"), std::string::npos);

    // A track read and ended: its send dialog comes up with the setup's ways of sending ticked.
    const ReaderRun run = session.RunScript("read " + TrackTag('N', 5, "201") + "\nwait 2\n" +          //
                                            "read " + readertest::Railcar("UP", 1001) + "\nwait 2\n" +  //
                                            "read " + readertest::Railcar("UP", 1002) + "\nwait 2\n" +  //
                                            "answer Yes\nanswer Send\nanswer OK\n"                      //
                                            "read " +
                                            TrackTag('N', 55, "201") + "\n" +  //
                                            "wait 13\nsettle 30\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.LastState()["outputQueue"].items.empty()) << "every message sent: " << run.out;

    host.Join();
    timeServer.join();
    EXPECT_NE(session.ReadData("comm log.txt").find("61031 25-03-21 09:06:10"), std::string::npos)
        << "the clock asked the time server the setup named";
    const std::string received = host.Received(0);
    EXPECT_TRUE(received.starts_with("PORTABLE,")) << received;
    EXPECT_NE(received.find("\"UP  \",\"001002\""), std::string::npos) << received;

    const std::vector<mailtest::Received> got = mail.Messages();
    ASSERT_EQ(got.size(), 1u) << session.ReadData("maint log.txt");
    EXPECT_EQ(got[0].Text("login"), "yard");
    EXPECT_EQ(got[0].Recipients(), std::vector<std::string>{"office@halvex.example"});
    EXPECT_EQ(got[0].Text("mail_from"), "yard@halvex.example");
    ASSERT_EQ(got[0].AttachmentCount(), 1u);

    const std::vector<std::string> uploaded = ftp.Files("inbox");
    ASSERT_EQ(uploaded.size(), 1u) << session.ReadData("maint log.txt");
    EXPECT_TRUE(uploaded[0].starts_with("KVT T94 201 ")) << uploaded[0];
    EXPECT_NE(ftp.File("inbox/" + uploaded[0]).value_or("").find("HVX0001"), std::string::npos);
    EXPECT_NE(got[0].AttachmentData(0).find("HVX0001"), std::string::npos) << "the T94 file with the track's site";
}

}  // namespace
