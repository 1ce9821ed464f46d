// The demo of the main job: its script, made with aei-tool, runs through the built aei-reader and ends with
// both tracks inventoried, one car of them reported by the vehicle-mounted reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/reader/tag_walk.h"
#include "tests/app/reader_test_support.h"
#include "tests/comm/smtp_test_server.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/host_receiver_process.h"
#include "tools/reader_simulator_host.h"

namespace {

using readertest::ReaderRun;
using readertest::StateVehicle;

// The six-bit text of a tag built by aei-tool encode.
std::string SixBitTag(const std::vector<std::string>& encodeArgs) {
    std::vector<std::string> args = {"encode"};
    args.insert(args.end(), encodeArgs.begin(), encodeArgs.end());
    const testsupport::ToolRun run = testsupport::RunTool(args);
    for (const std::string& line : testsupport::Lines(run.out)) {
        if (line.rfind("sixbit: ", 0) == 0) return line.substr(8);
    }
    ADD_FAILURE() << "aei-tool encode printed no six-bit line: " << run.out << run.err;
    return {};
}

TEST(ReaderDemoTest, TheDemoScriptInventoriesBothTracks) {
    testsupport::TempFolder temp;
    const std::string script = temp.File("demo.script");
    const std::string make = readertest::ShellQuote(AEI_SOURCE_DIR "/demo/make_demo_script.sh") + " " +
                             readertest::ShellQuote(AEI_BINARY_DIR "/app/aei-tool") + " >" +
                             readertest::ShellQuote(script);
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::filesystem::create_directories(temp.File("data"));
    std::filesystem::create_directories(temp.File("host"));
    std::filesystem::copy_file(AEI_SOURCE_DIR "/demo/maker_accounts.conf", temp.File("data/maker accounts.conf"));

    // The yard's host software, and the handheld pointed at it from the office as the main job does: its
    // first start writes the settings for the PC, aei-tool setup sets the host, the next start loads it.
    testsupport::HostReceiverProcess host(AEI_BINARY_DIR "/app/aei-tool", temp.File("host"));
    ASSERT_NE(host.port(), 0);
    // And the yard office's mail server, which wants the handheld's login.
    mailtest::SmtpTestServer mail({"--user", "reader7", "--password", "yard pw"});
    ASSERT_NE(mail.Port(), 0);
    // And the maker's FTP server with the account of the demo's accounts file, on a port of its own.
    testsupport::FtpTestServer ftp({"--user", "demo", "--password", "demo"}, {"inventory"});
    ASSERT_NE(ftp.Port(), 0);
    std::ofstream(temp.File("data/maker accounts.conf"), std::ios::app) << "maker_ftp_port=" << ftp.Port() << "\n";
    // The vehicle-mounted reader on a pseudo-terminal, with one car in its buffer, as the handheld's "COM2:".
    tools::ReaderSimulatorOptions readerOptions;
    readerOptions.tagLines = {SixBitTag({"--format", "Railcar", "Equipment Initial=SOO", "Car Number=60123",
                                         "Side=Right", "Length=620", "Axles=4", "Bearing Code=1", "Platform Code=0"})};
    tools::ReaderSimulatorHost vehicleReader(readerOptions);
    ASSERT_EQ(vehicleReader.OpenPty(), 0);
    std::ofstream(temp.File("data/maker accounts.conf"), std::ios::app)
        << "com2_device=" << vehicleReader.DevicePath() << "\n";
    std::ofstream(temp.File("first.script")) << "quit\n";
    ASSERT_EQ(
        readertest::RunArgs({"--headless", "--data-dir", temp.File("data"), "--script", temp.File("first.script")},
                            temp.File("err.txt"))
            .status,
        0);
    const testsupport::ShellRun setup = testsupport::RunShell(
        readertest::ShellQuote(AEI_BINARY_DIR "/app/aei-tool") + " setup --from " +
        readertest::ShellQuote(temp.File("data")) + " --out " + readertest::ShellQuote(temp.File("data")) +
        " hostSetup.serverIpAddress=127.0.0.1 hostSetup.serverPort=" + std::to_string(host.port()) +
        " setup.VehicleReaderEnabled=1 emailSetup.smtpServer=127.0.0.1 emailSetup.port=" + std::to_string(mail.Port()) +
        " emailSetup.replyAddress=reader7@yard.example emailSetup.userName=reader7 'emailSetup.password=yard pw'"
        " emailSetup.sendTo.0=office@yard.example 'contactInformation.location=North Yard'");
    ASSERT_EQ(setup.status, 0);

    const ReaderRun run = readertest::RunArgs(
        {"--headless", "--data-dir", temp.File("data"), "--clock", "2025-03-21 07:00:00", "--script", script},
        temp.File("err.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.badLines.empty());
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.Of("warning").empty()) << run.out;

    const jsontest::Value& state = run.LastState();
    const std::vector<StateVehicle> on201 = readertest::VehiclesOf(state, "201");
    ASSERT_EQ(on201.size(), 5u);
    EXPECT_EQ(on201[0], (StateVehicle{"SOO 60123", 1, 0}));  // reported by the vehicle-mounted reader
    EXPECT_EQ(on201[1], (StateVehicle{"UP  12345", 2, 1}));
    EXPECT_EQ(on201[2], (StateVehicle{"TTX 998877", 3, 4}));  // the spot tag's spot 005
    EXPECT_EQ(on201[3].id, "GATX20021");
    EXPECT_EQ(on201[4].id, "NS  77001");  // read three times, stored once
    EXPECT_EQ(vehicleReader.Reader().TagLinesWaiting(), 0u);
    const std::vector<std::string> commands = vehicleReader.Reader().Commands();
    ASSERT_GE(commands.size(), 22u);
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 4),
              (std::vector<std::string>{"#01", "#00", "#01", "#505"}));
    std::vector<std::string> on301;
    for (const StateVehicle& v : readertest::VehiclesOf(state, "301")) on301.push_back(v.id);
    EXPECT_EQ(on301, (std::vector<std::string>{"BNSF4721", "CSXT300150"}));
    EXPECT_EQ(state["vehicleCount"].number, 8);  // and the end-of-train device on no track
    for (const jsontest::Value& slot : state["activeTracks"]["slots"].items) EXPECT_FALSE(slot["active"].boolean);
    EXPECT_EQ((*readertest::FindTrack(state, "201"))["orientationText"].text, "North - South");
    EXPECT_EQ((*readertest::FindTrack(state, "301"))["orientationText"].text, "West - East");
    // 201's EDI text has gone over the host link: the host stored it, and it is no longer queued.
    const std::string received = host.ReadLine();
    EXPECT_NE(received.find("\"event\":\"received\""), std::string::npos) << received;
    EXPECT_NE(received.find("\"bytes\":"), std::string::npos) << received;
    std::vector<std::filesystem::path> stored;
    for (const auto& entry : std::filesystem::directory_iterator(temp.File("host"))) stored.push_back(entry.path());
    ASSERT_EQ(stored.size(), 1u);
    std::ifstream in(stored[0], std::ios::binary);
    const std::string edi((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(edi.find("\"NS  \",\"077001\""), std::string::npos) << edi;
    EXPECT_EQ(host.Stop(), 0);
    // 301's T94 report has been e-mailed to the office, arriving as the handheld wrote it ...
    const std::vector<mailtest::Received> mails = mail.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Text("login"), "reader7");
    EXPECT_EQ(mails[0].Recipients(), std::vector<std::string>{"office@yard.example"});
    ASSERT_EQ(mails[0].AttachmentCount(), 1u);
    EXPECT_EQ(mails[0].Attachment(0)["filename"].text, "KVT T94 301 0000.txt");
    EXPECT_EQ(mails[0].AttachmentData(0), temp.Read("data/KVT T94 301 0000.txt"));
    EXPECT_NE(mails[0].Text("body").find("for track \"301\" at location \"North Yard\""), std::string::npos)
        << mails[0].Text("body");
    // ... and uploaded to the maker's FTP server, with the server's line ends (an ASCII upload).
    EXPECT_EQ(ftp.Files("inventory"), std::vector<std::string>{"KVT T94 301 0000.txt"});
    EXPECT_EQ(ftp.File("inventory/KVT T94 301 0000.txt"),
              testsupport::WithServerLineEnds(temp.Read("data/KVT T94 301 0000.txt")));
    EXPECT_TRUE(state["outputQueue"].items.empty()) << run.out;

    // The main job prints the state as a table with the demo's own reader.
    std::ofstream(temp.File("transcript.jsonl")) << run.out;
    const std::string show = "python3 " + readertest::ShellQuote(AEI_SOURCE_DIR "/demo/show_state.py") + " <" +
                             readertest::ShellQuote(temp.File("transcript.jsonl")) + " >" +
                             readertest::ShellQuote(temp.File("table.txt"));
    ASSERT_EQ(std::system(show.c_str()), 0);
    const std::string table = temp.Read("table.txt");
    EXPECT_NE(table.find("Track 201 (North - South, uses spots): 5 vehicle(s)"), std::string::npos) << table;
    EXPECT_NE(table.find("Running track inventories: none"), std::string::npos) << table;
}

}  // namespace

namespace {

TEST(ReaderDemoTest, TheRestOfTheWalkForTheWindowReadsTrack401ItsCarsAndItsEnd) {
    testsupport::TempFolder temp;
    const std::string walkFile = temp.File("walk.txt");
    const std::string make = readertest::ShellQuote(AEI_SOURCE_DIR "/demo/make_demo_script.sh") + " " +
                             readertest::ShellQuote(AEI_BINARY_DIR "/app/aei-tool") + " --walk >" +
                             readertest::ShellQuote(walkFile);
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string error;
    const std::optional<app::TagWalk> walk = app::TagWalk::Load(walkFile, error);
    ASSERT_TRUE(walk) << error;
    EXPECT_EQ(walk->Left(), 6u);

    // The same pulls headless, one read each (the walk's lines are the read command's words); the track's
    // end is answered as a clerk would, sending nothing.
    std::string script;
    for (const std::string& line : testsupport::Lines(temp.Read("walk.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        script += "wait 5\n";
        if (line.find("TRKE65401") != std::string::npos) script += "answer No\n";
        script += "read " + line + "\nstate\n";
    }
    readertest::ReaderSession session;
    const ReaderRun run = session.RunScript(script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<jsontest::Value> states = run.Of("state");
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(readertest::VehiclesOf(states[0], "401").size(), 0u) << "the first pull opens the track";
    EXPECT_EQ(readertest::VehiclesOf(states[4], "401").size(), 5u) << "four cars and a locomotive";
    // The last pull is the track's second tag: its end is asked (and refused here, so the track stays).
    const std::vector<jsontest::Value> boxes = run.Of("box");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back()["answer"].text, "No") << boxes.back()["text"].text;
    EXPECT_TRUE(run.Of("error").empty());
    EXPECT_TRUE(run.Of("warning").empty());
}

}  // namespace
