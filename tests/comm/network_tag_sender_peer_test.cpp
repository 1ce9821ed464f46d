/*
 * Exercises NetworkTagSender over real loopback sockets, with a NetworkTagDevice as the peer on
 * its own thread. A test starts the device first, since its port is known only then, points the
 * settings at that port, writes the tag file and sends the queued message through the fixture's
 * TcpTransfer. It then compares the result code, the bytes the device received and the log lines.
 * Stall time comes from the fixture's clock, advanced by hand, while waits for socket data run in
 * real time.
 */
#include "comm/network_tag_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "comm/send_result.h"
#include "comm/tcp_transfer.h"
#include "core/records/record_layout.h"
#include "platform/files.h"
#include "tests/comm/network_tag_device.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/settings_fixture.h"

namespace comm {
namespace {

using commtest::NetworkTagDevice;

constexpr const char* kMessage =
    "03/07/2025 08:04, 0007 \"51\",\"1\",\"19\",\"UP  \",\"12345\",\"Right\",\"600\",\"4\",\"1\",\"2\"\r\n";

// What the device has received once `size` bytes have come (waiting at most 10 s in real time).
std::string ReceivedOnceComplete(const NetworkTagDevice& device, std::size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.Received().size() < size && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return device.Received();
}

// n copies of a reply, then the last one.
std::vector<std::string> Replies(std::size_t n, const std::string& reply, const std::string& last) {
    std::vector<std::string> replies(n, reply);
    replies.push_back(last);
    return replies;
}

class NetworkTagSenderTest : public ::testing::Test {
  protected:
    // Changes only these fields of the present setup. It must run before Send, and again for each
    // new device, since every device has a port of its own.
    void PointAt(int port, bool acknowledge) {
        core::NetworkTagSetup setup = world.settings->GetNetworkTagSetup();
        setup.enabled = 1;
        setup.requireAcknowledgement = acknowledge ? 1 : 0;
        core::SetText(setup.ipAddress, "127.000.000.001");
        setup.port = port;
        world.settings->UpdateNetworkTagSetup(setup);
    }
    // A type 24 message of that number, its file written when text is given.
    core::QueuedMessage Message(int number, const char* file, const std::string* text) {
        if (text) {
            // EXPECT, as a fatal ASSERT cannot be used in a function that returns a value.
            EXPECT_TRUE(platform::WriteFileAtomically(world.dir.File(file), *text));
        }
        core::QueuedMessage q{core::MessageTicket{0, 1}, core::EmptyOutputMessage()};
        q.message.inUse = 1;
        q.message.messageType = core::kMessageNetworkTag;
        core::SetText(q.message.sourceFileName, file);
        q.message.trackIndex = number;
        return q;
    }
    int Send(const core::QueuedMessage& message) { return sender.SendNetworkTagMessage(message, transfer); }
    std::string CommLog() const { return world.dir.Read("comm log.txt"); }
    bool Logged(const std::string& part) const {
        for (const std::string& line : world.MaintLines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // world comes first: members are initialised in declaration order, and the two below are built
    // from its parts.
    testsupport::SettingsFixture world;
    TcpTransfer transfer{world.clock};
    NetworkTagSender sender{world.diag, world.folder, *world.settings};
};

TEST_F(NetworkTagSenderTest, TheAcknowledgementOfTheMessagesNumberEndsTheWait) {
    const std::string text = kMessage;
    struct Case {
        std::vector<std::string> replies;
        int result;
    };
    // Replies(10, ...) makes 11 entries: ten acknowledgements of number 6 use up the replies the
    // sender reads, so the matching one comes too late. The third case shows that text after the
    // number and a lacking line end do no harm.
    const Case cases[] = {
        {{"ACK,0007\r\n"}, kSendOk},
        {{"ACK,0006\r\n", "ACK,0007\r\n"}, kSendOk},  // another message's acknowledgement is passed over
        {{"NAK\r\n", "ACK,0007 OK"}, kSendOk},
        {Replies(10, "ACK,0006\r\n", "ACK,0007\r\n"), kSendNoAcknowledgement},  // the 11th is never read
    };
    for (const Case& c : cases) {
        NetworkTagDevice device(text.size(), c.replies);
        PointAt(device.port(), true);
        EXPECT_EQ(Send(Message(7, "TCPIPTag 0007.txt", &text)), c.result) << c.replies.size();
        EXPECT_EQ(device.Connections(), 1);
        // No wait is needed: the device replies only after reading text.size() bytes, and Send
        // returned after at least one reply.
        EXPECT_EQ(device.Received(), text) << "the file goes as it is";
    }
    EXPECT_NE(CommLog().find("R (TCP/IP) ACK,0006\r\n"), std::string::npos) << "each reply is logged";
    EXPECT_NE(CommLog().find("T (TCP/IP) " + text), std::string::npos) << "and the block sent";
}

TEST_F(NetworkTagSenderTest, WithoutAcknowledgementsTheMessageIsSentOnceWritten) {
    const std::string text = kMessage;
    NetworkTagDevice device(text.size(), {});
    PointAt(device.port(), false);
    EXPECT_EQ(Send(Message(7, "TCPIPTag 0007.txt", &text)), kSendOk);
    // With no reply to mark the end of reading, Send can return before the device has the bytes,
    // so this has to wait for them.
    EXPECT_EQ(ReceivedOnceComplete(device, text.size()), text);
}

TEST_F(NetworkTagSenderTest, ADeviceThatClosesOrFailsToAnswerGivesNoAcknowledgement) {
    const std::string text = kMessage;
    {
        NetworkTagDevice device(text.size(), {"ACK,0006\r\n"}, /*closeAfterReplies=*/true);
        PointAt(device.port(), true);
        EXPECT_EQ(Send(Message(7, "TCPIPTag 0007.txt", &text)), kSendNoAcknowledgement);
    }
    // A device that never answers: the scheduler's watchdog shuts the connection down after a minute.
    NetworkTagDevice silent(text.size(), {});
    PointAt(silent.port(), true);
    auto result = std::async(std::launch::async, [&] { return Send(Message(7, "TCPIPTag 0007.txt", &text)); });
    // The clock may move only once the transfer is under way; a transfer begun after the advance
    // would not have stalled for the limit.
    ASSERT_EQ(ReceivedOnceComplete(silent, text.size()), text);
    EXPECT_FALSE(transfer.CutOffIfStalled(kTransferLimitMs)) << "not yet a minute";
    world.clock.AdvanceMs(kTransferLimitMs + 1);
    const bool cutOff = transfer.CutOffIfStalled(kTransferLimitMs);
    // The silent device holds its connection until its destructor, which runs after result.get(),
    // so without this a failed cut-off would leave both waiting.
    if (!cutOff) transfer.client.Shutdown();  // the test must end all the same
    EXPECT_TRUE(cutOff) << "the watchdog watches the transfer from its connection on";
    EXPECT_EQ(result.get(), kSendNoAcknowledgement);
    EXPECT_TRUE(Logged("Could not read TCPIP data, Code = 125 "));
}

TEST_F(NetworkTagSenderTest, AFileOfSeveralBlocksIsSentWholeAndLoggedByTheBlock) {
    std::string text;
    // The letters repeat every 26 bytes, so blocks of 1000 start with 'a', 'm' (1000 % 26 = 12)
    // and 'y' (2000 % 26 = 24); a lost or swapped block changes the text.
    for (int i = 0; i < 2500; ++i) text += static_cast<char>('a' + i % 26);
    // The text holds no number, so 0042 can only be matched against the queued message, not
    // against the file's content.
    NetworkTagDevice device(text.size(), {"ACK,0042"});
    PointAt(device.port(), true);
    EXPECT_EQ(Send(Message(42, "TCPIPTag 0042.txt", &text)), kSendOk);
    EXPECT_EQ(device.Received(), text);
    int blocks = 0;
    for (std::size_t at = CommLog().find(" T (TCP/IP) "); at != std::string::npos;
         at = CommLog().find(" T (TCP/IP) ", at + 1)) {
        ++blocks;
    }
    EXPECT_EQ(blocks, 3) << "1000, 1000 and 500 bytes";
}

TEST_F(NetworkTagSenderTest, AMissingFileIsGivenUpAndAnUnreachableDeviceKeepsTheMessage) {
    // A listening device leaves the absent file as the only reason to fail.
    NetworkTagDevice device(1, {});
    PointAt(device.port(), true);
    EXPECT_EQ(Send(Message(3, "TCPIPTag 0003.txt", nullptr)), kSendFileMissing);
    EXPECT_TRUE(Logged("Could not open TCP/IP file \"" + world.folder.PathOf("TCPIPTag 0003.txt") + "\"."));

    const testsupport::RefusingLoopbackPort refusing;
    const int closedPort = refusing.port();
    PointAt(closedPort, true);
    const std::string text = kMessage;
    EXPECT_EQ(Send(Message(3, "TCPIPTag 0003.txt", &text)), kSendNoConnection);
    EXPECT_TRUE(Logged("No connection - ("));
}

}  // namespace
}  // namespace comm
