/*
 * Runs single time requests against loopback servers and checks what they do to the fixture's fake
 * clock. A test starts a LoopbackTimeServer with a scripted reply, points the settings or the
 * accounts at its port, and calls the request through Host() or Nist(), which return only when the
 * exchange is over. The result code, the program's local time and the two logs are then compared.
 * The two sources differ in who speaks first: the host answers a TIME request, while the daytime
 * server sends its line as soon as it is connected.
 */
#include "comm/clock_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/settings/maker_accounts.h"
#include "tests/comm/comm_fixture.h"
#include "tests/comm/loopback_time_server.h"
#include "tests/support/loopback_listener.h"

namespace comm {
namespace {

using commtest::LoopbackTimeServer;
using Mode = LoopbackTimeServer::Mode;

// Every test begins at 09:05:03 local time on 03/21/2025, which is the time a malformed reply must
// leave in place.
class ClockRequestTest : public ::testing::Test {
  protected:
    ClockRequestTest() {
        world->clock.Set(platform::LocalTime{2025, 3, 21, 9, 5, 3});
        world->clock.SetTimeZone(300, -60, false);  // US Eastern standard time: UTC = local + 5 h
        core::SetupRecord setup = world->Settings().GetSetupRecord();
        // The identifier comes back in quotes in the request the host receives, so a test can tell
        // that the setup record was read.
        core::SetText(setup.ReaderIdentifier, "YARD7");
        world->Settings().UpdateSetupRecord(setup);
    }

    // Changes address and port in a copy of the stored record and stores it again, keeping the
    // other host settings. Call it once the server is up, since its port is known only then, and
    // before Host().
    void PointHostAt(int port) {
        core::HostSetupRecord host = world->Settings().GetHostSetupData();
        core::SetText(host.serverIpAddress, "127.000.000.001");
        host.serverPort = port;
        world->Settings().UpdateHostSetupData(host);
    }
    // A new client for each call, closed before returning, keeps one table row's connection from
    // reaching into the next.
    int Host() {
        platform::TcpClient client;
        const int result = RequestHostTime(client, Parts());
        client.Close();
        return result;
    }
    // Host name and port must be in the accounts before Parts() hands them to the request.
    int Nist(const std::string& host, int port) {
        accounts.nistTimeHost = host;
        accounts.nistTimePort = port;
        platform::TcpClient client;
        const int result = RequestNistTime(client, Parts());
        client.Close();
        return result;
    }
    ClockRequestParts Parts() { return {world->diag, world->clock, world->Settings(), accounts}; }

    std::string Now() {
        const platform::LocalTime t = world->clock.NowLocal();
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        return text;
    }
    std::string CommLog() const { return world->Read("comm log.txt"); }

    std::unique_ptr<commtest::CommFixture> world = std::make_unique<commtest::CommFixture>();
    core::MakerAccounts accounts;
};

TEST_F(ClockRequestTest, TheHostsReplySetsTheClockAsUtc) {
    LoopbackTimeServer host(Mode::kAnswerAfterRequest, "12/31/2024 23:59:58\r\n");
    PointHostAt(host.port());
    EXPECT_EQ(Host(), kClockSet);
    EXPECT_EQ(host.Requests(), std::vector<std::string>{"TIME,\"YARD7\"\r\n"});
    // The reply is UTC: 23:59:58 less the zone's 5 hours is 18:59:58 local time on the same day.
    EXPECT_EQ(Now(), "2024-12-31 18:59:58");
    EXPECT_TRUE(world->LogHas("System clock set to 12/31/2024 23:59:58 UTC"));
    // The reply, as received, in the communication log (stamped with the new time).
    EXPECT_EQ(CommLog(), "12/31/2024 18:59:58 R (Unknown) 12/31/2024 23:59:58\r\n");
}

// The rows break the reply one separator further along each time, so the number in the message
// tells how far the parsing came. The last row has every separator in place but a month 13, which
// fails only when the time is to be set.
TEST_F(ClockRequestTest, EachBadHostReplyGivesItsMessageAndLeavesTheClock) {
    const struct {
        const char* reply;
        const char* message;
    } cases[] = {
        {"NAK\r\n", "Bad Corvane time data 1 \"NAK\r\n\""},
        {"12/31-2024 23:59:58\r\n", "Bad Corvane time data 2 \"12\""},
        {"12/31/2024-23:59:58\r\n", "Bad Corvane time data 3 \"12\""},
        {"12/31/2024 23-59-58\r\n", "Bad Corvane time data 4 \"12\""},
        {"12/31/2024 23:59-58\r\n", "Bad Corvane time data 5 \"12\""},
        {"12/31/2024 23:59:58\n", "Bad Corvane time data 6 \"12\""},
        {"13/31/2024 23:59:58\r\n", "Bad Corvane time SystemTime error \"13\""},
    };
    for (const auto& c : cases) {
        // Without this a message left by an earlier row could satisfy the check for the current
        // one.
        world->ClearLog();
        LoopbackTimeServer host(Mode::kAnswerAfterRequest, c.reply);
        PointHostAt(host.port());
        EXPECT_EQ(Host(), kClockNotSet) << c.reply;
        EXPECT_EQ(Now(), "2025-03-21 09:05:03") << c.reply;
        // The maintenance log cuts its lines at the line end: a message quoting "\r\n" keeps its start.
        const std::string message = c.message;
        // Only the first message holds a '\r' and is compared up to NAK. For the others find()
        // gives npos, and substr() then keeps the whole text.
        EXPECT_TRUE(world->LogHasPart(message.substr(0, message.find('\r')))) << c.reply;
    }
    EXPECT_EQ(CommLog(), "") << "nothing received is logged as used";
}

TEST_F(ClockRequestTest, AHostThatClosesWithoutAWordOrCannotBeReachedIsLogged) {
    {
        // An empty reply means the connection succeeds and then ends without data. The result is
        // therefore kClockNotSet with code 0, not kClockNoConnection as for the refused port
        // below.
        LoopbackTimeServer host(Mode::kAnswerAfterRequest, "");
        PointHostAt(host.port());
        EXPECT_EQ(Host(), kClockNotSet);
        EXPECT_TRUE(world->LogHas("Could not read Corvane time data, Code = 0 "));
    }
    // The object stays in scope until the test ends, so the port is still held as a refusing one
    // when Host() tries it.
    const testsupport::RefusingLoopbackPort refusing;
    const int closedPort = refusing.port();
    PointHostAt(closedPort);
    EXPECT_EQ(Host(), kClockNoConnection);
    EXPECT_TRUE(world->LogHas("Report internet time error"));
}

TEST_F(ClockRequestTest, ADaytimeLineSetsTheClockToItsUtcTime) {
    // The line starts with a line feed, which the parsing has to step over, and its date is in
    // year-month-day order. 14:03:27 UTC becomes 09:03:27 in the fixture's zone.
    LoopbackTimeServer nist(Mode::kAnswerAtOnce, "\n60857 25-06-12 14:03:27 50 0 0 611.2 UTC(NIST) * \n");
    EXPECT_EQ(Nist("127.0.0.1", nist.port()), kClockSet);
    EXPECT_EQ(nist.Connections(), 1);
    EXPECT_EQ(Now(), "2025-06-12 09:03:27");
    EXPECT_TRUE(world->LogHas("System clock set to 06/12/2025 14:03:27 UTC"));
    // The line is logged with its own line feeds, and the log adds "\r\n" after them. The stamp in
    // front is already the corrected local time.
    EXPECT_EQ(CommLog(), "06/12/2025 09:03:27 R (NIST Time) \n60857 25-06-12 14:03:27 50 0 0 611.2 UTC(NIST) * \n\r\n");
}

// As with the host, each row gets one separator further before it fails. Once the first '-' has
// been found, the message quotes just the text in front of it, "60857 25". The last row is well
// formed but names February 30, so it is refused as a date and not as a format.
TEST_F(ClockRequestTest, EachBadDaytimeLineGivesItsMessageAndLeavesTheClock) {
    const struct {
        const char* reply;
        const char* message;
    } cases[] = {
        {"60857\n", "Bad internet time data 1 \"60857"},
        {"60857 25/06/12 14:03:27 50\n", "Bad internet time data 2 \"60857 25/06/12 14:03:27 50"},
        {"60857 25-06/12 14:03:27 50\n", "Bad internet time data 3 \"60857 25\""},
        {"60857 25-06-12T14:03:27Z\n", "Bad internet time data 4 \"60857 25\""},
        {"60857 25-06-12 14.03.27 50\n", "Bad internet time data 5 \"60857 25\""},
        {"60857 25-06-12 14:03.27 50\n", "Bad internet time data 6 \"60857 25\""},
        {"60857 25-06-12 14:03:27\n", "Bad internet time data 7 \"60857 25\""},
        {"60857 25-02-30 14:03:27 50\n", "Bad Internet time SystemTime error \"60857 25\""},
    };
    for (const auto& c : cases) {
        world->ClearLog();
        LoopbackTimeServer nist(Mode::kAnswerAtOnce, c.reply);
        EXPECT_EQ(Nist("127.0.0.1", nist.port()), kClockNotSet) << c.reply;
        EXPECT_EQ(Now(), "2025-03-21 09:05:03") << c.reply;
        EXPECT_TRUE(world->LogHasPart(c.message)) << c.reply;
    }
    EXPECT_EQ(CommLog(), "");
}

// Three failures in the order a request meets them: the name lookup, the connection, the first
// read. Names under .invalid are reserved and never resolve, so the first case needs no network.
TEST_F(ClockRequestTest, NistFailuresBeforeAnyReplyGiveTheirResults) {
    EXPECT_EQ(Nist("no-such-time-server.invalid", 13), kClockNoHostInformation);
    EXPECT_TRUE(world->LogHas("Could not get internet time host information"));
    const testsupport::RefusingLoopbackPort refusing;
    const int closedPort = refusing.port();
    EXPECT_EQ(Nist("127.0.0.1", closedPort), kClockNoConnection);
    EXPECT_TRUE(world->LogHas("Report internet time error"));
    LoopbackTimeServer mute(Mode::kAnswerAtOnce, "");
    EXPECT_EQ(Nist("127.0.0.1", mute.port()), kClockNotSet);
    EXPECT_TRUE(world->LogHas("Could not read internet time data, Code = 0 "));
}

TEST_F(ClockRequestTest, ARefusedSystemClockCorrectsTheProgramsClockAndSaysSo) {
    world->clock.RefuseSystemTime(true);
    LoopbackTimeServer nist(Mode::kAnswerAtOnce, "60857 25-03-21 14:06:03 50 0 0 0.0 UTC(NIST) * \n");
    // The result stays kClockNotSet even though the program's own clock is corrected, so a caller
    // cannot read it as "the time is unchanged".
    EXPECT_EQ(Nist("127.0.0.1", nist.port()), kClockNotSet);
    EXPECT_TRUE(world->LogHas("Bad Internet time SystemTime error \"60857 25\""));
    // 14:06:03 UTC is 09:06:03 local time and the fixture's clock stands at 09:05:03, hence +60 s.
    EXPECT_TRUE(world->LogHas("System clock not set (Operation not permitted); program clock corrected by +60 s"));
    EXPECT_EQ(Now(), "2025-03-21 09:06:03") << "the program's time is the server's";
    // What the program stamps from now on carries the corrected time.
    EXPECT_EQ(platform::LocalStamp32(world->clock),
              static_cast<std::uint32_t>(platform::SecondsSince1970(platform::LocalTime{2025, 3, 21, 9, 6, 3})));
}

}  // namespace
}  // namespace comm
