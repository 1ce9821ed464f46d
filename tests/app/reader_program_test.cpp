// The headless program, built in-process on a temp folder as a test builds its own program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reader/program.h"
#include "core/housekeeping/device_waker.h"
#include "core/logs/diagnostics.h"
#include "core/settings/editions.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/power.h"
#include "tags/raw_read_queue.h"
#include "tests/app/json_reader.h"
#include "tests/app/reader_test_support.h"
#include "tests/support/recording_power.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_runner.h"

namespace {

TEST(ReaderProgramTest, ATestBuildsItsOwnProgramOnATempFolder) {
    testsupport::TempFolder temp;
    std::vector<std::string> events;
    app::ProgramObserver observer;
    observer.box = [&](const testsupport::ScriptedShell::Box& box) { events.push_back("box " + box.caption); };
    observer.screen = [&](int screen) { events.push_back("screen " + std::to_string(screen)); };
    observer.sound = [&](std::string_view name) { events.push_back("sound " + std::string(name)); };
    app::ProgramConfig config;
    config.dataDir = temp.Path() / "data";
    config.options = core::OptionsForEdition(1);
    config.startTime = platform::LocalTime{2025, 3, 21, 9, 5, 3};
    app::Program program(config, observer);
    ASSERT_TRUE(program.Start());

    // A track tag as six-bit values: "TRKN05201" and blanks.
    std::vector<std::uint8_t> track(20, 0);
    const std::string text = "TRKN05201";
    for (std::size_t i = 0; i < text.size(); ++i) track[i] = static_cast<std::uint8_t>(text[i] - 32);
    const app::ReadOutcome outcome = program.Read({track});
    EXPECT_EQ(outcome.queued, 1);
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(events, (std::vector<std::string>{"sound \\WINDOWS\\voicebeepS.WAV", "screen 4"}));

    const auto state = jsontest::Parse(program.State().Text());
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["activeTracks"]["slots"].items[0]["trackName"].text, "201");

    // Time passes only as the program is told: the reader runs from the third tick (210 ms after the start),
    // the read is handled at the fourth (310 ms), then 59.65 s.
    program.Wait(59'650);
    EXPECT_FALSE(program.Ended());
    // No answer queued: the question takes its first button, Yes.
    EXPECT_TRUE(program.QuitCommand(false));
    EXPECT_TRUE(program.Ended());
    EXPECT_EQ(events.back(), "box Quit Request");
    EXPECT_EQ(readertest::WithoutNetworkIdentityLine(
                  platform::ReadWholeFile((config.dataDir / "maint log.txt").string()).value_or("")),
              "03/21/2025 09:05:03  Start of program\r\n"
              "03/21/2025 09:05:03  Scanner is active\r\n"
              "03/21/2025 09:06:02  Program closed\r\n");
    // After the quit nothing runs any more.
    EXPECT_EQ(program.Read({track}).queued, 0);
}

}  // namespace
