// The headless program asking the reference host receiver for the time: a handheld whose clock is days
// away from the host's keeps its time and the clerk is told once; one a little off takes the host's time.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "tests/app/reader_test_support.h"
#include "tests/support/host_receiver_process.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;

// The local time that many seconds from now, as --clock takes it.
std::string LocalClockFromNow(std::int64_t seconds) {
    const std::time_t t = std::time(nullptr) + seconds;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

TEST(ReaderClockStepTest, AHostTimeDaysAwayIsRefusedAndShownOnceOneNearByIsTaken) {
    testsupport::TempFolder temp;
    std::filesystem::create_directories(temp.File("host"));
    testsupport::HostReceiverProcess host(AEI_BINARY_DIR "/app/aei-tool", temp.File("host"));
    ASSERT_NE(host.port(), 0);
    const struct {
        const char* what;
        std::int64_t ahead;  // the handheld's clock ahead of the host's (the machine's)
        bool refused;
    } cases[] = {
        {"ten days ahead", 10 * 86400, true},
        {"an hour ahead", 3600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderSession session;
        ASSERT_EQ(session.RunScript("quit\n").status, 0);
        const testsupport::ToolRun setup =
            testsupport::RunTool({"setup", "--unchecked", "--from", session.DataDir(), "--out", session.DataDir(),
                                  "hostSetup.serverIpAddress=127.0.0.1",
                                  "hostSetup.serverPort=" + std::to_string(host.port()), "setup.ClockSource=1"});
        ASSERT_EQ(setup.status, 0) << setup.err;

        // Requests at 12 and 924 seconds.
        const ReaderRun run = session.RunScript("wait 1000\nquit\n", {}, LocalClockFromNow(c.ahead));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string maint = session.ReadData("maint log.txt");
        const std::vector<std::string> refusals =
            readertest::LinesWith(maint, "Time from the host software not applied: ");
        std::vector<std::string> boxes;
        for (const jsontest::Value& box : run.Of("box")) {
            if (box["caption"].text == "Automatic Clock Update") boxes.push_back(box["text"].text);
        }
        if (c.refused) {
            EXPECT_EQ(refusals.size(), 2u) << maint;
            ASSERT_EQ(boxes.size(), 1u) << run.out;
            EXPECT_TRUE(boxes[0].starts_with("The time received from the host software (")) << boxes[0];
            EXPECT_NE(boxes[0].find("The clock was not changed; if it is wrong, set it by hand."), std::string::npos);
            EXPECT_TRUE(readertest::LinesWith(maint, "clock set to").empty()) << maint;
        } else {
            EXPECT_TRUE(refusals.empty()) << maint;
            EXPECT_TRUE(boxes.empty()) << run.out;
            EXPECT_EQ(readertest::LinesWith(maint, "System clock set to").size(), 2u) << maint;
        }
    }
}

}  // namespace
