// The office's host link with the handheld's own host link sender, and with a raw client where the handheld
// would never send what the case needs (a transfer cut short, a count that lies).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <poll.h>

#include <atomic>
#include <fstream>

#include "comm/host_link.h"
#include "comm/send_result.h"
#include "comm/tcp_transfer.h"
#include "core/records/record_layout.h"
#include "office/receive/host_link_server.h"
#include "tests/office/fixture_reports.h"
#include "tests/office/office_fixture.h"
#include "tests/support/settings_fixture.h"

namespace {

using officetest::FixtureReport;
using officetest::RunningOffice;

// One handheld: its settings pointed at the office, its host link and its connection.
struct Handheld {
    Handheld(const char* reader, const char* serial, int port) {
        core::SetupRecord setup = world.settings->GetSetupRecord();
        core::SetText(setup.ReaderIdentifier, reader);
        core::SetText(setup.UnitSerialNumber, serial);
        world.settings->UpdateSetupRecord(setup);
        core::HostSetupRecord host{};
        core::SetText(host.serverIpAddress, "127.0.0.1");
        host.serverPort = port;
        world.settings->UpdateHostSetupData(host);
    }
    // Sends a file of that content as a report over the host link; the sender's result.
    int SendFile(const std::string& bytes) {
        std::ofstream(world.dir.File("edi.txt"), std::ios::binary) << bytes;
        core::QueuedMessage message{core::MessageTicket{0, 1}, core::EmptyOutputMessage()};
        message.message.messageType = core::kMessageHostFile;
        core::SetText(message.message.fileToSend, "edi.txt");
        return link.SendHostMessage(message, transfer);
    }
    testsupport::SettingsFixture world;
    comm::TcpTransfer transfer{world.clock};
    comm::HostLink link{world.diag, world.folder, *world.settings};
};

// A plain TCP client: sends the bytes, optionally closes its sending half, and reads every reply until the
// office closes the connection.
std::string Exchange(int port, const std::string& bytes, bool closeAfter = false) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "no connection";
    }
    [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (closeAfter) ::shutdown(fd, SHUT_WR);
    std::string replies;
    char chunk[512];
    ssize_t got;
    while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0) replies.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    return replies;
}

std::string Transfer(const std::string& file, std::size_t count) {
    char fin[32];
    std::snprintf(fin, sizeof fin, "FIN,\"%05zu\"\r\n", count);
    return "PORTABLE,\"RDR7\",\"41\"\r\n" + file + fin;
}

TEST(OfficeHostLink, AReportFromTheHandheldIsStoredWithItsHandheldAndAcknowledged) {
    RunningOffice office;
    ASSERT_TRUE(office.Run());
    Handheld handheld("RDR7", "4146384932", office.office->HostLinkPort());
    const std::string edi = FixtureReport("edi_vehicles.txt");
    ASSERT_EQ(handheld.SendFile(edi), comm::kSendOk);

    const auto reports = office.office->Store().RecentReports(10);
    ASSERT_EQ(reports.size(), 1u);
    const auto report = office.office->Store().Report(reports[0].id);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->original, edi);
    EXPECT_EQ(report->channel, "host link");
    EXPECT_EQ(report->readerId, "RDR7");
    EXPECT_EQ(report->unitSerial, "4146384932");
    EXPECT_EQ(report->sourceName, "RDR7_4146384932_20250321-090503.txt");
    EXPECT_EQ(report->receivedAt, platform::SecondsSince1970(office.clock.NowLocal()));
    EXPECT_EQ(report->vehicles.size(), 3u);

    // Sent again (its ACK lost, say): acknowledged again, and counted, not stored twice.
    ASSERT_EQ(handheld.SendFile(edi), comm::kSendOk);
    const auto again = office.office->Store().Report(reports[0].id);
    EXPECT_EQ(again->repeats, 1);
    EXPECT_EQ(office.office->Store().RecentReports(10).size(), 1u);
}

// A 2500-byte file comes in pieces of at most 350 bytes; an empty file is a report (that does not parse).
TEST(OfficeHostLink, PiecesAndEmptyFilesArriveWhole) {
    RunningOffice office;
    ASSERT_TRUE(office.Run());
    Handheld handheld("RDR7", "41", office.office->HostLinkPort());
    std::string big = FixtureReport("t94_vehicles.txt");
    while (big.size() < 2500) big += "x";
    ASSERT_EQ(handheld.SendFile(big), comm::kSendOk);
    ASSERT_EQ(handheld.SendFile(""), comm::kSendOk);
    const auto reports = office.office->Store().RecentReports(10);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(office.office->Store().Report(reports[1].id)->original, big);
    EXPECT_NE(reports[1].parseError.find("goes on after its trailer"), std::string::npos) << reports[1].parseError;
    EXPECT_EQ(reports[0].sizeBytes, 0);
    EXPECT_FALSE(reports[0].parseError.empty());
}

// Transfers that are not whole are refused (NAK) and store nothing: the handheld keeps its report and sends it
// again.
TEST(OfficeHostLink, TransfersThatAreNotWholeAreRefused) {
    office::OfficeConfig config = RunningOffice::Defaults();
    config.largestFile = 4000;
    RunningOffice office(config);
    ASSERT_TRUE(office.Run());
    const int port = office.office->HostLinkPort();
    const std::string edi = FixtureReport("edi_vehicles.txt");
    struct Case {
        const char* what;
        std::string bytes;
        bool closeAfter;
    };
    const Case cases[] = {
        {"cut before FIN", "PORTABLE,\"RDR7\",\"41\"\r\n" + edi.substr(0, 300), true},
        {"count larger than the bytes", Transfer(edi.substr(0, 300), edi.size()), true},
        {"count smaller than the bytes", Transfer(edi, 10), true},
        {"larger than a report can be", Transfer(std::string(5000, 'A'), 5000), true},
        {"no PORTABLE line", "HELLO\r\n" + edi, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string replies = Exchange(port, c.bytes, c.closeAfter);
        EXPECT_EQ(replies.find("ACK\r\nACK"), std::string::npos) << replies;
        EXPECT_TRUE(office.office->Store().RecentReports(10).empty());
    }
    // The same office takes a whole transfer.
    EXPECT_EQ(Exchange(port, Transfer(edi, edi.size())), "ACK\r\nACK\r\n");
    EXPECT_EQ(office.office->Store().RecentReports(10).size(), 1u);
}

// The final ACK waits for the store: a report the database did not take is answered NAK, and the handheld
// keeps it for its next attempt.
TEST(OfficeHostLink, TheFinalAckComesOnlyAfterTheReportIsStored) {
    platform::ManualClock clock;
    std::atomic<bool> storeWorks{false};
    std::atomic<int> offered{0};
    office::HostLinkServer server(
        clock,
        [&](const office::IncomingReport&) {
            ++offered;
            office::ReceiveOutcome outcome;
            if (!storeWorks) outcome.status = platform::Status::IoError("disk full");
            return outcome;
        },
        nullptr, office::HostLinkServer::Options{});
    ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (!stop) {
            pollfd p{server.Fd(), POLLIN, 0};
            if (::poll(&p, 1, 20) == 1) server.AcceptOne();
        }
    });
    Handheld handheld("RDR7", "41", server.Port());
    EXPECT_EQ(handheld.SendFile(FixtureReport("edi_vehicles.txt")), comm::kSendProtocolFailure);
    storeWorks = true;
    EXPECT_EQ(handheld.SendFile(FixtureReport("edi_vehicles.txt")), comm::kSendOk);
    EXPECT_EQ(offered, 2);
    stop = true;
    loop.join();
    server.Stop();
}

TEST(OfficeHostLink, ATimeRequestGetsTheOfficeClocksUtcTime) {
    RunningOffice office;
    office.clock.SetTimeZone(300, -60, true);  // five hours west, daylight time: UTC is four hours on
    ASSERT_TRUE(office.Run());
    EXPECT_EQ(Exchange(office.office->HostLinkPort(), "TIME,\"RDR7\"\r\n"), "03/21/2025 13:05:03\r\n");
    EXPECT_EQ(office::HostTimeReply(office.clock), "03/21/2025 13:05:03\r\n");
}

TEST(OfficeHostLink, FinLinesAreFoundOnlyAtTheEnd) {
    struct Case {
        std::string data;
        std::optional<std::uint64_t> fileBytes;
        bool matches;
    };
    const Case cases[] = {
        {"abcFIN,\"00003\"\r\n", 3, true},
        {"abcFIN,\"00004\"\r\n", 3, false},
        {"FIN,\"00000\"\r\n", 0, true},
        {"abcFIN,\"00003\"\r\nmore", std::nullopt, false},
        {"abcFIN,\"0x003\"\r\n", std::nullopt, false},
        {"abc", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto fin = office::FindFinLine(c.data);
        ASSERT_EQ(fin.has_value(), c.fileBytes.has_value()) << c.data;
        if (fin) {
            EXPECT_EQ(fin->fileBytes, *c.fileBytes) << c.data;
            EXPECT_EQ(fin->matches, c.matches) << c.data;
        }
    }
}

}  // namespace
