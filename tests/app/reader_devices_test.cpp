// The script's trigger, read, scan and key commands through the handheld's devices (the simulated RF
// reader and barcode scanner behind the real device logic), run by the built aei-reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::TrackTag;

// The "screen" events in order, numbers and read displays alike.
std::vector<std::string> Screens(const ReaderRun& run) {
    std::vector<std::string> screens;
    for (const jsontest::Value& e : run.Of("screen")) {
        const jsontest::Value& screen = e["screen"];
        // A read display arrives as a JSON string, a screen number as a JSON number. Both go into
        // one list as text, so screen 1 compares as "1".
        screens.push_back(screen.type == jsontest::Value::Type::String ? screen.text : std::to_string(screen.number));
    }
    return screens;
}

// Callers compare the whole list or its size, so an unexpected warning fails them too.
std::vector<std::string> Warnings(const ReaderRun& run) {
    std::vector<std::string> texts;
    for (const jsontest::Value& e : run.Of("warning")) texts.push_back(e["text"].text);
    return texts;
}

TEST(ReaderDevicesTest, ReadIsATriggerPullOfTheRfReader) {
    ReaderSession session;
    const std::string car = readertest::Railcar("UP", 1);
    const ReaderRun run = session.RunScript("read " + TrackTag('W', 1, "201") + "\nread " + car + "\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Warnings(run).empty()) << run.out;
    const std::vector<std::string> screens = Screens(run);
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[0], "Reading Tag");
    // Two tags were read but one vehicle is expected: the track tag names track 201 and only the
    // railcar is listed on it.
    EXPECT_EQ(readertest::VehiclesOf(run.LastState(), "201").size(), 1u);
    // The reader's thread logged each tag as it queued it (a blank and two hexadecimal digits a byte).
    EXPECT_EQ(readertest::LinesWith(session.ReadData("comm log.txt"), "R (RF Reader)  ").size(), 2u);
}

// The first read follows the release within the same second, so the first state still counts 0
// vehicles. After wait 1 the same car is read again and the second state counts 1.
TEST(ReaderDevicesTest, ReleaseWithoutATagShowsNoTagReadAndRefusesAPressInTheSameSecond) {
    ReaderSession session;
    const std::string car = readertest::Railcar("UP", 1);
    // The closing wait gives the display of the last read time to return to the vehicle screen,
    // which the check of the last entry needs.
    const ReaderRun run = session.RunScript("trigger down\ntrigger up\nread " + car + "\nstate\nwait 1\nread " + car +
                                            "\nstate\nwait 3\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> warnings = Warnings(run);
    ASSERT_EQ(warnings.size(), 1u) << run.out;
    EXPECT_EQ(warnings[0], "the reader read 0 of 1 tag(s): the trigger press was refused or the inventory failed");
    const auto states = run.Of("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["vehicleCount"].number, 0);
    EXPECT_EQ(states[1]["vehicleCount"].number, 1) << "a second later the press is taken";
    const std::vector<std::string> screens = Screens(run);
    // Two entries are copied up to begin() + 2, which must not pass the end, and the last entry
    // has to be a later one than those.
    ASSERT_GE(screens.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(screens.begin(), screens.begin() + 2),
              (std::vector<std::string>{"Reading Tag", "No Tag Read"}));
    EXPECT_EQ(screens.back(), "1") << "after the last read, back to the vehicle screen";
}

TEST(ReaderDevicesTest, ScanAttachesTheLabelToTheShownVehicleButNotWhileTheTriggerReads) {
    ReaderSession session;
    const std::string car = readertest::Railcar("UP", 7);
    const ReaderRun run = session.RunScript("read " + TrackTag('W', 1, "201") + "\nread " + car +
                                            "\nscan \"SN 4711\"\ntrigger down\nscan \"NOT READ\"\ntrigger up\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Warnings(run),
              std::vector<std::string>{"no scan started: the RF reader is reading or the scanner is not there"});
    // The first count takes in every BAR record, the next only the one with this label. Both being
    // 1 means the scan refused during the trigger press left no record.
    EXPECT_EQ(readertest::LinesWith(session.ReadData("tag data.txt"), "BAR,").size(), 1u);
    EXPECT_EQ(readertest::LinesWith(session.ReadData("tag data.txt"), "BAR,\"SN 4711\",\"\",\"\"").size(), 1u);
    EXPECT_EQ(readertest::LinesWith(session.ReadData("comm log.txt"), "R (Unknown) SN 4711").size(), 1u);
    const std::vector<std::string> screens = Screens(run);
    EXPECT_NE(std::find(screens.begin(), screens.end(), "3"), screens.end()) << "the serial numbers screen";
}

// Each key gives the displays of a press and release without a tag. The wait between them lets the
// screen return to "0" and keeps F15 clear of the second in which a press is refused. No wait
// follows F15, so the list ends on "No Tag Read".
TEST(ReaderDevicesTest, TriggerKeysWorkAsTheTrigger) {
    ReaderSession session;
    const ReaderRun run = session.RunScript("key F13 down\nkey F13 up\nwait 3\nkey F15 down\nkey F15 up\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_EQ(Screens(run),
              (std::vector<std::string>{"Reading Tag", "No Tag Read", "0", "Reading Tag", "No Tag Read"}));
}

}  // namespace
