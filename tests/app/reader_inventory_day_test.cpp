// A clerk's whole day through the headless program's script: two tracks walked with the reader, a car whose
// tag carries the wrong initial put right by hand in the track view, three cars moved to the other track,
// both tracks sent to the host, and the message status looked at before and after the sending.
#include <gtest/gtest.h>

#include "tests/app/reader_test_support.h"
#include "tests/comm/scripted_host.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::StateVehicle;
using readertest::TrackTag;

// The rows of the message status list of the dialog event, as shown.
std::vector<std::string> MessageRows(const jsontest::Value& dialog) {
    std::vector<std::string> rows;
    for (const jsontest::Value& control : dialog["controls"].items) {
        if (control["label"].text != "Messages") continue;
        for (const jsontest::Value& row : control["choices"].items) rows.push_back(row.text);
    }
    return rows;
}

std::vector<jsontest::Value> DialogsNamed(const ReaderRun& run, const std::string& name) {
    std::vector<jsontest::Value> found;
    for (const jsontest::Value& e : run.Of("dialog")) {
        if (e["name"].text == name) found.push_back(e);
    }
    return found;
}

TEST(ReaderInventoryDayTest, TwoTracksWalkedMendedMovedSentAndTheirMessagesShown) {
    ReaderSession session;
    commtest::ScriptedHost host(std::vector<commtest::HostSession>{{"ACK\r\n", "ACK\r\n"}, {"ACK\r\n", "ACK\r\n"}});
    ASSERT_EQ(session.RunScript("quit\n").status, 0);
    const testsupport::ToolRun setup = testsupport::RunTool(
        {"setup", "--unchecked", "--from", session.DataDir(), "--out", session.DataDir(),
         "hostSetup.serverIpAddress=127.0.0.1", "hostSetup.serverPort=" + std::to_string(host.port())});
    ASSERT_EQ(setup.status, 0) << setup.err;

    using readertest::Railcar;
    const std::string script =
        // Track 201: four cars, the third tag programmed with "UO" for "UP"; not sent at its end.
        "read " + TrackTag('N', 5, "201") + "\n" +                                //
        "read " + Railcar("UP", 1001) + "\nread " + Railcar("UP", 1002) + "\n" +  //
        "read " + Railcar("UO", 1003) + "\nread " + Railcar("UP", 1004) + "\n" +  //
        "answer No\nread " + TrackTag('N', 55, "201") + "\n" +                    //
        // Track 301: two cars.
        "read " + TrackTag('N', 5, "301") + "\n" +                                    //
        "read " + Railcar("CSXT", 3001) + "\nread " + Railcar("CSXT", 3002) + "\n" +  //
        "answer No\nread " + TrackTag('N', 55, "301") + "\n" +                        //
        // The wrong car: the right one entered before it by hand, with a one-letter slip first, then the
        // wrong one deleted.
        "fill Track \"201 - 004\"\nanswer Track\n"
        "fill \"Rail Vehicles\" \"UO  1003\"\nanswer Add\n"
        "fill \"Vehicle Initial\" u\nfill \"Vehicle Number\" 1003\nanswer OK\nanswer OK\n"
        "fill \"Vehicle Initial\" up\nanswer OK\n"
        "fill \"Rail Vehicles\" \"UO  1003\"\nanswer Delete\nanswer Yes\n"
        "answer Return\nanswer Return\n"
        "menu 40032\nstate\n"
        // Three cars of 201 to the end of 301.
        "fill Track \"201 - 004\"\nanswer Track\n"
        "fill \"Rail Vehicles\" \"UP  1002\" \"UP  1003\" \"UP  1004\"\nanswer \"Move Selected\"\n"
        "fill Track \"301 - 002\"\nanswer Track\n"
        "answer \"Add to Bottom\"\nanswer Return\nanswer Return\n"
        "menu 40051\nstate\n"
        // Both tracks sent to the host: 201, the first listed, then 301 chosen in the list.
        "fill \"Send to Corvane\" 1\nanswer Send\n"
        "menu 40040\n"
        "fill Track 301\nanswer Track\nfill \"Send to Corvane\" 1\nanswer Send\n"
        "menu 40040\n"
        // The messages waiting, then sent.
        "fill Show \"Show Not Sent\"\nanswer Show\nanswer Return\nmenu 40050\n"
        "settle 20\n"
        "fill Show \"Show Sent\"\nanswer Show\nanswer Return\nmenu 40050\n"
        "state\nquit\n";
    const ReaderRun run = session.RunScript(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.Of("warning").empty()) << run.out;
    host.Join();

    // The slip was refused, the wrong car asked about before it went.
    const std::vector<std::string> boxes = run.BoxTexts();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Illegal vehicle initial."), boxes.end());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Are you sure you want to delete this railcar?"), boxes.end());

    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 3u);
    using V = std::vector<std::string>;
    auto ids = [](const jsontest::Value& state, const std::string& track) {
        V found;
        for (const StateVehicle& v : readertest::VehiclesOf(state, track)) found.push_back(v.id);
        return found;
    };
    EXPECT_EQ(ids(states[0], "201"), (V{"UP  1001", "UP  1002", "UP  1003", "UP  1004"})) << "mended in place";
    EXPECT_EQ(ids(states[1], "201"), V{"UP  1001"});
    EXPECT_EQ(ids(states[1], "301"), (V{"CSXT3001", "CSXT3002", "UP  1002", "UP  1003", "UP  1004"}));
    EXPECT_TRUE(states[2]["outputQueue"].items.empty()) << "both sent";

    // The reports the host received: one per track, with the track's cars as they stood.
    const std::string first = host.Received(0);
    const std::string second = host.Received(1);
    EXPECT_NE(first.find("\"UP  \",\"001001\""), std::string::npos) << first;
    EXPECT_EQ(first.find("\"001002\""), std::string::npos) << "moved away before the send: " << first;
    for (const char* car : {"\"CSXT\",\"003001\"", "\"CSXT\",\"003002\"", "\"UP  \",\"001002\"", "\"UP  \",\"001003\"",
                            "\"UP  \",\"001004\""}) {
        EXPECT_NE(second.find(car), std::string::npos) << car << " in " << second;
    }
    EXPECT_LT(second.find("\"003002\""), second.find("\"001002\"")) << "the moved cars after 301's own";
    EXPECT_EQ(second.find("\"UO  \""), std::string::npos) << "the wrong initial is gone";

    // The message status: both waiting before the settle, both sent after it.
    const auto status = DialogsNamed(run, "Message Status");
    ASSERT_EQ(status.size(), 4u);
    const std::vector<std::string> waiting = MessageRows(status[1]);
    ASSERT_EQ(waiting.size(), 2u) << run.out;
    EXPECT_TRUE(waiting[0].starts_with("301\tTCP\tNo\t")) << waiting[0];
    EXPECT_TRUE(waiting[1].starts_with("201\tTCP\tNo\t")) << waiting[1];
    const std::vector<std::string> sent = MessageRows(status[3]);
    ASSERT_EQ(sent.size(), 2u) << run.out;
    EXPECT_TRUE(sent[0].starts_with("301\tTCP\tYes\t")) << sent[0];
    EXPECT_TRUE(sent[1].starts_with("201\tTCP\tYes\t")) << sent[1];
}

}  // namespace
