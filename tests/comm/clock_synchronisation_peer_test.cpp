#include "comm/clock_synchronisation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/comm/comm_fixture.h"
#include "tests/comm/loopback_time_server.h"

namespace comm {
namespace {

using commtest::LoopbackTimeServer;
using Mode = LoopbackTimeServer::Mode;

// Well-formed replies of the two sources, for the cases in which a request should succeed.
constexpr const char* kDaytimeLine = "60857 25-06-12 14:03:27 50 0 0 611.2 UTC(NIST) * \n";
constexpr const char* kHostReply = "12/31/2024 23:59:58\r\n";

// Waits in real time (at most 10 s) for the condition: a worker thread does real network work.
template <typename Condition>
bool Eventually(Condition condition) {
    // The steady clock is used because the fixture's clock moves only when a test moves it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        // The deadline is looked at after the condition, so the condition is tried at least once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ClockSynchronisationTest : public ::testing::Test {
  protected:
    // Source 1 asks the host and source 2 the time server; the tests also use 0 and 3, for which
    // neither is asked. Ports are passed in because each loopback server has its own, so the
    // servers have to be started first.
    void Choose(int source, const char* hostAddress, int hostPort, int nistPort, bool nistNamed = true) {
        core::SetupRecord setup = world->Settings().GetSetupRecord();
        setup.ClockSource = static_cast<std::uint8_t>(source);
        world->Settings().UpdateSetupRecord(setup);
        core::HostSetupRecord host = world->Settings().GetHostSetupData();
        core::SetText(host.serverIpAddress, hostAddress);
        host.serverPort = hostPort;
        world->Settings().UpdateHostSetupData(host);
        accounts.nistTimeHost = "127.0.0.1";
        accounts.nistTimePort = nistPort;
        accounts.nistTimeServerNamed = nistNamed;
    }

    // The scheduler's 12-second offers for that many seconds of the program's time, each followed by the end
    // of the request it started (in real time).
    void RunFor(int seconds) {
        for (int t = 0; t < seconds; t += 12) {
            world->clock.AdvanceMs(12'000);
            sync.StartHostClockRequest();
            sync.StartNistClockRequest();
            ASSERT_TRUE(Eventually([&] { return !sync.Busy(); }));
        }
    }

    std::unique_ptr<commtest::CommFixture> world = std::make_unique<commtest::CommFixture>();
    core::MakerAccounts accounts;
    ClockSynchronisation sync{world->diag, world->clock, world->shell, world->Settings(), accounts, false};
};

TEST_F(ClockSynchronisationTest, ARequestStartsAtMostOnceEvery900SecondsHoweverItEnds) {
    for (const char* reply : {kDaytimeLine, "garbage\n"}) {
        LoopbackTimeServer nist(Mode::kAnswerAtOnce, reply);
        Choose(2, "000.000.000.000", 0, nist.port());
        ClockSynchronisation fresh(world->diag, world->clock, world->shell, world->Settings(), accounts, false);
        // Offers at 12, 24, ... seconds: starts at 12 s, then at the first offer more than 900 s later (924 s),
        // and again at 1836 s. Setting the clock (the good reply) does not move the intervals.
        for (int t = 12; t <= 2000; t += 12) {
            world->clock.AdvanceMs(12'000);
            fresh.StartNistClockRequest();
            ASSERT_TRUE(Eventually([&] { return !fresh.Busy(); }));
            const int expected = t < 924 ? 1 : t < 1836 ? 2 : 3;
            ASSERT_EQ(nist.Connections(), expected) << reply << " at " << t << " s";
        }
    }
}

TEST_F(ClockSynchronisationTest, OnlyTheChosenSourceIsAsked) {
    const struct {
        int source;
        const char* hostAddress;
        bool nistNamed;          // maker accounts.conf names the time server
        bool defaultTimeServer;  // the default server may be asked
        int hostRequests;
        int nistRequests;
    } cases[] = {
        {0, "127.0.0.1", true, true, 0, 0},
        {1, "127.0.0.1", true, true, 1, 0},
        {1, "000.000.000.000", true, true, 0, 0},  // the host without an address
        {1, "", true, true, 0, 0},
        {2, "127.0.0.1", true, false, 0, 1},
        {2, "127.0.0.1", false, true, 0, 1},
        {2, "127.0.0.1", false, false, 0, 0},  // a headless run: no server named, none asked
        {3, "127.0.0.1", true, true, 0, 0},
    };
    for (const auto& c : cases) {
        LoopbackTimeServer host(Mode::kAnswerAfterRequest, kHostReply);
        LoopbackTimeServer nist(Mode::kAnswerAtOnce, kDaytimeLine);
        Choose(c.source, c.hostAddress, host.port(), nist.port(), c.nistNamed);
        ClockSynchronisation fresh(world->diag, world->clock, world->shell, world->Settings(), accounts,
                                   c.defaultTimeServer);
        const std::string what = std::to_string(c.source) + " " + c.hostAddress + " " + std::to_string(c.nistNamed) +
                                 std::to_string(c.defaultTimeServer);
        EXPECT_EQ(fresh.Idle(), c.hostRequests + c.nistRequests == 0) << what;
        for (int t = 0; t < 120; t += 12) {
            world->clock.AdvanceMs(12'000);
            fresh.StartHostClockRequest();
            fresh.StartNistClockRequest();
            ASSERT_TRUE(Eventually([&] { return !fresh.Busy(); }));
        }
        EXPECT_EQ(host.Connections(), c.hostRequests) << what;
        EXPECT_EQ(nist.Connections(), c.nistRequests) << what;
    }
}

// A host with a wrong date answers every request; the clock, set since the program was built, keeps its time,
// each refusal is logged and the clerk is shown the first one only.
TEST_F(ClockSynchronisationTest, RefusedRepliesAreAllLoggedAndShownToTheClerkOnce) {
    const std::int64_t built = platform::SecondsSince1970(ProgramBuildDate());
    world->clock.Set(platform::LocalTimeFromSeconds(built + 30 * 86400 + 9 * 3600));
    LoopbackTimeServer host(Mode::kAnswerAfterRequest, "01/01/2000 00:00:00\r\n");
    Choose(1, "127.0.0.1", host.port(), 0);
    const std::int64_t start = platform::SecondsSince1970(world->clock.NowLocal());
    RunFor(1900);  // requests at 12, 924 and 1836 seconds
    EXPECT_EQ(host.Connections(), 3);
    EXPECT_EQ(platform::SecondsSince1970(world->clock.NowLocal()), start + 1908) << "only the time that passed";
    int refusals = 0;
    for (const std::string& line : world->MaintLines()) {
        if (line.starts_with("Time from the host software not applied: 01/01/2000 00:00:00 UTC received")) ++refusals;
    }
    EXPECT_EQ(refusals, 3);
    // The last refusal ended after the last offer; the next offer shows nothing more.
    world->clock.AdvanceMs(12'000);
    sync.StartHostClockRequest();
    const std::vector<testsupport::ScriptedShell::Box> boxes = world->shell.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Automatic Clock Update");
    EXPECT_TRUE(
        boxes[0].text.starts_with("The time received from the host software (01/01/2000 00:00:00 UTC) is "
                                  "more than a day away from the handheld's clock"))
        << boxes[0].text;
}

TEST_F(ClockSynchronisationTest, ARequestLeftUnansweredIsCutOffAtTheFirstOfferAMinuteAfterItsStart) {
    LoopbackTimeServer silent(Mode::kSilent, "");
    Choose(1, "127.0.0.1", silent.port(), 0);
    world->clock.AdvanceMs(12'000);
    sync.StartHostClockRequest();  // starts at 12 s
    ASSERT_TRUE(Eventually([&] { return silent.Requests().size() == 1; })) << "the request waits for its reply";
    // The last of these offers, at 72 s, comes exactly 60 s after the start and must still leave
    // the request alone.
    for (int t = 24; t <= 72; t += 12) {
        world->clock.AdvanceMs(12'000);
        sync.StartHostClockRequest();
        EXPECT_TRUE(sync.Busy()) << "still waiting for the reply at " << t << " s";
    }
    EXPECT_FALSE(world->LogHasPart("Could not read Corvane time data"));

    world->clock.AdvanceMs(12'000);
    sync.StartHostClockRequest();  // 84 s: 72 s after the start
    // Checked without waiting: the offer itself gives the request up, while its thread may still
    // be on its way to logging the failure.
    EXPECT_FALSE(sync.Busy()) << "the request is abandoned";
    EXPECT_TRUE(Eventually([&] { return world->LogHas("Could not read Corvane time data, Code = 125 "); }))
        << "its connection was shut down and the blocked receive failed";

    // The cut-off counts as the last start: nothing before 84 + 900 s.
    for (int t = 96; t <= 984; t += 12) {
        world->clock.AdvanceMs(12'000);
        sync.StartHostClockRequest();
    }
    // The loop's last offer, at 984 s, is exactly 900 s after the cut-off and still starts
    // nothing.
    EXPECT_EQ(silent.Connections(), 1);
    world->clock.AdvanceMs(12'000);
    sync.StartHostClockRequest();  // 996 s
    EXPECT_TRUE(Eventually([&] { return silent.Connections() == 2; }));
}

TEST_F(ClockSynchronisationTest, AnAbandonedNistRequestEndsTooAndSavesTheSetup) {
    LoopbackTimeServer silent(Mode::kSilent, "");
    Choose(2, "000.000.000.000", 0, silent.port());
    world->clock.AdvanceMs(12'000);
    sync.StartNistClockRequest();
    ASSERT_TRUE(Eventually([&] { return silent.Connections() == 1; }));
    // Removed once the request is under way, so a file found afterwards must have been written
    // since.
    std::filesystem::remove(world->dir.File("option.ads"));
    for (int t = 24; t <= 84; t += 12) {
        world->clock.AdvanceMs(12'000);
        sync.StartNistClockRequest();
    }
    EXPECT_FALSE(sync.Busy());
    EXPECT_TRUE(world->Exists("option.ads")) << "the setup record is saved as the request's end would have";
    // Cut off while connecting or while waiting for the line: the thread ends either way.
    EXPECT_TRUE(Eventually([&] {
        return world->LogHas("Could not read internet time data, Code = 125 ") ||
               world->LogHas("Report internet time error");
    }));
}

TEST_F(ClockSynchronisationTest, ShutdownEndsABlockedRequestAndStartsNoMore) {
    LoopbackTimeServer silent(Mode::kSilent, "");
    LoopbackTimeServer host(Mode::kAnswerAfterRequest, kHostReply);
    Choose(1, "127.0.0.1", silent.port(), 0);
    world->clock.AdvanceMs(12'000);
    sync.StartHostClockRequest();
    ASSERT_TRUE(Eventually([&] { return silent.Requests().size() == 1; }));
    EXPECT_FALSE(sync.Idle());
    sync.Shutdown();
    // Shutdown() need not have ended the thread when it returns, hence the wait. The failure
    // message must be in the log by the time Busy() turns false.
    EXPECT_TRUE(Eventually([&] { return !sync.Busy(); }));
    EXPECT_TRUE(world->LogHas("Could not read Corvane time data, Code = 125 "));

    Choose(1, "127.0.0.1", host.port(), 0);
    // 1000 s is more than the 900 s interval, so only the shutdown can be what stops this request.
    // The server would have answered it.
    world->clock.AdvanceMs(1'000'000);
    sync.StartHostClockRequest();
    EXPECT_FALSE(sync.Busy());
    EXPECT_EQ(host.Connections(), 0);
}

}  // namespace
}  // namespace comm
