#include "comm/bluetooth_tag_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/comm/comm_fixture.h"
#include "tests/comm/pty_device.h"

namespace comm {
namespace {

// Waits in real time (at most 10 s) for what the reader thread does.
template <typename Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A message line of the forwarders' form, 30 + n characters.
std::string MessageLine(int number, std::size_t fieldChars) {
    char head[32];
    std::snprintf(head, sizeof head, "03/07/2025 08:04,%04d,", number);
    return head + std::string(fieldChars, 'x') + "\r\n";
}

class BluetoothTagLinkTest : public ::testing::Test {
  protected:
    BluetoothTagLinkTest() {
        core::BluetoothTagSetup setup = world->Settings().GetBluetoothTagSetup();
        setup.enabled = 1;
        setup.port = 2;
        world->Settings().UpdateBluetoothTagSetup(setup);
        accounts.serialDevices[2] = device.Path().string();
    }
    ~BluetoothTagLinkTest() override { link.Shutdown(); }

    void RequireAcknowledgement() {
        core::BluetoothTagSetup setup = world->Settings().GetBluetoothTagSetup();
        setup.requireAcknowledgement = 1;
        world->Settings().UpdateBluetoothTagSetup(setup);
    }
    // Opens the port as the third tick does and takes the reader thread's "Test".
    void Open() {
        link.OpenBluetoothTagPort();
        ASSERT_EQ(device.Receive(), "Test");
    }
    // One second of the program: the clock moves on (releasing the reader's pauses), then the sender runs.
    void Second() {
        world->clock.AdvanceMs(1000);
        link.SendBluetoothTagFile();
    }
    int Queue(int number, const std::string& text) {
        const std::string name = "BTTag " + std::to_string(1000 + number).substr(1) + ".txt";
        return world->QueueTagMessage(core::kMessageBluetoothTag, number, name, &text);
    }
    core::OutputQueue& Out() { return world->store->GetOutputQueue(); }
    // Waits until the reader pauses before its next try at the port (a pause not yet over), then lets the
    // program's time run to the pause's end. False when the reader does not pause.
    bool EndReaderPause() {
        std::uint64_t end = 0;
        if (!Eventually([&] {
                const std::optional<std::uint64_t> first = world->clock.FirstWaitEndMs();
                end = first.value_or(0);
                return first && *first > world->clock.TickCountMs();
            })) {
            return false;
        }
        world->clock.AdvanceMs(static_cast<std::int64_t>(end - world->clock.TickCountMs()));
        return true;
    }
    // True while the reader pauses with its pause not yet over.
    bool ReaderPauses() const {
        const std::optional<std::uint64_t> first = world->clock.FirstWaitEndMs();
        return first && *first > world->clock.TickCountMs();
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : world->MaintLines()) n += l == line ? 1 : 0;
        return n;
    }

    std::unique_ptr<commtest::CommFixture> world = std::make_unique<commtest::CommFixture>();
    commtest::PtyDevice device{world->dir.Path() / "bt-tags"};
    core::MakerAccounts accounts;
    BluetoothTagLink link{{world->diag, world->clock, world->shell, world->Settings(), accounts, Out(), world->folder}};
};

TEST_F(BluetoothTagLinkTest, AMessageIsWrittenUpToIts101stByteAndFinishedWithoutAcknowledgements) {
    Open();
    EXPECT_TRUE(world->LogHas("Bluetooth comm port is active"));
    EXPECT_FALSE(link.PortFailed());
    const std::string line = MessageLine(3, 150);
    const int index = Queue(3, line);
    Second();
    EXPECT_EQ(device.Receive(), line.substr(0, 101));
    EXPECT_EQ(Out().GetOutMessageCount(), 0);
    EXPECT_NE(Out().GetMessageStatus(0).sentTime, 0u) << "the status list shows it sent";
    EXPECT_EQ(Out().GetMessageStatus(0).deleted, 0);
    EXPECT_EQ(Out().GetMessageStatus(0).queueIndex, index);
    EXPECT_NE(world->Read("comm log.txt").find("T (Unknown) " + line.substr(0, 101)), std::string::npos);
    EXPECT_TRUE(link.Idle());
}

TEST_F(BluetoothTagLinkTest, OnlyTheAcknowledgementOfTheMessagesOwnNumberFinishesIt) {
    RequireAcknowledgement();
    Open();
    const std::string line = MessageLine(7, 20);
    Queue(7, line);
    Second();
    ASSERT_EQ(device.Receive(), line);
    EXPECT_FALSE(link.Idle());

    // Another message's acknowledgement is taken from the queue and discarded; the wait goes on.
    device.Send("ACK,0006\r\n");
    ASSERT_TRUE(Eventually([&] { return link.ReceiveQueue().CountMessagesBTComm() == 1; }));
    Second();
    EXPECT_EQ(link.ReceiveQueue().CountMessagesBTComm(), 0);
    EXPECT_EQ(Out().GetOutMessageCount(), 1);
    EXPECT_EQ(device.Receive(), "") << "not written again while the wait goes on";

    // The line feed of the device's "\r\n" does not hide the next acknowledgement.
    device.Send("ACK,0007,OK\r\n");
    ASSERT_TRUE(Eventually([&] { return link.ReceiveQueue().CountMessagesBTComm() == 1; }));
    EXPECT_EQ(core::DataText(link.ReceiveQueue().GetMessageQueBTComm(link.ReceiveQueue().FindNextMessageBTComm())),
              "ACK,0007,OK");
    Second();
    EXPECT_EQ(Out().GetOutMessageCount(), 0);
    EXPECT_TRUE(link.Idle());
    const std::string comm = world->Read("comm log.txt");
    EXPECT_NE(comm.find("R (Unknown) ACK,0006\r\n"), std::string::npos);
    EXPECT_NE(comm.find("R (Unknown) ACK,0007,OK\r\n"), std::string::npos);
}

TEST_F(BluetoothTagLinkTest, AMessageNotAcknowledgedWithinTenSecondsIsWrittenAgain) {
    RequireAcknowledgement();
    Open();
    const std::string line = MessageLine(12, 20);
    Queue(12, line);
    Second();  // written at T
    ASSERT_EQ(device.Receive(), line);
    for (int s = 1; s <= 11; ++s) {
        Second();  // T + 11: more than 10 s have passed, the wait ends
        EXPECT_EQ(device.Receive(10), "") << "T + " << s;
    }
    EXPECT_EQ(Out().GetOutMessageCount(), 1) << "the message stays queued";
    Second();
    EXPECT_EQ(device.Receive(), line) << "and is written again";
}

TEST_F(BluetoothTagLinkTest, APortThatDisappearsIsReopenedWhenItComesBack) {
    Open();
    device.Disappear();
    ASSERT_TRUE(Eventually([&] { return link.PortFailed(); }));
    EXPECT_TRUE(Eventually([&] { return world->LogHas("BT Serial read error"); }));
    const std::string line = MessageLine(4, 10);
    Queue(4, line);
    Second();
    EXPECT_EQ(Out().GetOutMessageCount(), 1) << "nothing is sent while the port is away";

    // The reader tries again every 2 seconds of the program's time; each failed try is silent.
    for (int attempt = 0; attempt < 3; ++attempt) ASSERT_TRUE(EndReaderPause());
    // The last try has failed too: the reader pauses again before the device comes back.
    ASSERT_TRUE(Eventually([&] { return ReaderPauses(); }));
    EXPECT_TRUE(link.PortFailed());
    EXPECT_EQ(Count("Could not activate Bluetooth comm read line"), 0);

    device.Appear();
    ASSERT_TRUE(EndReaderPause());
    ASSERT_TRUE(Eventually([&] { return !link.PortFailed(); }));
    EXPECT_EQ(Count("Bluetooth comm port is active"), 2);
    Second();
    EXPECT_EQ(device.Receive(), line);
    EXPECT_EQ(Out().GetOutMessageCount(), 0);
}

TEST_F(BluetoothTagLinkTest, APortMissingAtStartIsReportedOnceAndTakenWhenItAppears) {
    device.Disappear();
    link.OpenBluetoothTagPort();
    EXPECT_TRUE(link.PortFailed());
    for (int attempt = 0; attempt < 3; ++attempt) ASSERT_TRUE(EndReaderPause());
    // The last try has failed too: the reader pauses again before the device comes back.
    ASSERT_TRUE(Eventually([&] { return ReaderPauses(); }));
    EXPECT_EQ(Count("Could not activate Bluetooth comm read line"), 1);
    device.Appear();
    ASSERT_TRUE(EndReaderPause());
    ASSERT_TRUE(Eventually([&] { return !link.PortFailed(); }));
    EXPECT_TRUE(world->LogHas("Bluetooth comm port is active"));
}

TEST_F(BluetoothTagLinkTest, ADisabledLinkLeavesThePortAlone) {
    core::BluetoothTagSetup setup = world->Settings().GetBluetoothTagSetup();
    setup.enabled = 0;
    world->Settings().UpdateBluetoothTagSetup(setup);
    link.OpenBluetoothTagPort();
    Queue(1, MessageLine(1, 5));
    Second();
    EXPECT_EQ(device.Receive(), "");
    EXPECT_EQ(world->Read("maint log.txt"), "");
    EXPECT_EQ(Out().GetOutMessageCount(), 1);
}

TEST_F(BluetoothTagLinkTest, AMessageWhoseFileIsGoneIsDroppedAndTheNextOneSent) {
    Open();
    world->QueueTagMessage(core::kMessageBluetoothTag, 1, "BTTag 0001.txt", nullptr);
    Second();
    EXPECT_TRUE(world->LogHasPart("Could not open Bluetooth file \""));
    EXPECT_TRUE(world->LogHasPart("BTTag 0001.txt\"."));
    EXPECT_EQ(Out().GetOutMessageCount(), 0);
    EXPECT_EQ(Out().GetMessageStatus(0).deleted, 1) << "given up, not sent";

    const std::string line = MessageLine(2, 5);
    Queue(2, line);
    Second();
    EXPECT_EQ(device.Receive(), line);
}

TEST_F(BluetoothTagLinkTest, TheReaderDropsZeroBytesAndALineThatNeverEnds) {
    Open();
    device.Send(std::string("AC\0K,0001\r", 10));
    ASSERT_TRUE(Eventually([&] { return link.ReceiveQueue().CountMessagesBTComm() == 1; }));
    const int slot = link.ReceiveQueue().FindNextMessageBTComm();
    EXPECT_EQ(core::DataText(link.ReceiveQueue().GetMessageQueBTComm(slot)), "ACK,0001");
    link.ReceiveQueue().RemoveMessageBTComm(slot);

    // 120 characters without a line end are thrown away: what follows starts a line of its own.
    device.Send(std::string(120, 'z'));
    ASSERT_TRUE(Eventually([&] { return world->clock.Waiters() == 1; }));  // the pause after the line
    world->clock.AdvanceMs(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the reader takes the 120 characters
    device.Send("ACK,0002\r");
    ASSERT_TRUE(Eventually([&] { return link.ReceiveQueue().CountMessagesBTComm() == 1; }));
    EXPECT_EQ(core::DataText(link.ReceiveQueue().GetMessageQueBTComm(link.ReceiveQueue().FindNextMessageBTComm())),
              "ACK,0002");
}

}  // namespace
}  // namespace comm
