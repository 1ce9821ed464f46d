// The FTP sender against a real FTP server on 127.0.0.1 (tools/ftp_test_server.py): what arrives on the
// server, what stays queued, and what the logs say.
#include "comm/ftp/ftp_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/oem/oem_transmit_folder.h"
#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "reports/transmission_requests.h"
#include "tests/comm/scheduler_fixture.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/loopback_listener.h"

namespace comm {
namespace {

using testsupport::FtpTestServer;
using testsupport::WithServerLineEnds;

const std::string kReportName = "KVT T94 Yard 3A 0012.txt";
// The lines end in CR LF and the upload runs in FTP's text mode, so the tests compare the server's
// copy with WithServerLineEnds(kReport) and not with these bytes.
const std::string kReport =
    "\"ABCD\",\"1234\",\"L\"\r\n"
    "\"UP  \",\"012345\",\"R\"\r\n" +
    std::string(300, 'x') + "\r\n";

// The default port passed in is the test server's own port, so a setup with an empty port text
// reaches that server.
core::MakerAccounts Accounts(int defaultPort, const std::string& caFile = "") {
    core::MakerAccounts accounts;
    accounts.ftpDefaultPort = defaultPort;
    accounts.ftpCaFile = caFile;
    return accounts;
}

// The scheduler's world (a whole store over a temp folder, fake clock) with the FTP sender and the
// transmission requests that queue its messages.
class FtpWorld {
  public:
    // The limits are kept until Sender() first builds the sender, so they have to be known when
    // the world is made.
    explicit FtpWorld(const core::MakerAccounts& accounts, platform::FtpLimits limits = {})
        : world_(core::DefaultOptionsRecord(), accounts), limits_(limits) {
        world_.store->clock.Set({2024, 3, 5, 14, 7, 9});
    }
    ~FtpWorld() { world_.scheduler.reset(); }  // its worker ends before the sender goes

    testsupport::StoreFixture& Store() { return *world_.store; }
    commtest::SchedulerWorld& Scheduler() { return world_; }
    core::OutputQueue& Queue() { return world_.Queue(); }

    // FTP setup k, enabled; an empty port text means the default port.
    void Setup(int k, const char* host, const char* address, const char* directory, const char* port = "",
               const char* password = FtpTestServer::kPassword) {
        core::FtpSetupRecord setup{};
        setup.enabled = 1;
        core::SetText(setup.serverName, host);
        core::SetText(setup.ipAddress, address);
        core::SetText(setup.port, port);
        core::SetText(setup.path, directory);
        core::SetText(setup.userName, FtpTestServer::kUser);
        core::SetText(setup.password, password);
        Store().Settings().UpdateFTPSetupData(k, setup);
    }

    // The report written and queued as the transmission requests queue it (its "FTP " copy, one entry for
    // every usable setup); the sender finds the entries from the next second on.
    void QueueReport(const std::string& name = kReportName, const std::string& text = kReport) {
        Store().Write(name, text);
        ASSERT_EQ(Requests().RequestFtpTransmission(reports::Owner::None, core::kMessageFtp, reports::kAllTracks, name,
                                                    reports::Confirmation::Silent),
                  reports::kRequestQueued);
        Store().clock.AdvanceMs(1000);
    }
    // An entry of the type whose fields the test gives, made a second ago.
    int QueueEntry(int type, const std::string& fileToSend, const std::string& sourceName, int server = 0) {
        core::OutputMessage m = core::EmptyOutputMessage();
        m.inUse = 1;
        m.messageType = type;
        m.ftpServerNumber = server;
        m.creationTime = platform::LocalStamp32(Store().clock) - 1;
        core::SetText(m.fileToSend, fileToSend.c_str());
        core::SetText(m.sourceFileName, sourceName.c_str());
        return Queue().AddOutMessage(m).value_or(-1);  // -1: the queue is full
    }

    FtpSender& Sender() {
        if (!sender_) {
            FtpSenderParts parts{Store().diag, Store().folder, Store().clock, Store().Settings(), Queue()};
            parts.limits = limits_;
            sender_ = std::make_unique<FtpSender>(parts);
        }
        return *sender_;
    }
    // One worker's run on this thread, as the scheduler starts it.
    void Run() {
        Sender().BeforeStart();
        Sender().SendQueuedMessages();
    }
    // The scheduler starts the worker from now on.
    void PlugIntoScheduler() {
        comm::SchedulerPorts ports;
        ports.ftp = &Sender();
        world_.Plug(ports);
    }

    // This is built on first use like the sender and works on the same queue, so what it queues is
    // what the sender finds.
    reports::TransmissionRequests& Requests() {
        if (!requests_) {
            testsupport::StoreFixture& s = Store();
            requests_ = std::make_unique<reports::TransmissionRequests>(reports::TransmissionRequests::Parts{
                s.diag, s.folder, s.clock, s.shell, s.Settings(), s.Tracks(), s.Vehicles(), Queue(), world_.formats,
                s.store->GetSerialRecords()});
        }
        return *requests_;
    }

    int Queued() { return Queue().GetOutMessageCount(); }
    std::string CommLog() { return Store().Read("comm log.txt"); }
    // A line counts when it equals the whole text, so one with anything added is not counted.
    // Where a line's ending comes from libcurl or the server, the tests use LogHasPart instead.
    int MaintCount(const std::string& line) {
        const std::vector<std::string> lines = Store().MaintLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // The newest status record (the message queued last).
    core::MessageStatusRecord NewestStatus() { return Queue().GetMessageStatus(0); }

  private:
    // Members are destroyed in reverse order, so sender_ would go before world_ and the scheduler
    // in it. The destructor therefore resets the scheduler by hand: left to the default order, a
    // worker could still be using a destroyed sender.
    commtest::SchedulerWorld world_;
    platform::FtpLimits limits_;
    std::unique_ptr<reports::TransmissionRequests> requests_;
    std::unique_ptr<FtpSender> sender_;
};

// The messages the sender reported as sent, in order.
class SentTickets final : public FtpSentListener {
  public:
    void FtpMessageSent(const core::MessageTicket& ticket) override { tickets.push_back(ticket); }
    std::vector<core::MessageTicket> tickets;
};

// The same sentence is looked for in the maint log as a whole line and in the comm log as part of
// one.
std::string Sent(const std::string& name, const std::string& server) {
    return "File \"" + name + "\" sent to FTP server \"" + server + "\"";
}

// The upload goes to a temporary name first, here "inbox/.KVT T94 Yard 3A 0012.txt.part", and the
// report's own name appears once the file is complete. A program that watches the folder for
// reports then does not pick up half of one.
TEST(FtpSender, UploadsIntoTheSetupsDirectoryUnderTheReportsOwnName) {
    FtpTestServer server({}, {"inbox"});
    ASSERT_NE(server.Port(), 0);
    FtpWorld w(Accounts(server.Port()));
    w.Setup(0, "", "127.0.0.1", "inbox");
    w.QueueReport();
    ASSERT_EQ(w.Queued(), 1);
    w.Run();

    EXPECT_EQ(server.File("inbox/" + kReportName), WithServerLineEnds(kReport));
    EXPECT_EQ(server.Files("inbox"), std::vector<std::string>{kReportName});
    const std::vector<testsupport::FtpEvent> stors = server.Events("stor");
    ASSERT_EQ(stors.size(), 1u);
    EXPECT_EQ(stors[0].Text("path"), "inbox/." + kReportName + ".part") << "never stored under its name directly";
    EXPECT_EQ(stors[0].Text("type"), "a");

    EXPECT_EQ(w.Queued(), 0);
    // A nonzero sentTime with deleted at 0 marks a message that really went out. One that was
    // given up also has a nonzero sentTime, but deleted is 1.
    EXPECT_NE(w.NewestStatus().sentTime, 0u);
    EXPECT_EQ(w.NewestStatus().deleted, 0);
    EXPECT_EQ(w.MaintCount(Sent(kReportName, "127.0.0.1")), 1);
    const std::string comm = w.CommLog();
    EXPECT_NE(comm.find("(FTP) Connected to FTP server \"127.0.0.1\""), std::string::npos) << comm;
    EXPECT_NE(comm.find(Sent(kReportName, "127.0.0.1")), std::string::npos) << comm;
    EXPECT_EQ(comm.find("TLS"), std::string::npos) << "the server offers no TLS";
    EXPECT_EQ(comm.find(FtpTestServer::kPassword), std::string::npos);
    EXPECT_EQ(w.Store().Read("maint log.txt").find(FtpTestServer::kPassword), std::string::npos);
}

// An account that may store but not rename still receives the report, under its own name, and the part
// file goes where the account may delete; a server that answers SIZE with less than was sent has not got
// the report, whatever its 226 said, and the short file never takes the report's name.
TEST(FtpSender, AnAccountThatMayNotRenameGetsTheFileUnderItsNameAndAShortFileIsNotSent) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool sent;
        std::vector<std::string> files;
    } cases[] = {
        {"list, store and delete", {"--perm", "elwd"}, true, {kReportName}},
        {"list and store only: the part file cannot go",
         {"--perm", "elw"},
         true,
         {"." + kReportName + ".part", kReportName}},
        {"stores 10 bytes and answers 226", {"--truncate-stored", "10"}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer server(c.options, {"inbox"});
        ASSERT_NE(server.Port(), 0);
        FtpWorld w(Accounts(server.Port()));
        w.Setup(0, "", "127.0.0.1", "inbox");
        w.QueueReport();
        w.Run();
        EXPECT_EQ(server.Files("inbox"), c.files);
        if (c.sent) {
            EXPECT_EQ(server.File("inbox/" + kReportName), WithServerLineEnds(kReport));
            EXPECT_EQ(w.Queued(), 0);
            EXPECT_EQ(w.MaintCount(Sent(kReportName, "127.0.0.1")), 1);
            continue;
        }
        EXPECT_EQ(w.Queued(), 1);
        EXPECT_EQ(w.MaintCount(Sent(kReportName, "127.0.0.1")), 0);
        EXPECT_EQ(w.MaintCount("127.0.0.1 Error sending file - (18)"), 1);
        EXPECT_EQ(w.Queue().WaitReason(0), "Waiting: FTP upload failed");
    }
}

TEST(FtpSender, TwoSetupsReceiveTheSameReportAndAFailingOneKeepsOnlyItsOwnCopy) {
    for (const bool firstFolderMissing : {false, true}) {
        SCOPED_TRACE(firstFolderMissing ? "setup 0's folder is missing" : "both folders there");
        FtpTestServer server({}, {"north", "south"});
        FtpWorld w(Accounts(server.Port()));
        w.Setup(0, "localhost", "", firstFolderMissing ? "east" : "north");
        w.Setup(1, "", "127.0.0.1", "south");
        w.QueueReport();  // both entries in the same second
        ASSERT_EQ(w.Queued(), 2);
        SentTickets sent;
        w.Sender().SetListener(&sent);
        w.Run();
        // Only what reached the server is reported, and then it is gone from the queue.
        ASSERT_EQ(sent.tickets.size(), firstFolderMissing ? 1u : 2u);
        for (const core::MessageTicket& ticket : sent.tickets) EXPECT_FALSE(w.Queue().IsQueued(ticket));

        EXPECT_EQ(server.File("south/" + kReportName), WithServerLineEnds(kReport));
        if (!firstFolderMissing) {
            EXPECT_EQ(server.File("north/" + kReportName), WithServerLineEnds(kReport));
            EXPECT_EQ(w.Queued(), 0);
            continue;
        }
        EXPECT_EQ(w.Queued(), 1) << "setup 0's copy waits";
        EXPECT_EQ(w.Queue().CountDueMessages(core::kMessageAnyFtp), 0) << "for a second before it is tried again";
        EXPECT_EQ(w.Queue().WaitReason(0).empty() && w.Queue().WaitReason(1).empty(), false);
        w.Store().clock.AdvanceMs(1000);
        const std::optional<core::QueuedMessage> waiting =
            w.Queue().FindNextQueuedMessage(core::kMessageAnyFtp, nullptr);
        ASSERT_TRUE(waiting.has_value());
        EXPECT_NE(waiting->ticket, sent.tickets[0]);
        EXPECT_EQ(w.MaintCount("localhost Could not change FTP directory - (550)"), 1);
        // Tried again (a second later): the server is asked again, the log stays quiet.
        w.Run();
        EXPECT_EQ(w.Queued(), 1);
        EXPECT_EQ(server.Events("login").size(), 3u);
        EXPECT_EQ(w.MaintCount("localhost Could not change FTP directory - (550)"), 1);
        EXPECT_EQ(server.Events("stor").size(), 1u);
    }
}

TEST(FtpSender, TheServerIsTheIpAddressWhenOneIsSetElseTheHostName) {
    struct Case {
        const char* host;
        const char* address;
        const char* connected;
    };
    // Names under .invalid never resolve, so the second row can succeed only if the address is
    // used and the host name is not looked up. The log shows an address as the setup stores it,
    // padding included.
    const Case cases[] = {
        {"localhost", "", "localhost"},
        {"no-such-host.invalid", "127.0.0.1", "127.0.0.1"},
        {"", "127.000.000.001", "127.000.000.001"},  // zero-padded, as setups store addresses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.address);
        FtpTestServer server({}, {"inbox"});
        FtpWorld w(Accounts(server.Port()));
        w.Setup(0, c.host, c.address, "inbox");
        w.QueueReport();
        w.Run();
        EXPECT_EQ(w.Queued(), 0);
        EXPECT_EQ(server.File("inbox/" + kReportName), WithServerLineEnds(kReport));
        EXPECT_NE(w.CommLog().find(std::string("Connected to FTP server \"") + c.connected + "\""), std::string::npos);
    }
}

TEST(FtpSender, PortTexts) {
    struct Case {
        const char* port;
        bool sent;
        const char* logLine;
        const char* reason;  // a part of the line with the reason that follows it
    };
    // The third row shows that a port text overrides the default: the server listens elsewhere, so
    // the connection fails although the default port would have worked. In both failing rows the
    // message stays queued.
    const Case cases[] = {
        {"", true, nullptr, nullptr},  // the default port, here the server's
        {"  ", true, nullptr, nullptr},
        // Nobody listens there; libcurl's reason names the port it tried.
        {"2121", false, "127.0.0.1 Error connecting to FTP server", "port 2121"},
        {"21x", false, "127.0.0.1 FTP port \"21x\" is not a port number", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("port \"") + c.port + "\"");
        FtpTestServer server({}, {"inbox", "other"});
        FtpWorld w(Accounts(server.Port()));
        w.Setup(0, "", "127.0.0.1", "inbox", c.port);
        w.QueueReport();
        w.Run();
        EXPECT_EQ(server.File("inbox/" + kReportName).has_value(), c.sent);
        EXPECT_EQ(w.Queued(), c.sent ? 0 : 1);
        // A null logLine or reason means that the row makes no claim about that part of the maint
        // log.
        if (c.logLine) {
            EXPECT_EQ(w.MaintCount(c.logLine), 1) << w.Store().Read("maint log.txt");
        }
        if (c.reason) {
            EXPECT_TRUE(w.Store().LogHasPart(c.reason)) << w.Store().Read("maint log.txt");
        }
    }
}

// Setup 1 has the right login for the same server, yet it is not tried: a failed login ends the
// whole run, whereas a missing directory costs just the one message its turn. Nothing is dropped
// from the queue.
TEST(FtpSender, AWrongPasswordEndsTheWorkerWithEveryFtpMessageQueued) {
    FtpTestServer server({}, {"inbox"});
    FtpWorld w(Accounts(server.Port()));
    w.Setup(0, "", "127.0.0.1", "inbox", "", "wrong");
    w.Setup(1, "", "127.0.0.1", "inbox");
    w.QueueReport();
    w.Run();
    EXPECT_EQ(w.Queued(), 2) << "setup 1's copy waits too";
    // The test server records no login event for a login it refuses, so the count stays at 0
    // although one was attempted.
    EXPECT_EQ(server.Events("login").size(), 0u);
    EXPECT_TRUE(server.Files("inbox").empty());
    // The failure is logged as a fixed line and then a line with the reason. That one ends in the
    // server's reply code, 530, which in FTP means not logged in.
    EXPECT_EQ(w.MaintCount("127.0.0.1 Error connecting to FTP server"), 1);
    EXPECT_TRUE(w.Store().LogHasPart("FTP server \"127.0.0.1\" not reached: ")) << w.Store().Read("maint log.txt");
    EXPECT_TRUE(w.Store().LogHasPart(" - (530)")) << w.Store().Read("maint log.txt");
    EXPECT_EQ(w.CommLog().find("Connected to FTP server"), std::string::npos);

    // Put right, both go at the next start.
    w.Setup(0, "", "127.0.0.1", "inbox");
    w.Store().clock.AdvanceMs(1000);
    w.Run();
    EXPECT_EQ(w.Queued(), 0);
    // Both copies arrive under the same name in the same directory, so the folder's listing could
    // not show that there were two; the events can.
    EXPECT_EQ(server.Events("received").size(), 2u);

    // The success cleared the error: the same error a minute later is logged again.
    w.Setup(0, "", "127.0.0.1", "inbox", "", "wrong again");
    // A minute is well inside the hour for which a repeated connection error stays out of the log,
    // so a second line shows that the successful run reset that silence.
    w.Store().clock.AdvanceMs(60000);
    w.QueueReport("later.txt");
    w.Run();
    EXPECT_EQ(w.MaintCount("127.0.0.1 Error connecting to FTP server"), 2);
}

// Trying again would not help these messages, so they are dropped with a log line and the same run
// goes on to the next one. Failed connections, logins and directory changes leave a message queued
// instead.
TEST(FtpSender, MessagesThatCannotBeSentAsTheyStandAreGivenUp) {
    struct Case {
        const char* name;
        std::string fileToSend;
        std::string remoteName;
        int server;
        std::string logLine;
    };
    const Case cases[] = {
        {"the file is gone", "FTP gone.txt", "gone.txt", 0, "Could not open FTP file \"FTP gone.txt\""},
        {"a file outside the data folder", "../FTP r.txt", "r.txt", 0, "Could not open FTP file \"../FTP r.txt\""},
        {"a folder in the remote name", "FTP r.txt", "../r.txt", 0, "FTP file name refused \"../r.txt\""},
        {"a Windows folder in the remote name", "FTP r.txt", "..\\r.txt", 0, "FTP file name refused \"..\\r.txt\""},
        {"an FTP command in the remote name", "FTP r.txt", "r.txt\r\nDELE x", 0,
         "FTP file name refused \"r.txt??DELE x\""},
        {"no such setup", "FTP r.txt", "r.txt", 7, "FTP message for FTP setup 7, which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer server({}, {"inbox"});
        FtpWorld w(Accounts(server.Port()));
        w.Setup(0, "", "127.0.0.1", "inbox");
        w.Store().Write("FTP r.txt", kReport);
        // The bad entry is queued first and is a second older, so the arrival of good.txt shows
        // that it does not hold up what comes after it.
        ASSERT_GE(w.QueueEntry(core::kMessageFtp, c.fileToSend, c.remoteName, c.server), 0);
        w.QueueReport("good.txt");  // a message behind it still goes
        w.Run();
        EXPECT_EQ(w.Queued(), 0);
        EXPECT_EQ(w.MaintCount(c.logLine), 1) << w.Store().Read("maint log.txt");
        EXPECT_EQ(server.Files("inbox"), std::vector<std::string>{"good.txt"});
        // The given-up message is marked dropped in the history (the good one is the newest record).
        EXPECT_EQ(w.Queue().GetMessageStatus(1).deleted, 1);
        // The time is set for a dropped message as well, so a nonzero sentTime alone does not
        // prove delivery.
        EXPECT_NE(w.Queue().GetMessageStatus(1).sentTime, 0u);
    }
}

TEST(FtpSender, OemTransmitFilesAreUploadedFromTheirDataPart) {
    struct Case {
        const char* name;
        std::string firstRecord;
    };
    // The remote name follows the 8th comma when the file names its server, but the 7th when it
    // says DEFAULT. Neither row gives a port, so both use the default one, which Accounts sets to
    // the test server's.
    const Case cases[] = {
        {"the file names the server", "SETUP,FTP,,127.0.0.1,,inbox,clerk,secret,oem report.txt\r\n"},
        {"the first FTP setup's server", "SETUP,FTP,DEFAULT,,,,,oem report.txt\r\n"},  // after the 7th comma
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer server({}, {"inbox"});
        FtpWorld w(Accounts(server.Port()));
        w.Setup(0, "", "127.0.0.1", "inbox");
        const std::filesystem::path folder = w.Store().dir.Path() / "oem";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "oem1.txt").string();
        // Just these two lines may reach the server; the SETUP record in front of them holds the
        // destination and login and must be cut off.
        const std::string data = "LINE 1,\"A\"\r\nLINE 2\r\n";
        ASSERT_TRUE(platform::WriteFileAtomically(path, c.firstRecord + data));
        OemTransmitFolder oem(w.Store().diag, w.Store().clock, w.Store().Settings(), w.Queue());
        // Checking the file is what queues its entry. The clock then moves on a second, as in
        // QueueReport, so that the sender finds it.
        oem.CheckOemTransmitFile(path);
        ASSERT_EQ(w.Queued(), 1) << w.Store().Read("oem status log.txt");
        w.Store().clock.AdvanceMs(1000);
        w.Run();

        EXPECT_EQ(server.File("inbox/oem report.txt"), WithServerLineEnds(data));
        EXPECT_EQ(server.Events("stor").at(0).Text("type"), "a");
        EXPECT_EQ(w.Queued(), 0);
        EXPECT_FALSE(std::filesystem::exists(path)) << "the transmit file is done with";
        EXPECT_FALSE(w.Store().Exists("ftptempfile.txt"));
        EXPECT_EQ(w.MaintCount(Sent("oem report.txt", "127.0.0.1")), 1);
    }
}

// An entry whose file is gone is dropped, since there is nothing left to send. A file that is
// present but fails its checks keeps both its entry and itself, so it can still go if it is put
// right.
TEST(FtpSender, AnOemTransmitFileThatIsGoneIsGivenUpAndOneChangedSinceWaits) {
    FtpTestServer server({}, {"inbox"});
    FtpWorld w(Accounts(server.Port()));
    const std::filesystem::path folder = w.Store().dir.Path() / "oem";
    std::filesystem::create_directories(folder);
    const std::string changed = (folder / "oem2.txt").string();
    // The SETUP record has no line end, so the sender cannot tell where the record stops and the
    // data begins.
    ASSERT_TRUE(platform::WriteFileAtomically(changed, "SETUP,FTP,no record end"));
    // The remote name is empty because for this message type it comes from the file's own SETUP
    // record.
    ASSERT_GE(w.QueueEntry(core::kMessageOemFtp, (folder / "oem1.txt").string(), ""), 0);
    ASSERT_GE(w.QueueEntry(core::kMessageOemFtp, changed, ""), 0);
    w.Run();
    EXPECT_EQ(w.Queued(), 1);
    EXPECT_TRUE(std::filesystem::exists(changed));
    EXPECT_EQ(w.MaintCount("Could not open OEM transmit file \"" + (folder / "oem1.txt").string() + "\""), 1);
    EXPECT_EQ(w.MaintCount("OEM FTP transmit file \"" + changed + "\" no longer passes its checks"), 1);
    // Both files are judged before any connection is made, so the server sees no login.
    EXPECT_TRUE(server.Events("login").empty());
}

TEST(FtpSender, TlsWhenTheServerOffersItWithItsCertificateChecked) {
    const std::vector<std::string> tls = {"--tls", testsupport::TlsFixture("server.pem"),
                                          testsupport::TlsFixture("server.key"), "--tls-required"};
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string caFile;
        bool sent;
    };
    // TLS is used when the server offers it, and a certificate that cannot be verified ends the
    // attempt without falling back to plain FTP. A server that offers no TLS still gets the file
    // unencrypted, even when a CA file is set.
    const Case cases[] = {
        {"offered, the site's CA file trusts it", tls, testsupport::TlsFixture("ca.pem"), true},
        {"offered, its certificate not trusted", tls, "", false},
        {"not offered", {}, testsupport::TlsFixture("ca.pem"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer server(c.options, {"inbox"});
        FtpWorld w(Accounts(server.Port(), c.caFile));
        w.Setup(0, "", "127.0.0.1", "inbox");
        w.QueueReport();
        w.Run();
        EXPECT_EQ(w.Queued(), c.sent ? 0 : 1);
        EXPECT_EQ(server.File("inbox/" + kReportName).has_value(), c.sent);
        // An empty option list means a server without TLS, so the third row is sent but must leave
        // no TLS line in the comm log.
        const bool encrypted = c.sent && !c.options.empty();
        EXPECT_EQ(w.CommLog().find("(FTP) TLS TLSv1.") != std::string::npos, encrypted) << w.CommLog();
        if (encrypted) {
            EXPECT_TRUE(server.Events("login").at(0).json["tls"].boolean);
        }
        if (!c.sent) {
            EXPECT_EQ(w.MaintCount("127.0.0.1 Error connecting to FTP server"), 1);
            EXPECT_TRUE(w.Store().LogHasPart("FTP server \"127.0.0.1\" TLS not accepted: SSL certificate problem"))
                << w.Store().Read("maint log.txt");
            EXPECT_TRUE(server.Events("login").empty()) << "no login in the clear";
        }
    }
}

// The setup's TLS choice: "required" never logs in on a server that offers no TLS (as when the offer is
// stripped on the way), "off" stays in the clear on one that offers it; the message that waits says why.
TEST(FtpSender, TheTlsChoiceOfTheSetupDecidesWhetherTheLoginGoesInTheClear) {
    const std::vector<std::string> tls = {"--tls", testsupport::TlsFixture("server.pem"),
                                          testsupport::TlsFixture("server.key")};
    const struct {
        const char* name;
        core::TlsChoice choice;
        std::vector<std::string> options;
        bool sent;
        bool encrypted;
    } cases[] = {
        {"required, not offered", core::TlsChoice::kRequired, {}, false, false},
        {"required, offered", core::TlsChoice::kRequired, tls, true, true},
        {"off, offered", core::TlsChoice::kOff, tls, true, false},
        {"when offered, offered", core::TlsChoice::kWhenOffered, tls, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer server(c.options, {"inbox"});
        ASSERT_NE(server.Port(), 0);
        core::MakerAccounts accounts = Accounts(server.Port(), testsupport::TlsFixture("ca.pem"));
        accounts.ftpTls[1] = c.choice;  // FTP setup 2
        FtpWorld w(accounts);
        w.Setup(1, "", "127.0.0.1", "inbox");
        w.QueueReport();
        w.Run();
        EXPECT_EQ(server.File("inbox/" + kReportName).has_value(), c.sent);
        if (c.sent) {
            EXPECT_EQ(w.Queued(), 0);
            ASSERT_EQ(server.Events("login").size(), 1u);
            EXPECT_EQ(server.Events("login")[0].json["tls"].boolean, c.encrypted);
            continue;
        }
        EXPECT_EQ(w.Queued(), 1);
        EXPECT_TRUE(server.Events("login").empty()) << "no login in the clear";
        EXPECT_EQ(w.Queue().WaitReason(0), "Waiting: FTP server's TLS not accepted");
        EXPECT_TRUE(w.Store().LogHasPart("FTP server \"127.0.0.1\" TLS not accepted"))
            << w.Store().Read("maint log.txt");
    }
}

// ---- through the scheduler ----

// Tried after 1, 2, 4, 8, 16 ... seconds, at most every 5 minutes, and logged once an hour.
TEST(FtpSenderScheduling, AnUnreachableServerIsLoggedOnceAnHourWhileTriedWithBackOff) {
    // A server that takes the connection and hangs up at once: no FTP server answers there.
    testsupport::LoopbackListener listener;
    std::atomic<int> attempts{0};
    std::atomic<bool> stop{false};
    std::thread acceptor([&] {
        while (!stop) {
            const int fd = listener.Accept(50);
            if (fd < 0) continue;
            ++attempts;
            ::close(fd);
        }
    });
    {
        FtpWorld w(Accounts(listener.port()));
        w.Setup(0, "", "127.0.0.1", "inbox");
        w.QueueReport();
        w.PlugIntoScheduler();
        commtest::SchedulerWorld& s = w.Scheduler();
        const std::string line = "127.0.0.1 Error connecting to FTP server";
        s.Ticks(300);  // 30 seconds: tries at about 1, 2, 4, 8 and 16 s
        EXPECT_GE(attempts.load(), 4);
        EXPECT_LE(attempts.load(), 6);
        EXPECT_EQ(w.MaintCount(line), 1);
        EXPECT_EQ(w.Queued(), 1);

        // 59 minutes later it is still quiet; once an hour has passed, the next try (at most 5 minutes
        // later) writes it again.
        s.store->clock.AdvanceMs((3600 - 31 - 5) * 1000);
        s.Ticks(30);
        EXPECT_EQ(w.MaintCount(line), 1);
        const int before = attempts.load();
        s.Ticks(3100);
        EXPECT_EQ(w.MaintCount(line), 2);
        EXPECT_GE(attempts.load(), before + 1);
        EXPECT_LE(attempts.load(), before + 3) << "no more often than every 5 minutes";
        EXPECT_EQ(w.Queued(), 1);
    }
    stop = true;
    acceptor.join();
}

TEST(FtpSenderScheduling, AStalledUploadIsCutOffTriedAgainAndArrivesWhole) {
    // The server stops reading once 16384 bytes have come in, and it does so for the first upload
    // alone; the second goes through.
    FtpTestServer server({"--stall-after", "16384"}, {"inbox"});
    platform::FtpLimits limits;
    // One second of stalled transfer is enough to give up, which keeps the test short.
    limits.lowSpeedSeconds = 1;
    FtpWorld w(Accounts(server.Port()), limits);
    w.Setup(0, "", "127.0.0.1", "inbox");
    // The text grows past 2 MiB, far beyond the stall point, and each line carries its own offset.
    // A piece that was lost, repeated or joined on by the second attempt would therefore change
    // the content.
    std::string big;
    while (big.size() < (2u << 20)) big += "\"UP  \",\"012345\",\"R\"," + std::to_string(big.size()) + "\r\n";
    w.QueueReport(kReportName, big);
    w.PlugIntoScheduler();
    commtest::SchedulerWorld& s = w.Scheduler();
    bool partialSeen = false;
    ASSERT_TRUE(s.TickUntil(
        [&] {
            // Whatever the moment, the report's own name holds nothing or the whole report.
            const std::optional<std::string> seen = server.File("inbox/" + kReportName);
            // The check runs at each tick and remembers a bad sight, because a partial file could
            // be replaced by the whole one before the test ends.
            partialSeen = partialSeen || (seen && *seen != WithServerLineEnds(big));
            return w.Queued() == 0;
        },
        600));
    EXPECT_FALSE(partialSeen);
    EXPECT_EQ(server.File("inbox/" + kReportName), WithServerLineEnds(big));
    // One stall and two stors mean that the first upload was cut off and the second began afresh.
    // The 28 in the log line is libcurl's code for an operation that timed out.
    EXPECT_EQ(server.Events("stalled").size(), 1u);
    EXPECT_EQ(server.Events("stor").size(), 2u);
    EXPECT_EQ(w.MaintCount("127.0.0.1 Error sending file - (28)"), 1);
    EXPECT_EQ(w.MaintCount(Sent(kReportName, "127.0.0.1")), 1);
}

TEST(FtpSenderScheduling, TheProgramsEndEndsAStalledUpload) {
    FtpTestServer server({"--stall-after", "16384"}, {"inbox"});
    platform::FtpLimits patient;  // would wait far longer than the test may run
    // With both limits at 100000 seconds no timeout can end the upload, so if the worker stops, it
    // is the shutdown that stopped it.
    patient.lowSpeedSeconds = 100000;
    patient.responseTimeoutSeconds = 100000;
    FtpWorld w(Accounts(server.Port()), patient);
    w.Setup(0, "", "127.0.0.1", "inbox");
    w.QueueReport(kReportName, std::string(4 << 20, 'x'));
    w.PlugIntoScheduler();
    commtest::SchedulerWorld& s = w.Scheduler();
    // Shutdown must meet an upload that already hangs, so the test waits for the server's stalled
    // event first.
    ASSERT_TRUE(s.TickUntil([&] { return !server.Events("stalled").empty(); }, 200));
    s.scheduler->Shutdown();
    // If the shutdown did not reach the running transfer, this join would block. The message was
    // not delivered, so it is still queued, and the server holds nothing under the report's own
    // name.
    s.scheduler.reset();  // joins the worker
    EXPECT_EQ(w.Queued(), 1);
    EXPECT_FALSE(server.File("inbox/" + kReportName).has_value());
}

}  // namespace
}  // namespace comm
