// The headless program sending a finished track over the host link while the clerk goes on reading tags.
#include <gtest/gtest.h>

#include "tests/app/reader_test_support.h"
#include "tests/comm/scripted_host.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::TrackTag;

// Points the session's device at a host: its first start writes the setup file, the office sets the host
// with aei-tool setup, the next start loads it.
void PointAtHost(ReaderSession& session, int port) {
    ASSERT_EQ(session.RunScript("quit\n").status, 0);
    const testsupport::ToolRun setup =
        testsupport::RunTool({"setup", "--unchecked", "--from", session.DataDir(), "--out", session.DataDir(),
                              "hostSetup.serverIpAddress=127.0.0.1", "hostSetup.serverPort=" + std::to_string(port)});
    ASSERT_EQ(setup.status, 0) << setup.err;
}

TEST(ReaderHostLinkTest, ATrackGoesToTheHostWhileTagsAreRead) {
    ReaderSession session;
    // The host takes three seconds over the file; the sender starts within two seconds of the track's end, so
    // the reads below happen while it works.
    commtest::ScriptedHost host(std::vector<commtest::HostSession>{{"ACK\r\n", "ACK\r\n", false, 3000}});
    PointAtHost(session, host.port());

    const ReaderRun run = session.RunScript("read " + TrackTag('N', 5, "201") + "\nwait 2\n" +                  //
                                            "read " + readertest::Railcar("UP", 1001) + "\nwait 2\n" +          //
                                            "read " + readertest::Railcar("UP", 1002) + "\nwait 2\n" +          //
                                            "answer Yes\nfill \"Send to Corvane\" 1\nanswer Send\nanswer OK\n"  //
                                            "read " +
                                            TrackTag('N', 55, "201") + "\n" +           //
                                            "wait 2.2\n" +                              // the sender has begun
                                            "read " + TrackTag('N', 5, "301") + "\n" +  //
                                            "read " + readertest::Railcar("CSXT", 3001) + "\n" +  //
                                            "read " + readertest::Railcar("CSXT", 3002) + "\n" +  //
                                            "state\nsettle 20\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.Of("warning").empty()) << run.out;
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
    host.Join();

    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 2u);
    ASSERT_EQ(states[0]["outputQueue"].items.size(), 1u) << "still on its way while 301 was read";
    EXPECT_EQ(states[0]["outputQueue"].items[0]["type"].number, 6);
    EXPECT_TRUE(states[1]["outputQueue"].items.empty()) << "sent once the senders settled";
    EXPECT_EQ(readertest::VehiclesOf(states[1], "301").size(), 2u);

    const std::string received = host.Received(0);
    EXPECT_TRUE(received.starts_with("PORTABLE,")) << received;
    EXPECT_NE(received.find("\"UP  \",\"001001\""), std::string::npos) << received;
    EXPECT_NE(received.find("\"UP  \",\"001002\""), std::string::npos) << received;
    EXPECT_NE(received.find("FIN,\""), std::string::npos);
    EXPECT_NE(session.ReadData("comm log.txt").find("R (TCP/IP) ACK"), std::string::npos);
}

}  // namespace
