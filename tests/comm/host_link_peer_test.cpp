/*
 * Drives HostLink over real loopback connections against a scripted host that gives prepared
 * replies and records what it receives. For a file, the link connects, opens the file, announces
 * it with a PORTABLE record, waits for an ACK, sends the data in blocks and closes with a FIN
 * record that needs an ACK of its own. A link test sends one TIME record and judges the reply by
 * its form. The fixture calls SendHostMessage directly on hand-made messages, so the results are
 * the link's own, without a queue or scheduler in between. The host settings must be written
 * before a send, since that is when they are needed.
 */
#include "comm/host_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comm/send_result.h"
#include "comm/tcp_transfer.h"
#include "core/records/record_layout.h"
#include "tests/comm/scripted_host.h"
#include "tests/support/settings_fixture.h"

namespace comm {
namespace {

using commtest::ScriptedHost;

class HostLinkTest : public ::testing::Test {
  protected:
    // The identifier and serial number set here are the ones expected in the PORTABLE and TIME
    // records. The stored record is read first so that its other fields are kept.
    HostLinkTest() {
        core::SetupRecord setup = world.settings->GetSetupRecord();
        core::SetText(setup.ReaderIdentifier, "RDR7");
        core::SetText(setup.UnitSerialNumber, "4146384932");
        world.settings->UpdateSetupRecord(setup);
    }

    void PointAt(const char* address, int port) {
        core::HostSetupRecord host{};
        core::SetText(host.serverIpAddress, address);
        host.serverPort = port;
        world.settings->UpdateHostSetupData(host);
    }

    // A file of the data folder with `size` bytes of letters (no line ends, so each logged piece is one line).
    std::string MakeFile(const char* name, std::size_t size) {
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('A' + i % 26);
        std::ofstream(world.dir.File(name), std::ios::binary) << bytes;
        return bytes;
    }

    // The ticket is made up, because the message is handed straight to the link and is in no
    // queue.
    static core::QueuedMessage Message(int type, const char* file) {
        core::QueuedMessage q{core::MessageTicket{0, 1}, core::EmptyOutputMessage()};
        q.message.inUse = 1;
        q.message.messageType = type;
        core::SetText(q.message.fileToSend, file);
        core::SetText(q.message.sourceFileName, file);
        return q;
    }

    int Send(const core::QueuedMessage& message) { return link.SendHostMessage(message, transfer); }

    // The texts logged as sent on the TCP/IP channel, in order.
    std::vector<std::string> SentPieces() const {
        // Splitting at line feeds leaves a carriage return on lines that end in CR LF; it is
        // removed so that the lengths count sent bytes only. Lines without the mark belong to
        // other traffic and are passed over.
        std::vector<std::string> pieces;
        std::istringstream log(world.dir.Read("comm log.txt"));
        const std::string mark = " T (TCP/IP) ";
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t at = line.find(mark);
            if (at != std::string::npos) pieces.push_back(line.substr(at + mark.size()));
        }
        return pieces;
    }

    bool MaintHas(const std::string& text) const {
        for (const std::string& line : world.MaintLines()) {
            if (line == text) return true;
        }
        return false;
    }

    // The order of these members matters: transfer and link take references into world, so it has
    // to be built first and destroyed last.
    testsupport::SettingsFixture world;
    TcpTransfer transfer{world.clock};
    HostLink link{world.diag, world.folder, *world.settings};
};

TEST_F(HostLinkTest, AFileGoesAsPortableBlocksInPiecesAndFinWithItsCount) {
    const std::string bytes = MakeFile("KVT TEXT EDI T1 0001.txt", 2500);
    ScriptedHost host("ACK\r\n", "ACK\r\n");
    PointAt("127.0.0.1", host.port());

    EXPECT_EQ(Send(Message(core::kMessageHostFile, "KVT TEXT EDI T1 0001.txt")), kSendOk);
    host.Join();
    EXPECT_EQ(host.Received(), "PORTABLE,\"RDR7\",\"4146384932\"\r\n" + bytes + "FIN,\"02500\"\r\n");

    std::vector<std::size_t> sizes;
    const std::vector<std::string> sent = SentPieces();
    // Ten pieces are one PORTABLE record, eight pieces of data and one FIN record. A block of 1000
    // bytes splits into 350 + 350 + 300, and the last 500 into 350 + 150, so pieces do not run
    // across a block's end.
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(sent.front(), "PORTABLE,\"RDR7\",\"4146384932\"");
    EXPECT_EQ(sent.back(), "FIN,\"02500\"");
    for (std::size_t i = 1; i + 1 < sent.size(); ++i) sizes.push_back(sent[i].size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{350, 350, 300, 350, 350, 300, 350, 150}))
        << "blocks of 1000, 1000 and 500 bytes, each in pieces of at most 350";
    EXPECT_EQ(transfer.client.Descriptor(), -1) << "the connection is closed";
    // A running transfer has lasted at least 0, which is longer than -1, so false here can only
    // mean that none is running.
    EXPECT_FALSE(transfer.watchdog.RunningLongerThan(-1)) << "the transfer start is back to none";
}

TEST_F(HostLinkTest, TheHostsRepliesDecide) {
    struct Case {
        const char* portableReply;
        const char* finReply;
        std::size_t fileBytes;
        int result;
        bool finSent;
    };
    // A reply that begins with ACK is enough, with or without a line end, but the case must match.
    // Without an ACK to PORTABLE no data goes out, and a missing ACK to FIN makes the send fail
    // although the whole file was sent.
    const Case cases[] = {
        {"ACKNOWLEDGED\r\n", "ACKNOWLEDGED", 10, kSendOk, true},
        {"ACK", "ACK", 0, kSendOk, true},  // an empty file
        {"NAK\r\n", "ACK\r\n", 10, kSendProtocolFailure, false},
        {"ACK\r\n", "NAK\r\n", 10, kSendProtocolFailure, true},
        {"", "", 10, kSendProtocolFailure, false},        // the host closes without a reply
        {"ACK\r\n", "", 10, kSendProtocolFailure, true},  // ... or without acknowledging the file
        {"ack\r\n", "ACK\r\n", 10, kSendProtocolFailure, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.portableReply << "\" / \"" << c.finReply << '"');
        const std::string bytes = MakeFile("edi.txt", c.fileBytes);
        ScriptedHost host(c.portableReply, c.finReply);
        PointAt("127.0.0.1", host.port());
        EXPECT_EQ(Send(Message(core::kMessageHostFile, "edi.txt")), c.result);
        host.Join();
        const std::string fin = c.fileBytes == 0 ? "FIN,\"00000\"\r\n" : "FIN,\"00010\"\r\n";
        EXPECT_EQ(host.Received().ends_with(bytes + fin), c.finSent) << host.Received();
        if (!c.finSent) {
            EXPECT_EQ(host.Received(), "PORTABLE,\"RDR7\",\"4146384932\"\r\n");
        }
    }
}

TEST_F(HostLinkTest, AMissingFileIsReportedWithItsPathAndGivesEight) {
    ScriptedHost host("ACK\r\n", "ACK\r\n");
    PointAt("127.0.0.1", host.port());
    EXPECT_EQ(Send(Message(core::kMessageHostFile, "gone.txt")), kSendFileMissing);
    host.Join();
    EXPECT_EQ(host.connections(), 1) << "the file is opened once the connection stands";
    EXPECT_EQ(host.Received(), "") << "nothing is sent for a missing file";
    EXPECT_TRUE(MaintHas("Could not open TCP/IP file \"" + world.dir.File("gone.txt") + "\"."));

    // A name that would leave the data folder names no file of it, even when the file exists.
    const std::string outside = "../" + world.dir.Path().filename().string() + " outside.txt";
    // The file is really created beside the data folder, so the result comes from the refused name
    // and not from a missing file. It lies outside the fixture's folder and has to be removed by
    // hand at the end.
    MakeFile(outside.c_str(), 10);
    ScriptedHost second("ACK\r\n", "ACK\r\n");
    PointAt("127.0.0.1", second.port());
    EXPECT_EQ(Send(Message(core::kMessageHostFile, outside.c_str())), kSendFileMissing);
    second.Join();
    EXPECT_EQ(second.Received(), "");
    std::filesystem::remove(world.dir.File(outside));
}

TEST_F(HostLinkTest, AHostThatCannotBeReachedGivesFourAndNeverAZeroAddress) {
    const testsupport::RefusingLoopbackPort refusing;
    const int closedPort = refusing.port();
    MakeFile("edi.txt", 10);
    PointAt("127.0.0.1", closedPort);
    EXPECT_EQ(Send(Message(core::kMessageHostFile, "edi.txt")), kSendNoConnection);
    // 111 is the number Linux gives ECONNREFUSED, so this line is tied to that platform.
    EXPECT_TRUE(MaintHas("No connection - (111)")) << "ECONNREFUSED";

    // "000.000.000.000" means no host: on this system the zero address would reach the machine itself.
    testsupport::LoopbackListener local(8, "127.0.0.1");
    // The listener stands ready on the very port of the setup, so a link that did try the zero
    // address would be accepted and show up in Accept below.
    PointAt("000.000.000.000", local.port());
    EXPECT_EQ(Send(Message(core::kMessageHostTest, "")), kSendNoConnection);
    EXPECT_EQ(local.Accept(100), -1) << "nothing may connect";
}

TEST_F(HostLinkTest, TheLinkTestWantsADateAndATimeBack) {
    struct Case {
        const char* reply;
        int result;
    };
    // The second reply has dashes for slashes, the third lacks the seconds and so has one colon,
    // and the last host closes without a word. A line end is not needed for a good reply.
    const Case cases[] = {
        {"12/31/2024 23:59:58\r", kSendOk},
        {"12-31-2024 23:59", kSendProtocolFailure},
        {"12/31/2024 23:59", kSendProtocolFailure},
        {"", kSendProtocolFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ScriptedHost host(c.reply, "");
        PointAt("127.0.0.1", host.port());
        EXPECT_EQ(Send(Message(core::kMessageHostTest, "")), c.result);
        host.Join();
        EXPECT_EQ(host.Received(), "TIME,\"RDR7\"\r\n");
    }
}

// The check looks at the order of separators and not at the numbers between them, which is why
// "//::" passes. It does not establish that the date or time is a real one.
TEST(LinkTestReply, NeedsTwoSlashesAndThenTwoColons) {
    EXPECT_TRUE(IsLinkTestReply("1/2/3 4:5:6"));
    EXPECT_TRUE(IsLinkTestReply("//::"));
    EXPECT_FALSE(IsLinkTestReply("::/ /"));
    EXPECT_FALSE(IsLinkTestReply("12/31 23:59:58")) << "one slash";
    EXPECT_FALSE(IsLinkTestReply("12/31:59/58:")) << "the first colon must follow the second slash";
}

TEST(NetworkIdentity, TheFirstTickRecordsTheDevicesNameAndAddressOrWhatFailed) {
    struct Case {
        platform::HostIdentity identity;
        const char* line;
        bool stored;
    };
    // The two flags say whether the name and then the address were found. In the last row the name
    // is known, yet nothing is stored, since the two are recorded together or not at all.
    const Case cases[] = {
        {{true, true, "handheld7", "192.168.1.44"},
         "TCP/IP Initialized Name = \"handheld7\" IP = \"192.168.1.44\"",
         true},
        {{false, false, "", ""}, "Could not get host name", false},
        {{true, false, "handheld7", ""}, "Could not get host information", false},
    };
    for (const Case& c : cases) {
        // A new world for each row means that the empty fields checked below were not left over
        // from, or cleared after, an earlier row.
        testsupport::SettingsFixture world;
        HostLink link(world.diag, world.folder, *world.settings);
        link.RecordNetworkIdentity(platform::FixedHostIdentity(c.identity), *world.settings);
        EXPECT_EQ(world.MaintLines().back(), c.line);
        const core::DeviceNetworkIdentity stored = world.settings->GetDeviceNetworkIdentity();
        EXPECT_EQ(core::TextOf(stored.hostName), c.stored ? "handheld7" : "");
        EXPECT_EQ(core::TextOf(stored.ipAddress), c.stored ? "192.168.1.44" : "");
    }
}

}  // namespace
}  // namespace comm
