#include "devices/vehicle_reader_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/housekeeping/device_waker.h"
#include "core/queues/line_queues.h"
#include "tests/devices/device_test_support.h"
#include "tests/support/recording_power.h"
#include "tests/support/store_fixture.h"
#include "tests/tags/tag_test_support.h"
#include "tools/reader_simulator_host.h"

namespace devices {
namespace {

struct HandledTag {
    std::string handler;
    core::DecodedTagRecord tag;
    std::string line;
};

class RecordingHandlers final : public inventory::VehicleReaderTagHandlers {
  public:
    void TessaroNewCarTagRead(const core::DecodedTagRecord& tag, const core::ReceiveQueueEntry& line) override {
        handled.push_back({"car", tag, std::string(core::DataText(line))});
    }
    void TessaroNewNotCarTagRead(const core::DecodedTagRecord& tag, const core::ReceiveQueueEntry& line) override {
        handled.push_back({"other", tag, std::string(core::DataText(line))});
    }
    std::vector<HandledTag> handled;
};

class VehicleReaderLinkTest : public ::testing::Test {
  protected:
    VehicleReaderLinkTest()
        : store(std::make_unique<testsupport::StoreFixture>()),
          lines(store->diag),
          sim(tools::ReaderSimulatorOptions{}),
          devicePath(store->dir.File("rfcomm2")) {
        EXPECT_EQ(sim.OpenPty(), 0);
        // The port is reached through a name that outlives the device, as a Bluetooth serial device is.
        std::filesystem::create_symlink(sim.DevicePath(), devicePath);
        formats.BuildTagFormats(options.CustomerCode);
        link = std::make_unique<VehicleReaderLink>(VehicleReaderLink::Parts{lines, store->diag, store->Settings(),
                                                                            store->clock, waker, store->shell, options,
                                                                            formats, decoder, handlers, devicePath});
    }
    ~VehicleReaderLinkTest() override {
        link.reset();
        if (HasFailure())
            std::cerr << "comm log:\n" << store->Read("comm log.txt") << "maint log:\n" << store->Read("maint log.txt");
    }

    // Until the reader has answered every command on the wire and the receive thread has cut every answer
    // into lines, or waits for a later time of the program's clock.
    void Settle() {
        ASSERT_TRUE(devicetest::Settle(
            store->clock,
            [&] {
                if (sim.BytesRead() + sentLost != link->BytesSent()) return false;
                // The byte count before the activity: the thread counts a read's bytes only once it cuts
                // them, so Reading seen after the count means those bytes are cut and queued. Seen the
                // other way round, Reading may be that of the read that is just returning with them.
                const bool allReceived = link->BytesReceived() + receivedLost == sim.BytesWritten();
                const ReceiveActivity activity = link->Activity();
                if (activity == ReceiveActivity::Pausing || activity == ReceiveActivity::Retrying) {
                    const auto end = store->clock.FirstWaitEndMs();
                    return end && *end > store->clock.TickCountMs();
                }
                return activity == ReceiveActivity::Reading && allReceived;
            },
            [] { return false; }));
    }
    // After the port was closed under bytes on the wire (and before new commands): what was lost then is
    // not waited for.
    void ForgetLostBytes() {
        sentLost = link->BytesSent() - sim.BytesRead();
        receivedLost = sim.BytesWritten() - link->BytesReceived();
    }
    // One 100 ms timer tick with the link switched off: the scheduler does not run the link.
    void TickSwitchedOff() {
        Settle();
        store->clock.AdvanceMs(100);
    }
    // One 100 ms timer tick with the link switched on.
    void Tick() {
        Settle();
        link->VehicleReaderTick();
        store->clock.AdvanceMs(100);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    // Ticks until the reader has received `count` commands (at most `limit` ticks).
    bool TickUntilCommands(std::size_t count, int limit = 2000) {
        for (int i = 0; i < limit && Commands().size() < count; ++i) Tick();
        Settle();
        return Commands().size() >= count;
    }
    // What the reader has received, once it has read everything sent.
    std::vector<std::string> Commands() {
        Settle();
        return sim.Reader().Commands();
    }
    std::vector<std::string> SentLog() const {
        return devicetest::LogLines(store->dir, "comm log.txt", " T (Bexlor) ");
    }
    std::vector<std::string> ReceivedLog() const {
        return devicetest::LogLines(store->dir, "comm log.txt", " R (Bexlor) ");
    }
    // The link as if every sequence had just run: the next tick polls.
    void SkipToPolling() {
        // Past the first ticks, in which the unsigned poll test is always true.
        for (int i = 0; i < 10; ++i) link->RunVehicleReaderCommands();
        const std::uint32_t now = platform::LocalStamp32(store->clock);
        VehicleReaderStatus status = link->GetReaderStatus(0);
        status.lastContactTime = now;
        status.lastConfigTime = now;
        status.lastClockSetTime = now;
        link->UpdateReaderStatus(0, status);
    }
    std::string FrequencyCommand() {
        const int index = store->Settings().Readers().GetReaderData(0).frequencyIndex;
        return "#647" + std::string(core::TextOf(store->Settings().Readers().GetFrequencyCommands(index).command));
    }

    std::unique_ptr<testsupport::StoreFixture> store;
    core::OptionsRecord options = core::DefaultOptionsRecord();
    testsupport::RecordingPower power;
    core::DeviceWaker waker{power, options};
    core::VehicleReaderLineQueue lines;
    tags::TagFormatTable formats{store->diag};
    tags::TagDecoder decoder{formats, store->diag};
    RecordingHandlers handlers;
    tools::ReaderSimulatorHost sim;
    std::string devicePath;
    const std::string railcar = tagtest::ReferenceRailcar().SixBitText();
    std::unique_ptr<VehicleReaderLink> link;
    std::uint64_t sentLost = 0;
    std::uint64_t receivedLost = 0;
};

TEST_F(VehicleReaderLinkTest, StartUpRunsLinkCheckDailyConfigurationClockSettingThenPolls) {
    store->clock.Set(platform::LocalTime{2025, 3, 21, 9, 5, 3});
    link->StartVehicleReaderLink();
    EXPECT_EQ(link->GetReaderStatus(0).portFailed, 0);
    EXPECT_TRUE(store->LogHas("Bluetooth Tessaro comm port is active"));
    ASSERT_TRUE(TickUntilCommands(24));

    char value644[16];
    std::snprintf(value644, sizeof value644, "#644%02X", store->Settings().Readers().GetReaderData(0).value644);
    const std::vector<std::string> expected = {
        "#01",    "#00",  // link check
        "#01",    "#505",  "#613", FrequencyCommand(),
        value644, "#452",  "#302", "#311",  // daily configuration
        "#6170",  "#6401", "#621", "#67F",
        "#442",   "#63",   "#00",  //
        "#01",                     // clock setting
    };
    const std::vector<std::string> commands = Commands();
    ASSERT_GE(commands.size(), expected.size() + 3);
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + expected.size()), expected);
    // The time and date go out as the handheld's clock shows them when they are sent.
    const std::string time = commands[expected.size()];
    const std::string date = commands[expected.size() + 1];
    EXPECT_EQ(time.substr(0, 3), "#20");
    EXPECT_EQ(time.size(), 11u);
    EXPECT_EQ(time.substr(3, 3), "09:");
    EXPECT_EQ(date, "#2103/21/25");
    EXPECT_EQ(commands[expected.size() + 2], "#00");
    for (std::size_t i = expected.size() + 3; i < commands.size(); ++i) EXPECT_EQ(commands[i], "\x05");

    const core::ReaderDataRecord data = store->Settings().Readers().GetReaderData(0);
    EXPECT_EQ(core::TextOf(data.version), "2.15");
    EXPECT_EQ(data.versionNumber, 215);
    EXPECT_EQ(core::TextOf(data.serial), "SN 1234\r\n");
    EXPECT_EQ(link->GetReaderStatus(0).linkState, 5);

    // Polls follow about every 0.6 s and are not logged; the link check comes back every 30 seconds.
    const std::size_t before = Commands().size();
    Ticks(60);
    Settle();
    const std::vector<std::string> later = Commands();
    const auto polls = std::count(later.begin() + static_cast<std::ptrdiff_t>(before), later.end(), "\x05");
    EXPECT_GE(polls, 6);
    EXPECT_LE(polls, 10);
    const std::vector<std::string> sent = SentLog();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "\x05"), 0) << "polls are not logged";
    const std::vector<std::string> received = ReceivedLog();
    EXPECT_EQ(std::count(received.begin(), received.end(), "#Done"), 19) << "the polls' #Done are not logged";
    Ticks(300);
    Settle();
    const std::vector<std::string> all = Commands();
    EXPECT_GE(std::count(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(), "#01"), 1);
}

TEST_F(VehicleReaderLinkTest, ReaderThatNeverAnswersIsNoCommAndTriedAgainFifteenSecondsLater) {
    sim.Reader().SetSilent(true);
    link->StartVehicleReaderLink();
    store->shell.SetCurrentScreen(4);
    Tick();
    ASSERT_EQ(Commands(), std::vector<std::string>{"#01"});
    Ticks(50);
    EXPECT_EQ(link->GetReaderStatus(0).linkState, 0) << "the reply may come until the 50th tick";
    const std::uint32_t failedAt = platform::LocalStamp32(store->clock);  // the time the next tick sees
    Tick();
    EXPECT_EQ(link->GetReaderStatus(0).linkState, 4);
    EXPECT_EQ(link->GetReaderStatus(0).lastContactTime, failedAt - 15);
    EXPECT_EQ(link->GetReaderStatus(0).commandState, 0);
    EXPECT_EQ(store->shell.CurrentScreen(), 0) << "the About screen shows VEH Reader: No Comm";
    const std::vector<std::string> sent = SentLog();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "Comm watchdog");
    EXPECT_EQ(Commands(), std::vector<std::string>{"#01"}) << "no #00 after a link check without an answer";

    // While the reader does not answer, no other sequence starts: the link check comes back once the last
    // contact is more than 30 seconds old, in the first second more than 15 seconds after the failure.
    std::uint32_t retriedAt = 0;
    while (Commands().size() < 2 && platform::LocalStamp32(store->clock) < failedAt + 60) {
        retriedAt = platform::LocalStamp32(store->clock);
        Tick();
    }
    EXPECT_EQ(retriedAt, failedAt + 16);
    EXPECT_EQ(link->GetReaderStatus(0).commandState, 2);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"#01", "#01"}));
}

TEST_F(VehicleReaderLinkTest, PollAnsweredByATagLineHandsTheTagOnAndFlushesTheDone) {
    link->StartVehicleReaderLink();
    SkipToPolling();
    const std::string tag = tools::TagReportLine(railcar, "2025-03-21 09:05:03.250", "12-34-1F-5");
    sim.Reader().AddTagLine(tag);
    for (int i = 0; i < 20 && handlers.handled.empty(); ++i) Tick();
    ASSERT_EQ(handlers.handled.size(), 1u);
    const HandledTag& handled = handlers.handled[0];
    EXPECT_EQ(handled.handler, "car");
    EXPECT_EQ(handled.line, tag);
    EXPECT_EQ(handled.tag.kind, 0);
    EXPECT_EQ(std::string(handled.tag.fieldText[1]), "12345");
    EXPECT_EQ(handled.tag.readerIndex, 0);
    EXPECT_EQ(handled.tag.auxValue1, 12);
    EXPECT_EQ(handled.tag.auxValue2, 34);
    EXPECT_EQ(handled.tag.auxHexValue, 31);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(handled.tag.rawData), 10), tag.substr(0, 10));
    EXPECT_EQ(link->GetReaderStatus(0).commandState, 0);
    const std::vector<std::string> rail = devicetest::LogLines(store->dir, "tag data.txt", ",RAIL,");
    ASSERT_EQ(rail.size(), 1u);
    EXPECT_EQ(rail[0].substr(0, 14), "\"51\",\"1\",\"19\",") << rail[0];

    // The next poll about 0.6 s later: the poll that handled the tag ended at the tick count of its tick, and
    // a poll starts once that count is more than five ticks old, on the seventh tick after it. The "#Done"
    // after the tag line never reaches the machine as a reply.
    const std::size_t polls = Commands().size();
    Ticks(6);
    EXPECT_EQ(Commands().size(), polls);
    Tick();
    EXPECT_EQ(Commands().size(), polls + 1);
    EXPECT_EQ(Commands().back(), "\x05");
    EXPECT_EQ(handlers.handled.size(), 1u);
    const std::vector<std::string> received = ReceivedLog();
    EXPECT_EQ(std::count(received.begin(), received.end(), tag.substr(0, tag.size() - 2)), 1);
}

TEST_F(VehicleReaderLinkTest, ReportsAreKeptCutToTheirSlotAndThoseWithoutAuxDataDropped) {
    link->StartVehicleReaderLink();
    SkipToPolling();
    const std::string longLine = "#" + railcar + "&" + std::string(200, 'T') + "\r\n";
    sim.Reader().AddTagLine(longLine);
    sim.Reader().AddTagLine("#" + railcar + "\r\n");
    sim.Reader().AddTagLine("noise on the line\r\n");  // not a report: a poll only takes lines of "#"
    for (int i = 0; i < 40 && sim.Reader().TagLinesWaiting() > 0; ++i) Tick();
    Ticks(3);
    ASSERT_EQ(handlers.handled.size(), 1u) << handlers.handled.back().line;
    EXPECT_EQ(handlers.handled[0].line, longLine.substr(0, 151));
    EXPECT_TRUE(store->LogHas("Missing aux data \"#" + railcar + "\""));
}

TEST_F(VehicleReaderLinkTest, DoneInPlaceOfCopyIsIgnoredAndTheConfigurationTimesOut) {
    sim.Reader().OverrideReply("#63", "#Done\r\n");
    link->StartVehicleReaderLink();
    ASSERT_TRUE(TickUntilCommands(16));  // up to the "#63" of the daily configuration
    ASSERT_EQ(Commands().back(), "#63");
    ASSERT_EQ(link->GetReaderStatus(0).commandState, 28);
    // The "#Done" has come and gone; the wait lasts to the deadline, 50 ticks after "#63".
    const std::uint32_t deadline = link->GetReaderStatus(0).deadlineTick;
    while (link->TickCount() < deadline) Tick();
    EXPECT_EQ(link->GetReaderStatus(0).commandState, 28) << "still waiting for #Copy";
    Tick();
    Settle();
    EXPECT_EQ(Commands().back(), "#00") << "the failed sequence closes with #00";
    EXPECT_EQ(link->GetReaderStatus(0).linkState, 4);
    EXPECT_EQ(link->GetReaderStatus(0).commandState, 0);
    EXPECT_EQ(link->GetReaderStatus(0).lastContactTime, platform::LocalStamp32(store->clock) - 15);
}

TEST_F(VehicleReaderLinkTest, ErrorAtTheEndOfTheLinkCheckSendsTheFrequencyAndRunsTheConfigurationFromTheModel) {
    sim.Reader().OverrideReply("#00", "#Error\r\n");
    link->StartVehicleReaderLink();
    ASSERT_TRUE(TickUntilCommands(5));
    const std::vector<std::string> commands = Commands();
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 5),
              (std::vector<std::string>{"#01", "#00", FrequencyCommand(), "#505", "#613"}));
    const std::vector<std::string> sent = SentLog();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "Comm error"), sent.end());
}

// A reader that answers one command of a sequence otherwise than with its reply, and what the link sends from
// that command on.
struct AnsweredOtherwise {
    const char* name;
    std::vector<std::pair<std::string, std::string>> replies;  // command, the reader's answer instead
    bool polling;                                              // the earlier sequences are done: it polls
    std::vector<std::string> sent;  // from the first of them on ("FREQUENCY": the frequency command)
    int quietTicks;                 // then that many ticks without a command
    int linkState;                  // and the link state after them (0: not looked at)
};

void PrintTo(const AnsweredOtherwise& c, std::ostream* out) { *out << c.name; }

class VehicleReaderAnsweredOtherwiseTest : public VehicleReaderLinkTest,
                                           public ::testing::WithParamInterface<AnsweredOtherwise> {};

TEST_P(VehicleReaderAnsweredOtherwiseTest, SequenceGoesOnAsTheReplyCalls) {
    const AnsweredOtherwise& c = GetParam();
    const auto named = [&](const std::string& command) {
        return command == "FREQUENCY" ? FrequencyCommand() : command;
    };
    for (const auto& [command, reply] : c.replies) sim.Reader().OverrideReply(named(command), reply);
    std::vector<std::string> expected;
    for (const std::string& command : c.sent) expected.push_back(named(command));
    link->StartVehicleReaderLink();
    if (c.polling) SkipToPolling();

    const auto run = [&] {
        const std::vector<std::string> commands = Commands();
        const auto first = std::find(commands.begin(), commands.end(), expected.front());
        return std::vector<std::string>(first, commands.end());
    };
    for (int i = 0; i < 1000 && run().size() < expected.size(); ++i) Tick();
    ASSERT_EQ(run(), expected);
    Ticks(c.quietTicks);
    EXPECT_EQ(run(), expected) << "nothing more is sent meanwhile";
    if (c.linkState != 0) {
        EXPECT_EQ(link->GetReaderStatus(0).linkState, c.linkState);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, VehicleReaderAnsweredOtherwiseTest,
    ::testing::Values(
        // An error to a poll: the link is checked and "#440" asked; its first line that is not "#Done"
        // ends the exchange with "#00".
        AnsweredOtherwise{"PollError",
                          {{"\x05", "#Error\r\n"}, {"#440", "#Done\r\nSTATUS 1\r\n"}},
                          true,
                          {"\x05", "#01", "#440", "#00"},
                          0,
                          0},
        // An error to "#440" asks for the frequency again, and the configuration goes on from the model.
        AnsweredOtherwise{"ErrorTo440",
                          {{"\x05", "#Error\r\n"}, {"#440", "#Error\r\n"}},
                          true,
                          {"\x05", "#01", "#440", "FREQUENCY", "#505", "#613"},
                          0,
                          0},
        // An error to "#6401" ends the configuration with "#63": a failure, the link checked 15 s later.
        AnsweredOtherwise{"ErrorTo6401", {{"#6401", "#Error\r\n"}}, false, {"#6401", "#63"}, 100, 4},
        // No "#Done" to a plain step of the configuration: at its deadline the sequence fails and closes
        // with "#00".
        AnsweredOtherwise{"SilenceToAPlainStep", {{"#302", ""}}, false, {"#302", "#00"}, 60, 4},
        // No answer to the frequency asked again after an error: the sequence fails without "#00".
        AnsweredOtherwise{"SilenceAfterFrequencyRetry",
                          {{"#00", "#Error\r\n"}, {"FREQUENCY", ""}},
                          false,
                          {"#01", "#00", "FREQUENCY"},
                          60,
                          4}),
    [](const ::testing::TestParamInfo<AnsweredOtherwise>& info) { return std::string(info.param.name); });

TEST_F(VehicleReaderLinkTest, PortThatDisappearsIsRetriedUntilItComesBack) {
    link->StartVehicleReaderLink();
    ASSERT_TRUE(TickUntilCommands(2));
    Ticks(3);
    ASSERT_EQ(link->GetReaderStatus(0).linkState, 5);
    store->shell.SetCurrentScreen(1);

    sim.CloseDevice();  // the Bluetooth link drops: the device node goes with it
    ASSERT_TRUE(devicetest::Settle(
        store->clock, [&] { return link->GetReaderStatus(0).portFailed == 1; }, [] { return true; }));
    ForgetLostBytes();
    EXPECT_EQ(link->GetReaderStatus(0).linkState, 4);
    EXPECT_EQ(store->shell.CurrentScreen(), 0) << "the About screen shows VEH Reader: No Bluetooth";
    EXPECT_TRUE(store->LogHas("Could not activate BT Tessaro read line"));
    const std::size_t sentBefore = Commands().size();
    Ticks(30);  // three retries, two seconds apart
    EXPECT_EQ(Commands().size(), sentBefore) << "nothing is sent while the port is gone";
    const auto lines = store->MaintLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Could not activate BT Tessaro read line"), 1)
        << "logged once for the whole series";

    ASSERT_EQ(sim.OpenPty(), 0);
    std::filesystem::remove(devicePath);
    std::filesystem::create_symlink(sim.DevicePath(), devicePath);
    for (int i = 0; i < 40 && link->GetReaderStatus(0).portFailed == 1; ++i) Tick();
    EXPECT_EQ(link->GetReaderStatus(0).portFailed, 0);
    ForgetLostBytes();
    const auto after = store->MaintLines();
    EXPECT_EQ(std::count(after.begin(), after.end(), "Bluetooth Tessaro comm port is active"), 2);
    // The link check after the failure reaches the reader on the new device.
    for (int i = 0; i < 400 && link->GetReaderStatus(0).linkState != 5; ++i) Tick();
    EXPECT_EQ(link->GetReaderStatus(0).linkState, 5);
}

TEST_F(VehicleReaderLinkTest, SwitchedOffLinkLetsGoOfThePortUntilStartedAgain) {
    link->StartVehicleReaderLink();
    ASSERT_TRUE(TickUntilCommands(2));
    link->CloseVehicleReaderPort();
    // The thread does not take the port back: another program can open it now.
    for (int i = 0; i < 30; ++i) TickSwitchedOff();
    platform::SerialPort other;
    EXPECT_TRUE(other.Open(devicePath).ok());
    other.Close();

    link->SendVehicleReaderCommand("#01\r\n");
    EXPECT_TRUE(store->LogHasPart("Bluetooth Tessaro write error, Code = "));

    link->StartVehicleReaderLink();
    EXPECT_EQ(link->GetReaderStatus(0).portFailed, 0);
    ForgetLostBytes();
    const std::size_t before = Commands().size();
    Ticks(400);  // the next link check is due 30 seconds after the last contact
    EXPECT_GT(Commands().size(), before);
}

}  // namespace
}  // namespace devices
