// The scheduler's TCP sender against hosts on loopback: what is sent, finished, kept and retried.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "comm/scheduler.h"
#include "comm/send_result.h"
#include "tests/comm/scheduler_fixture.h"
#include "tests/comm/scripted_host.h"
#include "tests/support/loopback_listener.h"

namespace comm {
namespace {

using namespace std::chrono_literals;
using commtest::HostSession;
using commtest::ScriptedHost;

struct HostWorld : commtest::SchedulerWorld {
    explicit HostWorld(const comm::SchedulerPorts& ports = {}) {
        Plug(ports);
        core::SetupRecord setup = store->Settings().GetSetupRecord();
        core::SetText(setup.ReaderIdentifier, "RDR7");
        store->Settings().UpdateSetupRecord(setup);
        Ticks(3);
        store->clock.AdvanceMs(2000);
    }
    std::string MakeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(store->dir.File(name), std::ios::binary) << bytes;
        return bytes;
    }
    // The newest status record of the message queued at that index.
    core::MessageStatusRecord StatusOf(int queueIndex) {
        for (int i = 0; i < core::kMessageStatusSize; ++i) {
            const core::MessageStatusRecord r = Queue().GetMessageStatus(i);
            if (r.inUse == 1 && r.queueIndex == queueIndex) return r;
        }
        return core::EmptyMessageStatusRecord();
    }
    bool QueueEmpty() { return Queue().GetOutMessageCount() == 0; }
};

TEST(SchedulerHostLink, AQueuedFileReachesTheHostAndIsMarkedSent) {
    HostWorld world;
    const std::string bytes = world.MakeFile("KVT TEXT EDI T1 0001.txt", "\"T1\",\"0001\"\r\n");
    ScriptedHost host("ACK\r\n", "ACK\r\n");
    world.PointHostAt("127.0.0.1", host.port());
    const int index = world.QueueMessage(core::kMessageHostFile, "KVT TEXT EDI T1 0001.txt");
    ASSERT_GE(index, 0);

    // Waits for the worker as well as for the queue, so the checks below see a finished transfer.
    ASSERT_TRUE(world.TickUntil([&] { return world.QueueEmpty() && !world.scheduler->AnyWorkerBusy(); }, 50));
    host.Join();
    // FIN carries the file's byte count in five digits: 4 for "T1" with its quotes, 1 for the
    // comma, 6 for "0001" with its quotes and 2 for CR LF make 13.
    EXPECT_EQ(host.Received(), "PORTABLE,\"RDR7\",\"4146384932\"\r\n" + bytes + "FIN,\"00013\"\r\n");
    const core::MessageStatusRecord status = world.StatusOf(index);
    EXPECT_NE(status.sentTime, 0u);
    EXPECT_EQ(status.deleted, 0);
    EXPECT_TRUE(world.scheduler->Connections().Holds(kHolderHostLink)) << "held until a second with nothing to send";
    // Ten ticks are one second, enough for the link to find nothing to send and let the connection
    // go.
    world.Ticks(10);
    EXPECT_FALSE(world.scheduler->Connections().Holds(kHolderHostLink));
}

TEST(SchedulerHostLink, ARefusedMessageStaysAndIsTriedAgainAndAMissingFileIsDropped) {
    HostWorld world;
    world.MakeFile("edi.txt", "x");
    // One session per connection: a refusal, an empty reply, the successful third try, and one
    // more left over for the second half of the test.
    ScriptedHost host({{"NAK\r\n", ""}, {"", ""}, {"ACK\r\n", "ACK\r\n"}, {"ACK\r\n", "ACK\r\n"}});
    world.PointHostAt("127.0.0.1", host.port());
    const int refused = world.QueueMessage(core::kMessageHostFile, "edi.txt");

    // NAK, then an empty reply: each leaves the message queued for the next second's thread.
    ASSERT_TRUE(world.TickUntil([&] { return host.ended() == 2; }, 60));
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 1);
    ASSERT_TRUE(world.TickUntil([&] { return world.QueueEmpty(); }, 60));
    EXPECT_EQ(host.connections(), 3);
    EXPECT_EQ(world.StatusOf(refused).deleted, 0);

    const int missing = world.QueueMessage(core::kMessageHostFile, "gone.txt");
    ASSERT_TRUE(world.TickUntil([&] { return world.QueueEmpty(); }, 60));
    // A dropped message gets a sent time too, so it is the deleted mark that tells it from one
    // that was sent.
    EXPECT_NE(world.StatusOf(missing).sentTime, 0u);
    EXPECT_EQ(world.StatusOf(missing).deleted, 1) << "given up, not sent";
    EXPECT_TRUE(world.store->LogHasPart("Could not open TCP/IP file"));
}

TEST(SchedulerHostLink, AHostThatNeverAnswersIsCutOffAfterAMinuteAndTheMessageTriedAgain) {
    HostWorld world;
    world.MakeFile("edi.txt", "x");
    // The first session accepts the connection and stays silent; the second answers normally for
    // the retry.
    ScriptedHost host({HostSession{"", "", true}, HostSession{"ACK\r\n", "ACK\r\n"}});
    world.PointHostAt("127.0.0.1", host.port());
    ASSERT_GE(world.QueueMessage(core::kMessageHostFile, "edi.txt"), 0);

    // The transfer starts when the connection is made, before the PORTABLE line goes.
    ASSERT_TRUE(world.TickUntil([&] { return host.firstLines() == 1; }, 30));
    const std::uint64_t started = world.store->clock.TickCountMs();
    // Program time runs on without real waits while the worker is blocked on the silent host.
    std::uint64_t cutAt = 0;
    // Drives the clock directly because Tick would sleep 100 ms for each tick while the worker is
    // busy, over a minute in all. 700 ticks are 70 seconds of program time, enough to pass the
    // one-minute limit.
    for (int tick = 0; tick < 700 && cutAt == 0; ++tick) {
        world.store->clock.AdvanceMs(kTickMs);
        world.scheduler->TimerExec();
        if (world.scheduler->TickCount() % kSendersEveryTicks != 0) continue;
        // Gives the worker and the host thread up to 50 ms of real time to notice a cut-off before
        // program time moves on; otherwise the measured moment would be too late.
        for (int i = 0; i < 25 && host.ended() == 0; ++i) std::this_thread::sleep_for(2ms);
        if (host.ended() == 1) cutAt = world.store->clock.TickCountMs();
    }
    ASSERT_NE(cutAt, 0u) << "never cut off";
    // The cut-off may not come within the first 60 seconds and must come no more than one second
    // after them.
    EXPECT_GT(cutAt - started, 60000u);
    EXPECT_LE(cutAt - started, 61000u);
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 1) << "a cut-off transfer keeps its message";

    ASSERT_TRUE(world.TickUntil([&] { return world.QueueEmpty(); }, 60)) << "tried again and sent";
    EXPECT_EQ(host.connections(), 2);
    EXPECT_TRUE(world.store->LogHasPart("Could not read TCPIP data, Code = 125 ")) << "the cut-off read";
}

// A host that takes the whole file but drops the connection instead of its final ACK: the message is tried
// after 1, 2, 4, 8 ... seconds, not every second, and the status screen says why it waits.
TEST(SchedulerHostLink, AMessageThatKeepsFailingIsTriedLessAndLessOften) {
    HostWorld world;
    const std::string bytes = world.MakeFile("edi.txt", "\"T1\",\"0001\"\r\n");
    // As many sessions as tries are due (the host waits for each one it has left).
    ScriptedHost host(std::vector<HostSession>(7, HostSession{"ACK\r\n", ""}));
    world.PointHostAt("127.0.0.1", host.port());
    const int index = world.QueueMessage(core::kMessageHostFile, "edi.txt");
    // 75 seconds: tries at about 1, 2, 4, 8, 16, 32 and 64 s. Each tick waits for the worker (the host is
    // quick), so program time does not run on while a transfer is under way.
    for (int tick = 0; tick < 750; ++tick) {
        world.store->clock.AdvanceMs(kTickMs);
        world.scheduler->TimerExec();
        for (int i = 0; i < 2000 && world.scheduler->AnyWorkerBusy(); ++i) std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(host.connections(), 7);
    EXPECT_EQ(host.Received(0), "PORTABLE,\"RDR7\",\"4146384932\"\r\n" + bytes + "FIN,\"00013\"\r\n");
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 1);
    EXPECT_EQ(world.Queue().WaitReason(index), "Waiting: transfer failed");
}

// An unreachable host is tried with back-off and logged once an hour, not every second.
TEST(SchedulerHostLink, AnUnreachableHostIsLoggedOnceAnHour) {
    HostWorld world;
    world.MakeFile("edi.txt", "x");
    const testsupport::RefusingLoopbackPort refusing;
    world.PointHostAt("127.0.0.1", refusing.port());
    ASSERT_GE(world.QueueMessage(core::kMessageHostFile, "edi.txt"), 0);
    const auto count = [&] {
        int n = 0;
        for (const std::string& line : world.store->MaintLines()) n += line == "No connection - (111)" ? 1 : 0;
        return n;
    };
    world.Ticks(600);
    EXPECT_EQ(count(), 1);
    // 58 minutes on the line is still not written again; after the hour the next try writes it.
    for (int minute = 1; minute < 58; ++minute) {
        world.store->clock.AdvanceMs(60 * 1000);
        world.Ticks(1);
    }
    world.Ticks(600);
    EXPECT_EQ(count(), 1);
    world.store->clock.AdvanceMs(60 * 1000);
    world.Ticks(3100);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 1);
}

// Messages queued before the clock went back (or was reset to 2000) lie in the future: they go at once, in
// the order they were queued.
TEST(SchedulerHostLink, MessagesFromBeforeTheClockWentBackAreSentAtOnceInQueueOrder) {
    HostWorld world;
    world.MakeFile("first.txt", "1");
    world.MakeFile("second.txt", "2");
    ScriptedHost host(std::vector<HostSession>{{"ACK\r\n", "ACK\r\n"}, {"ACK\r\n", "ACK\r\n"}});
    world.PointHostAt("127.0.0.1", host.port());
    const std::uint32_t hourAhead = static_cast<std::uint32_t>(-3600);
    const std::uint32_t yearsAhead = static_cast<std::uint32_t>(-(24 * 365 * 86400));
    ASSERT_GE(world.QueueMessage(core::kMessageHostFile, "first.txt", yearsAhead), 0);
    ASSERT_GE(world.QueueMessage(core::kMessageHostFile, "second.txt", hourAhead), 0);
    ASSERT_TRUE(world.TickUntil([&] { return world.QueueEmpty() && !world.scheduler->AnyWorkerBusy(); }, 50));
    host.Join();
    EXPECT_NE(host.Received(0).find("\r\n1FIN"), std::string::npos) << host.Received(0);
    EXPECT_NE(host.Received(1).find("\r\n2FIN"), std::string::npos) << host.Received(1);
}

// Network tag messages as a device on the network would take them: noted in the shared order.
class RecordingNetworkTransmit final : public NetworkTagTransmit {
  public:
    explicit RecordingNetworkTransmit(std::vector<std::string>& order, std::mutex& mutex)
        : order_(order), mutex_(mutex) {}
    SendResult SendNetworkTagMessage(const core::QueuedMessage& message, TcpTransfer&) override {
        std::lock_guard lock(mutex_);
        order_.push_back(std::string("tag ") + message.message.sourceFileName);
        return kSendOk;
    }

  private:
    std::vector<std::string>& order_;
    std::mutex& mutex_;
};

TEST(SchedulerHostLink, HostMessagesGoFirstAndNetworkTagsWaitUntilNoneIsLeft) {
    std::vector<std::string> order;
    std::mutex mutex;
    RecordingNetworkTransmit network(order, mutex);
    comm::SchedulerPorts ports;
    ports.networkTags = &network;
    HostWorld world(ports);
    world.MakeFile("edi.txt", "x");
    ScriptedHost host(std::vector<HostSession>{{"ACK\r\n", "ACK\r\n"}, {"12/31/2024 23:59:58\r", ""}});
    world.PointHostAt("127.0.0.1", host.port());
    // The tag message is the oldest, yet the host file and the link test go first.
    ASSERT_GE(world.QueueMessage(core::kMessageNetworkTag, "TCPIPTag 0001.txt", 5), 0);
    ASSERT_GE(world.QueueMessage(core::kMessageHostTest, "", 3), 0);
    ASSERT_GE(world.QueueMessage(core::kMessageHostFile, "edi.txt", 4), 0);

    ASSERT_TRUE(world.TickUntil([&] { return host.ended() == 2; }, 60));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty()) << "no tag message while host messages wait";
    }
    ASSERT_TRUE(world.TickUntil([&] { return world.QueueEmpty(); }, 60));
    EXPECT_TRUE(host.Received(0).starts_with("PORTABLE,")) << "the file before the test";
    EXPECT_EQ(host.Received(1), "TIME,\"RDR7\"\r\n");
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, std::vector<std::string>{"tag TCPIPTag 0001.txt"});
    world.scheduler.reset();  // before the transmit goes
}

}  // namespace
}  // namespace comm
