// Taps and window menu commands of the headless program: the same window logic the Qt window runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderSession;
using readertest::TrackTag;

std::vector<std::int64_t> Screens(const readertest::ReaderRun& run) {
    std::vector<std::int64_t> screens;
    bool afterReadDisplay = false;
    for (const jsontest::Value& e : run.Of("screen")) {
        // The read displays of the RF reader ("Reading Tag", ...) and the screen shown again after them are
        // left out: no tap changed those.
        const bool readDisplay = e["screen"].type == jsontest::Value::Type::String;
        if (!readDisplay && !afterReadDisplay) screens.push_back(e["screen"].number);
        afterReadDisplay = readDisplay;
    }
    return screens;
}

TEST(ReaderTapTest, TapsChangeScreensAndTheMenuButtonOpensThePopup) {
    ReaderSession session;
    const readertest::ReaderRun run = session.RunScript(
        "tap 120 150\n"  // About -> active tracks (no vehicle, no spot track, no scanner, no GPS)
        "tap 120 150\n"  // -> About
        "read " +
        TrackTag('N', 1, "A1") +
        "\n"
        "tap 119 245\n"    // the Menu button: the pop-up menu of the active tracks screen the track tag showed
        "tap 120 270\n");  // below the client area: nothing
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Screens(run), (std::vector<std::int64_t>{4, 0, 4}));
    const std::vector<jsontest::Value> popups = run.Of("popup");
    ASSERT_EQ(popups.size(), 1u);
    std::vector<std::string> items;
    for (const jsontest::Value& item : popups[0]["items"].items) items.push_back(item.text);
    EXPECT_EQ(items,
              (std::vector<std::string>{"Start Track Inventory", "End Track A1's Inventory", "Manually Enter Tag Info",
                                        "Display Last Vehicle Tag", "Display Last Spot Tag", "Display Last Barcode"}));
    EXPECT_TRUE(run.Of("error").empty());
}

TEST(ReaderTapTest, WindowMenuCommandsRunHeadless) {
    ReaderSession session;
    const readertest::ReaderRun run = session.RunScript(
        "menu 40046\n"  // View / Last Tag Read with no tag read
        "answer No\n"
        "menu 40044\n"   // File / Send Communication Log to Vantrel, answered No
        "menu 40024\n"   // View / Maintenance Log: no desktop to show it
        "menu 1030\n");  // no command has that id
    const std::vector<jsontest::Value> boxes = run.Of("box");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]["caption"].text, "Request Last Tag");
    EXPECT_EQ(boxes[0]["text"].text, "There is no last tag read.");
    EXPECT_EQ(boxes[1]["caption"].text, "Request Data Transmission");
    EXPECT_EQ(boxes[1]["answer"].text, "No");
    // With no viewer the clerk is told where the log is.
    EXPECT_EQ(boxes[2]["caption"].text, "maint log.txt");
    EXPECT_EQ(boxes[2]["text"].text,
              "No viewer could open the log. The file is \"" + session.DataFile("maint log.txt") + "\".");
    EXPECT_NE(session.ReadData("maint log.txt").find("Could view \"maint log.txt\" file, Code = 1"), std::string::npos);
    const std::vector<jsontest::Value> errors = run.Of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["text"].text.find("1030"), std::string::npos);
}

}  // namespace
