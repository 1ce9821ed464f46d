// Track inventories started and ended by track tags, through scripts run by the built aei-reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::TrackTag;

struct OrientationCase {
    const char* name;
    char startLetter;
    int startNumber;
    char endLetter;
    int endNumber;
    int runningOrientation;  // given to the vehicles while the inventory runs
    int endOrientation;      // stored in the track at the end
    const char* startLine;   // the tag data log's "TRK" lines
    const char* endLine;
};

TEST(ReaderTracksTest, TheTwoTrackTagsNumbersGiveTheTracksOrientation) {
    const std::vector<OrientationCase> cases = {
        {"05 then 55", 'N', 5, 'N', 55, 1, 1, R"(TRK,"201","North-South","05","no spots","none")",
         R"(TRK,"201","North-South","55","no spots","none")"},
        {"55 then 05", 'N', 55, 'N', 5, 2, 2, R"(TRK,"201","North-South","55","no spots","none")",
         R"(TRK,"201","North-South","05","no spots","none")"},
        {"20 and 20", 'W', 20, 'W', 20, 3, 3, R"(TRK,"201","West-East","20","no spots","none")",
         R"(TRK,"201","West-East","20","no spots","none")"},
        {"70 and 70", 'W', 70, 'W', 70, 4, 4, R"(TRK,"201","West-East","70","no spots","none")",
         R"(TRK,"201","West-East","70","no spots","none")"},
    };
    const std::string car = readertest::Railcar("UP", 12345);
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderSession session;
        const ReaderRun run = session.RunScript(
            "read " + TrackTag(c.startLetter, c.startNumber, "201") + "\n" + "read " + car + "\n" + "state\n" +  //
            "answer No\n" +  // not sent
            "read " + TrackTag(c.endLetter, c.endNumber, "201") + "\n" + "state\nquit\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto states = run.Of("state");
        ASSERT_EQ(states.size(), 2u);

        // While it runs: slot 1 holds the track (created by its first tag) with the effective orientation.
        const jsontest::Value& running = states[0]["activeTracks"]["slots"].items[0];
        EXPECT_EQ(running["trackName"].text, "201");
        EXPECT_EQ(running["orientation"].number, c.runningOrientation);
        EXPECT_EQ(running["startNumber"].number, c.startNumber);
        const jsontest::Value* track = readertest::FindTrack(states[0], "201");
        ASSERT_NE(track, nullptr);
        ASSERT_EQ((*track)["vehicles"].items.size(), 1u);
        EXPECT_EQ((*track)["vehicles"].items[0]["orientation"].number, c.runningOrientation);

        // At the end the slot is free, the track keeps its vehicle and gets the end orientation.
        const jsontest::Value& ended = states[1];
        EXPECT_FALSE(ended["activeTracks"]["slots"].items[0]["active"].boolean);
        EXPECT_EQ(ended["activeTracks"]["lastTrackUsed"].number, -1);
        track = readertest::FindTrack(ended, "201");
        ASSERT_NE(track, nullptr);
        EXPECT_EQ((*track)["orientation"].number, c.endOrientation);
        EXPECT_EQ(readertest::VehiclesOf(ended, "201"), (std::vector<readertest::StateVehicle>{{"UP  12345", 1, -1}}));

        // The end offers the transmission; answered No, nothing is queued.
        const auto boxes = run.Of("box");
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]["caption"].text, "End Track Inventory");
        EXPECT_EQ(boxes[0]["text"].text, "Do you want to transmit 201 track's inventory?");
        EXPECT_EQ(boxes[0]["answer"].text, "No");
        EXPECT_TRUE(ended["outputQueue"].items.empty());

        const std::string tagLog = session.ReadData("tag data.txt");
        const auto trkLines = readertest::LinesWith(tagLog, "TRK,");
        ASSERT_EQ(trkLines.size(), 2u) << tagLog;
        EXPECT_NE(trkLines[0].find(c.startLine), std::string::npos) << trkLines[0];
        EXPECT_NE(trkLines[1].find(c.endLine), std::string::npos) << trkLines[1];

        // A restart: the orientation and the vehicle were saved; no track inventory runs any more.
        const ReaderRun again = session.RunScript("state\n");
        const jsontest::Value reloaded = again.LastState();
        track = readertest::FindTrack(reloaded, "201");
        ASSERT_NE(track, nullptr);
        EXPECT_EQ((*track)["orientation"].number, c.endOrientation);
        EXPECT_EQ(readertest::VehiclesOf(reloaded, "201").size(), 1u);
        EXPECT_FALSE(reloaded["activeTracks"]["slots"].items[0]["active"].boolean);
    }
}

TEST(ReaderTracksTest, AThirdTrackIsRefusedWhileTwoRun) {
    ReaderSession session;
    const ReaderRun run =
        session.RunScript("read " + TrackTag('N', 5, "201") + "\n" + "read " + TrackTag('W', 10, "301") + "\n" +
                          "read " + TrackTag('S', 15, "401") + "\n" + "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto boxes = run.Of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["caption"].text, "Track Tag Read");
    EXPECT_EQ(boxes[0]["text"].text,
              "You must end taking inventory on one of the two active tracks before you can start taking "
              "inventory on a new track.");
    const jsontest::Value state = run.LastState();
    const auto& slots = state["activeTracks"]["slots"].items;
    EXPECT_EQ(slots[0]["trackName"].text, "201");
    EXPECT_EQ(slots[1]["trackName"].text, "301");
    EXPECT_EQ(state["activeTracks"]["lastTrackUsed"].number, 1);
    // The refused tag is still logged, and nothing but its line.
    const auto trkLines = readertest::LinesWith(session.ReadData("tag data.txt"), "TRK,");
    ASSERT_EQ(trkLines.size(), 3u);
    EXPECT_NE(trkLines[2].find(R"(TRK,"401","South-North","15","no spots","none")"), std::string::npos);
    EXPECT_EQ(session.ReadData("maint log.txt").find("Data Trap"), std::string::npos);
}

TEST(ReaderTracksTest, TheTransmissionQuestionAnsweredYesOpensTheSendDialog) {
    ReaderSession session;
    const ReaderRun run = session.RunScript("read " + TrackTag('E', 1, "BOWL 7") + "\n" + "read " +
                                            readertest::Railcar("TTX", 998877) + "\n" + "answer Yes\nanswer Cancel\n" +
                                            "read " + TrackTag('E', 2, "BOWL 7") + "\n" + "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dialogs = run.Of("dialog");
    ASSERT_EQ(dialogs.size(), 1u) << run.out;
    EXPECT_EQ(dialogs[0]["name"].text, "Send Track Inventory");
    EXPECT_EQ(dialogs[0]["answer"].text, "Cancel");
    EXPECT_FALSE(dialogs[0]["default"].boolean);
    // Track names keep their inner blank; the start tag's letter gave East - West.
    const jsontest::Value state = run.LastState();
    const jsontest::Value* track = readertest::FindTrack(state, "BOWL 7");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ((*track)["orientation"].number, 4);
    EXPECT_TRUE(run.Of("warning").empty());
}

TEST(ReaderTracksTest, ASentTrackShowsInTheOutputQueue) {
    ReaderSession session;
    std::filesystem::create_directories(session.DataDir());
    std::ofstream(session.DataFile("maker accounts.conf")) << "maker_ftp_server=127.0.0.1\nmaker_ftp_user=u\n";
    const ReaderRun run =
        session.RunScript("read " + TrackTag('N', 5, "201") + "\nread " + readertest::Railcar("UP", 12345) +
                          "\nanswer Yes\n" + "fill \"Send to Vantrel's FTP Server\" 1\nanswer Send\nanswer OK\n" +
                          "read " + TrackTag('N', 55, "201") + "\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.BoxTexts().back(), "Created FTP message request.");
    const jsontest::Value& state = run.LastState();
    const auto& queue = state["outputQueue"].items;
    ASSERT_EQ(queue.size(), 1u) << run.out;
    EXPECT_EQ(queue[0]["type"].number, 5);  // the maker's FTP server
    EXPECT_EQ(queue[0]["track"].text, "201");
    ASSERT_EQ(queue[0]["files"].items.size(), 1u);
    const std::string file = queue[0]["files"].items[0].text;
    EXPECT_NE(session.ReadData(file).find("UP"), std::string::npos) << file;
    EXPECT_TRUE(run.Of("warning").empty()) << run.out;
}

}  // namespace

// The site edition with its site server as the only FTP server: the track ended by its tags goes to the site
// server and is emptied, so the next day's inventory holds only the next day's cars.
TEST(ReaderTracksTest, SiteEditionTrackIsEmptiedAfterItsSiteUpload) {
    ReaderSession session;
    std::filesystem::create_directories(session.DataDir());
    std::ofstream(session.DataFile("maker accounts.conf")) << "site_ftp_server=127.0.0.1\nsite_ftp_user=u\n";
    const std::vector<std::string> code9 = {"--customer-code", "9"};
    const std::string start = "read " + TrackTag('W', 1, "1") + "\n";
    const std::string end = "read " + TrackTag('W', 60, "1") + "\nstate\nquit\n";

    const ReaderRun first = session.RunScript(
        start + "read " + readertest::Railcar("UP", 111) + "\nread " + readertest::Railcar("BN", 222) + "\n" + end,
        code9);
    ASSERT_EQ(first.status, 0) << first.err;
    const jsontest::Value& sent = first.LastState();
    const auto& queue = sent["outputQueue"].items;
    ASSERT_EQ(queue.size(), 1u) << first.out;
    EXPECT_EQ(queue[0]["type"].number, 22);
    EXPECT_TRUE(readertest::VehiclesOf(sent, "1").empty());
    EXPECT_EQ(first.BoxTexts(), std::vector<std::string>{"Are you sure you want to exit the program?"});

    const ReaderRun next =
        session.RunScript(start + "read " + readertest::Railcar("CN", 333) + "\n" + end, code9, "2025-03-22 09:05:03");
    ASSERT_EQ(next.status, 0) << next.err;
    const std::string t94 = session.ReadData("KVT T94 1 0001.txt");
    EXPECT_NE(t94.find("RRE001RCN  0000000333"), std::string::npos) << t94;
    EXPECT_EQ(t94.find("RRE002"), std::string::npos) << t94;
    EXPECT_TRUE(readertest::VehiclesOf(next.LastState(), "1").empty());
}
