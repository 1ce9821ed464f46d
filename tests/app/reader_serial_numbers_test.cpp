// Serial-number collection in the headless program: a collection run sent to the host with its serial
// numbers, the numbers kept over a restart, and the serial numbers screen's Menu area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/reader_test_support.h"
#include "tests/comm/scripted_host.h"
#include "tests/support/tool_runner.h"

namespace {

using jsontest::Texts;
using readertest::ReaderRun;
using readertest::ReaderSession;

// The line of the received file that begins with `start` and holds `text`, or "".
std::string LineWith(const std::string& file, const std::string& start, const std::string& text) {
    for (const std::string& line : readertest::LinesWith(file, text)) {
        if (line.rfind(start, 0) == 0) return line;
    }
    return "";
}

std::string EmptyFields(int n) {
    std::string fields;
    for (int i = 0; i < n; ++i) fields += ",\"\"";
    return fields;
}

TEST(ReaderSerialNumbersTest, ACollectionRunReachesTheHostWithItsSerialNumbers) {
    ReaderSession session;
    commtest::ScriptedHost host(std::vector<commtest::HostSession>{{"ACK\r\n", "ACK\r\n", false, 0}});
    ASSERT_EQ(session.RunScript("quit\n").status, 0);
    const testsupport::ToolRun setup = testsupport::RunTool(
        {"setup", "--unchecked", "--from", session.DataDir(), "--out", session.DataDir(),
         "hostSetup.serverIpAddress=127.0.0.1", "hostSetup.serverPort=" + std::to_string(host.port())});
    ASSERT_EQ(setup.status, 0) << setup.err;

    const ReaderRun run = session.RunScript(
        "menu 1026\n"  // Start Collecting Serial #s
        "read " +
        readertest::Railcar("UP", 1001) +
        "\n"
        "scan SN-A1\n"
        "scan SN-A2\n"
        "scan SN-A1\n"  // the vehicle has it: nothing
        "read " +
        readertest::Railcar("UP", 1002) +
        "\n"
        "scan SN-B1\n"
        "state\n"
        "answer Yes\n"  // the answers of what the end opens: its question, the send dialog, its report
        "fill \"Send to Corvane\" 1\n"
        "answer Send\n"
        "answer OK\n"
        "menu 1027\n"  // End Serial Number Collecting
        "settle 20\n"
        "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.Of("warning").empty()) << run.out;
    host.Join();

    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["activeTracks"]["slots"].items[0]["trackName"].text, "-Serial #-");
    EXPECT_EQ(states[0]["currentScreen"].number, 3) << "a scan shows the serial numbers screen";
    const jsontest::Value* track = readertest::FindTrack(states[0], "-Serial #-");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ((*track)["vehicles"].items.size(), 2u);
    EXPECT_EQ(Texts((*track)["vehicles"].items[0]["serialNumbers"]), (std::vector<std::string>{"SN-A1", "SN-A2"}));
    EXPECT_EQ(Texts((*track)["vehicles"].items[1]["serialNumbers"]), std::vector<std::string>{"SN-B1"});
    EXPECT_EQ(states[1]["activeTracks"]["slots"].items[0]["trackName"].text, "") << "the collection ended";
    EXPECT_TRUE(states[1]["outputQueue"].items.empty()) << "sent";

    bool asked = false;
    for (const jsontest::Value& box : run.Of("box")) {
        asked |= box["caption"].text == "End Serial Number Collection" &&
                 box["text"].text == "Do you want to transmit the serial numbers?" && box["answer"].text == "Yes";
    }
    EXPECT_TRUE(asked) << run.out;

    // The EDI text file the host received: one RAIL4 line per vehicle, 40 serial fields each.
    const std::string received = host.Received(0);
    EXPECT_EQ(LineWith(received, "RAIL4,", "\"001001\""),
              "RAIL4,\"1\",\"19\",\"UP  \",\"001001\",\"BAR SN-A1\",\"BAR SN-A2\"" + EmptyFields(38) + "\r")
        << received;
    EXPECT_EQ(LineWith(received, "RAIL4,", "\"001002\""),
              "RAIL4,\"2\",\"19\",\"UP  \",\"001002\",\"BAR SN-B1\"" + EmptyFields(39) + "\r")
        << received;

    // The spreadsheet of the same track, as the device would write it: 40 serial columns.
    const testsupport::ToolRun sheet =
        testsupport::RunTool({"report", "csv", "--data-dir", session.DataDir(), "--out", "-", "--track", "-Serial #-"});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    const std::vector<std::string> rows = testsupport::Lines(sheet.out);
    ASSERT_EQ(rows.size(), 3u) << sheet.out;
    std::string titles;
    for (int i = 0; i < 40; ++i) titles += ",\"" + std::to_string(i) + "\"";
    EXPECT_TRUE(rows[0].ends_with(",\"Spot\"" + titles + "\r")) << rows[0];
    EXPECT_TRUE(rows[1].ends_with(",\"SN-A1\",\"SN-A2\"" + EmptyFields(38) + "\r")) << rows[1];
    EXPECT_TRUE(rows[2].ends_with(",\"SN-B1\"" + EmptyFields(39) + "\r")) << rows[2];
}

TEST(ReaderSerialNumbersTest, TheSerialNumbersOutliveARestartAndTheScreensMenuAreaEditsThem) {
    ReaderSession session;
    ASSERT_EQ(session.RunScript("read " + readertest::Railcar("CSXT", 7) + "\nscan KEEP-1\nscan KEEP-2\nquit\n").status,
              0);

    // The next start: the serial numbers are there; the Menu area of the serial numbers screen opens the
    // edit dialog on the vehicle shown, whose "Delete" frees the chosen number.
    const ReaderRun run = session.RunScript(
        "menu 40046\n"  // Last Tag Read: the vehicle on the screen again
        "state\n"
        "scan KEEP-3\n"  // shows the serial numbers screen
        "fill \"Serial Numbers\" KEEP-1\n"
        "answer Delete\n"
        "answer Finish\n"
        "tap 60 245\n"  // left of the Menu button, within the area the screen widens it by
        "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(Texts(states[0]["displayedVehicle"]["serialNumbers"]), (std::vector<std::string>{"KEEP-1", "KEEP-2"}));
    std::vector<std::string> titles;
    for (const jsontest::Value& dialog : run.Of("dialog")) titles.push_back(dialog["name"].text);
    EXPECT_EQ(titles, (std::vector<std::string>{"Serial Number Edit", "Serial Number Edit"})) << run.out;
    EXPECT_EQ(Texts(states[1]["displayedVehicle"]["serialNumbers"]), (std::vector<std::string>{"KEEP-2", "KEEP-3"}));
}

}  // namespace
