// Each site entry edition through the headless program as a clerk works it, to the file on the server: the
// station, loading-bay and fuel-crane editions to an FTP server on 127.0.0.1, the valve edition to the host
// receiver. The office prepares each device as a user would: the first start writes its settings, aei-tool
// setup fills in the destination.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/app/reader_test_support.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/host_receiver_process.h"
#include "tests/support/regex_text.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using testsupport::FtpTestServer;
using testsupport::WithServerLineEnds;

std::vector<std::string> Edition(int code) { return {"--customer-code", std::to_string(code)}; }

// The first start of the edition, then the office's setup fields for the next start.
void PrepareDevice(ReaderSession& session, int code, const std::vector<std::string>& fields,
                   const std::string& accounts = "") {
    std::filesystem::create_directories(session.DataDir());
    if (!accounts.empty()) std::ofstream(session.DataFile("maker accounts.conf")) << accounts;
    ASSERT_EQ(session.RunScript("quit\n", Edition(code)).status, 0);
    std::vector<std::string> args = {"setup", "--unchecked", "--from", session.DataDir(), "--out", session.DataDir()};
    args.insert(args.end(), fields.begin(), fields.end());
    const testsupport::ToolRun setup = testsupport::RunTool(args);
    ASSERT_EQ(setup.status, 0) << setup.err;
}

void PrepareFtp(ReaderSession& session, int code, const FtpTestServer& server) {
    PrepareDevice(session, code,
                  {"ftpSetup1.enabled=1", "ftpSetup1.ipAddress=127.0.0.1", "ftpSetup1.port=", "ftpSetup1.path=inbox",
                   std::string("ftpSetup1.userName=") + FtpTestServer::kUser,
                   std::string("ftpSetup1.password=") + FtpTestServer::kPassword},
                  "ftp_default_port=" + std::to_string(server.Port()) + "\n");
}

void ExpectCleanRun(const ReaderRun& run) {
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.Of("warning").empty()) << run.out;
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
}

// The Send soft button (left) and the entry screen's manual entry buttons, top to bottom, of an edition with
// three of them and of one with two.
constexpr const char* kSendTap = "tap 40 240\n";
constexpr const char* kFirstOfThreeTap = "tap 120 140\n";
constexpr const char* kSecondOfThreeTap = "tap 120 172\n";
constexpr const char* kThirdOfThreeTap = "tap 120 204\n";
constexpr const char* kFirstOfTwoTap = "tap 120 172\n";

// The FTP editions: the vehicle and the site value by tag or by hand, Send, and the file as the handheld wrote
// it on the server; the entry shows "Message Sent Ok" once the FTP sender is done.
TEST(ReaderSiteEditionsTest, EachFtpEditionsEntryArrivesOnTheServer) {
    struct Case {
        const char* name;
        int code;
        std::string script;
        std::string fileName;  // a pattern
        std::string content;
        std::string screenSite;
        std::vector<std::string> popup = {};  // the items of the Menu button's pop-up menu, when tapped
    };
    const Case cases[] = {
        {"station by its tags", 15,
         "read " + readertest::Railcar("UP", 1001) + "\nwait 1\nread \"STNRACK0003         \"\nwait 1\n",
         R"(AEI \S+ 0000 210325 0905\.txt)", "\"03/21/25 09:05\",\"UP  001001\",\"RACK0003\"\r\n", "RACK0003"},
        {"loading bay by hand", 13,
         std::string("fill \"Loading Bay\" \"BAY 05\"\nanswer OK\n") + kFirstOfThreeTap +
             "fill \"Vehicle Initial\" GATX\nfill \"Vehicle Number\" 2002\nanswer OK\n" + kSecondOfThreeTap +
             "answer 1\nanswer 5\nanswer 0\nanswer 0\nanswer OK\n" + kThirdOfThreeTap,
         R"(AEI TEXT 0000 210325 0905\.txt)", "\"05\",\"GATX 002002\",\"001500\"\r\n", "BAY 05"},
        {"loading bay by a scanned bay number", 13,
         "read " + readertest::Railcar("UP", 1001) + "\nwait 1\nscan 7\nfill Gallons 300\nanswer OK\nmenu 1021\n",
         R"(AEI TEXT 0000 210325 0905\.txt)", "\"07\",\"UP   001001\",\"000300\"\r\n", "BAY 07"},
        {"fuel crane by hand and from its menu",
         14,
         std::string("fill \"Vehicle Initial\" KMR\nfill \"Vehicle Number\" 4001\nanswer OK\n") + kSecondOfThreeTap +
             "tap 120 245\nfill \"Fuel Crane\" \"CRANE 02\"\nanswer OK\nmenu 1020\n" +
             "fill Gallons 250\nanswer OK\nmenu 1021\n",
         R"(AEI TEXT 0000 210325 0905\.txt)",
         "\"02\",\"KMR  004001\",\"000250\"\r\n",
         "CRANE 02",
         {"Manually Enter Vehicle ID", "Manually Enter Loading Bay", "Manually Enter Gallons"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer server({}, {"inbox"});
        ASSERT_NE(server.Port(), 0);
        ReaderSession session;
        ASSERT_NO_FATAL_FAILURE(PrepareFtp(session, c.code, server));

        const ReaderRun run =
            session.RunScript(c.script + "state\n" + kSendTap + "state\nsettle 20\nstate\n", Edition(c.code));
        ExpectCleanRun(run);
        EXPECT_TRUE(run.BoxTexts().empty()) << run.out;
        std::vector<std::string> popup;
        for (const auto& menu : run.Of("popup")) {
            for (const auto& item : menu["items"].items) popup.push_back(item.text);
        }
        EXPECT_EQ(popup, c.popup);
        const auto states = run.Of("state");
        ASSERT_EQ(states.size(), 3u);
        EXPECT_EQ(states[0]["siteEntry"]["site"].text, c.screenSite);
        EXPECT_EQ(states[0]["siteEntry"]["status"].number, 0);
        EXPECT_EQ(states[1]["siteEntry"]["status"].number, 2) << "queued";
        EXPECT_EQ(states[2]["siteEntry"]["status"].number, 3) << "sent";
        EXPECT_EQ(states[2]["siteEntry"]["sequenceNumber"].number, 1);
        EXPECT_TRUE(states[2]["outputQueue"].items.empty());

        const std::vector<std::string> files = server.Files("inbox");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(testsupport::RegexMatch(files[0], c.fileName)) << files[0];
        EXPECT_EQ(session.ReadData(files[0]), c.content);
        EXPECT_EQ(server.File("inbox/" + files[0]), WithServerLineEnds(c.content));
    }
}

// The valve edition: the valve's track is set up in the office, the vehicle and the valve are read by tag, and
// the EDI text of the valve's track reaches the host receiver; the host's acknowledgement shows it sent.
TEST(ReaderSiteEditionsTest, AValveEntryReachesTheHostReceiver) {
    testsupport::TempFolder received;
    testsupport::HostReceiverProcess host(AEI_BINARY_DIR "/app/aei-tool", received.Path().string());
    ASSERT_NE(host.port(), 0);
    ReaderSession session;
    ASSERT_NO_FATAL_FAILURE(
        PrepareDevice(session, 12,
                      {"hostSetup.serverIpAddress=127.0.0.1", "hostSetup.serverPort=" + std::to_string(host.port()),
                       "tracks.3.inUse=1", "tracks.3.name=V012"}));

    const ReaderRun run = session.RunScript("read " + readertest::Railcar("UP", 1001) +
                                                "\nwait 1\nread \"VLVV012             \"\nwait 1\n" + kSendTap +
                                                "state\nsettle 20\nstate\n",
                                            Edition(12));
    ExpectCleanRun(run);
    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["siteEntry"]["status"].number, 2);
    EXPECT_EQ(states[0]["siteEntry"]["site"].text, "V012");
    EXPECT_EQ(states[1]["siteEntry"]["status"].number, 3);
    EXPECT_TRUE(states[1]["outputQueue"].items.empty());
    EXPECT_NE(session.ReadData("tag data.txt").find("Valve,\"V012\"\r\n"), std::string::npos);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(received.Path())) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string file = platform::ReadWholeFile(files[0].string()).value_or("");
    EXPECT_TRUE(file.starts_with("START,")) << file;
    EXPECT_NE(file.find("TRACK,\"V012\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"UP  \",\"001001\""), std::string::npos) << file;
}

// The unsent-data question through the program: a second vehicle while the first is queued is refused with
// No, and with Yes the first vehicle is kept on its station's track while the second becomes the entry.
TEST(ReaderSiteEditionsTest, TheUnsentDataQuestionKeepsOrReplacesTheEntry) {
    ReaderSession session;
    // An FTP setup that no server answers: the entry stays queued.
    ASSERT_NO_FATAL_FAILURE(
        PrepareDevice(session, 15, {"ftpSetup1.enabled=1", "ftpSetup1.ipAddress=127.0.0.1"}, "ftp_default_port=1\n"));
    const ReaderRun run = session.RunScript("read " + readertest::Railcar("UP", 1001) +
                                                "\nread \"STNRACK0001         \"\n" + kSendTap +                      //
                                                "answer No\nread " + readertest::Railcar("UP", 1002) + "\nstate\n" +  //
                                                "answer Yes\nread " + readertest::Railcar("UP", 1003) + "\nstate\n",
                                            Edition(15));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string question =
        "The information on the railcar has not been sent.  Do you want to enter new railcar information?";
    EXPECT_EQ(run.BoxTexts(), (std::vector<std::string>{question, question}));
    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["siteEntry"]["vehicle"].text, "UP  1001");
    EXPECT_EQ(states[0]["siteEntry"]["status"].number, 2);
    EXPECT_EQ(states[1]["siteEntry"]["vehicle"].text, "UP  1003");
    EXPECT_EQ(states[1]["siteEntry"]["status"].number, 0);
    const auto onStation = readertest::VehiclesOf(states[1], "RACK0001");
    ASSERT_EQ(onStation.size(), 1u);
    EXPECT_EQ(onStation[0].id, "UP  1001");
}

}  // namespace
