// The program's composition root and its simulated handheld reader, built in-process on a temp folder as a
// test builds its own program.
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
#include "program/simulated_handheld_reader.h"
#include "tags/raw_read_queue.h"
#include "tests/app/json_reader.h"
#include "tests/app/reader_test_support.h"
#include "tests/support/recording_power.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_runner.h"

namespace {

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((first + i) & 0x3F);
    return bytes;
}

struct ReaderRig {
    testsupport::TempFolder temp;
    platform::DataFolder folder{temp.Path()};
    platform::ManualClock clock{platform::LocalTime{2025, 3, 21, 9, 5, 3}};
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics{folder, clock, shell};
    testsupport::RecordingPower power;
    core::OptionsRecord options = core::OptionsForEdition(1);
    core::DeviceWaker waker{power, options};
    tags::RawReadQueue queue{diagnostics};
};

// The slots in use, oldest first as the intake takes them.
std::vector<tags::RawTagRead> Drain(tags::RawReadQueue& queue) {
    std::vector<tags::RawTagRead> reads;
    for (int slot = queue.FindNextMessageRFComm(); slot != -1; slot = queue.FindNextMessageRFComm()) {
        reads.push_back(queue.GetMessageQueRFComm(slot));
        queue.RemoveMessageRFComm(slot);
    }
    return reads;
}

TEST(ReaderSimulatedReaderTest, APullQueuesOneReadPerTagWithTheCyclesTime) {
    ReaderRig rig;
    program::SimulatedHandheldReader reader(rig.queue, rig.diagnostics, rig.clock, rig.waker);
    const std::vector<std::uint8_t> first = Bytes(20, 1);
    const std::vector<std::uint8_t> second = Bytes(20, 40);
    const std::vector<std::uint8_t> tooLong = Bytes(200, 7);
    EXPECT_EQ(reader.Pull({first, second, tooLong}), 3);
    rig.clock.AdvanceMs(5000);
    EXPECT_EQ(reader.Pull({Bytes(3, 9)}), 1);

    const std::vector<tags::RawTagRead> reads = Drain(rig.queue);
    ASSERT_EQ(reads.size(), 4u);
    const std::uint32_t pullTime = platform::SecondsSince1970(platform::LocalTime{2025, 3, 21, 9, 5, 3});
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reads[i].inUse, 1);
        EXPECT_EQ(reads[i].source, 12);
        EXPECT_EQ(reads[i].encoding, 4);
        EXPECT_EQ(reads[i].readTime, pullTime) << "one read time for every tag of a pull";
    }
    EXPECT_EQ(reads[3].readTime, pullTime + 5);
    EXPECT_EQ(reads[0].length, 20);
    EXPECT_EQ(std::vector<std::uint8_t>(reads[0].data, reads[0].data + 20), first);
    EXPECT_EQ(reads[0].data[20], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(reads[1].data, reads[1].data + 20), second);
    // A tag longer than a raw read holds keeps its first 151 bytes, then the zero byte.
    EXPECT_EQ(reads[2].length, 151);
    EXPECT_EQ(std::vector<std::uint8_t>(reads[2].data, reads[2].data + 151),
              std::vector<std::uint8_t>(tooLong.begin(), tooLong.begin() + 151));
    EXPECT_EQ(reads[2].data[151], 0);
    EXPECT_EQ(reads[3].length, 3);
    EXPECT_EQ(rig.power.Requests(), 4);

    // One hexadecimal line per tag: 20 bytes, shorter tags filled with 00.
    const std::vector<std::string> lines =
        testsupport::Lines(platform::ReadWholeFile(rig.folder.PathOf("comm log.txt")).value_or(""));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "03/21/2025 09:05:03 R (RF Reader)  01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 "
              "13 14\r");
    EXPECT_EQ(lines[3],
              "03/21/2025 09:05:08 R (RF Reader)  09 0A 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00\r");
}

TEST(ReaderSimulatedReaderTest, AFullQueueDropsTheRestAndAClosedReaderReadsNothing) {
    ReaderRig rig;
    program::SimulatedHandheldReader reader(rig.queue, rig.diagnostics, rig.clock, rig.waker);
    std::vector<std::vector<std::uint8_t>> tags(105, Bytes(20, 3));
    EXPECT_EQ(reader.Pull(tags), 100);
    EXPECT_EQ(rig.queue.Count(), 100);
    reader.Close();
    reader.Close();
    EXPECT_EQ(reader.Pull({Bytes(20, 3)}), 0);
    EXPECT_EQ(rig.queue.Count(), 100);
}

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
              "03/21/2025 09:06:02  Program closed\r\n");
    // After the quit nothing runs any more.
    EXPECT_EQ(program.Read({track}).queued, 0);
}

}  // namespace
