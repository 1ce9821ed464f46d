#include "comm/tick_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/store/store.h"
#include "tests/comm/scheduler_fixture.h"
#include "tests/support/loopback_listener.h"

namespace comm {
namespace {

using namespace std::chrono_literals;

// Counts the writes that reach the data files.
class CountingWrites final : public core::StoreFiles {
  public:
    explicit CountingWrites(core::StoreFiles& files) : files_(files) {}
    void SaveOptionFile() override {
        ++optionWrites;
        files_.SaveOptionFile();
    }
    void SaveRailCarFile() override { files_.SaveRailCarFile(); }
    void SaveYardFiles() override { files_.SaveYardFiles(); }
    void SaveSerialFile() override { files_.SaveSerialFile(); }
    int optionWrites = 0;

  private:
    core::StoreFiles& files_;
};

struct RunnerWorld : commtest::SchedulerWorld {
    RunnerWorld() { Relay().SetTarget(&writes); }
    ~RunnerWorld() { Relay().SetTarget(dataFiles); }
    core::StoreFilesRelay& Relay() { return dynamic_cast<core::StoreFilesRelay&>(store->store->GetStoreFiles()); }

    core::StoreFiles* dataFiles = Relay().Target();
    CountingWrites writes{*dataFiles};
    // The scheduler built anew with the ports, and its runner, before the first tick.
    void Plug(const comm::SchedulerPorts& ports) {
        runner.reset();
        SchedulerWorld::Plug(ports);
        runner = std::make_unique<TickRunner>(*scheduler, store->clock, store->store->GetStoreFiles());
    }
    std::unique_ptr<TickRunner> runner =
        std::make_unique<TickRunner>(*scheduler, store->clock, store->store->GetStoreFiles());
};

TEST(TickRunner, AWeekWithNothingToDoRunsEveryJobAtItsTimeAndWritesTheSettingsOnce) {
    RunnerWorld world;
    const std::uint32_t start = platform::LocalStamp32(world.store->clock);
    world.runner->Wait(7 * 24 * 3600 * 1000LL);

    // Ticks at 10 ms and then every 100 ms: the last of the week is tick 6048000, at 604799.91 s, and it is a
    // housekeeping tick.
    EXPECT_EQ(world.scheduler->TickCount(), 6048000u);
    EXPECT_EQ(world.store->Settings().GetSetupRecord().LastCleanUpTime, start + 604799);
    EXPECT_EQ(platform::LocalStamp32(world.store->clock), start + 604800);
    EXPECT_EQ(world.runner->MsToNextTick(), 10) << "90 ms of the interval have passed";
    // Every clean-up stores its time: held back while no real time passes, the settings reach the file once.
    EXPECT_EQ(world.writes.optionWrites, 1);
}

TEST(TickRunner, WaitsInPiecesRunTheSameTicksAsOneWait) {
    RunnerWorld pieces;
    RunnerWorld whole;
    for (int i = 0; i < 100; ++i) pieces.runner->Wait(3'333);
    whole.runner->Wait(333'300);
    EXPECT_EQ(pieces.scheduler->TickCount(), whole.scheduler->TickCount());
    EXPECT_EQ(pieces.runner->MsToNextTick(), whole.runner->MsToNextTick());
    EXPECT_EQ(pieces.store->Settings().GetSetupRecord().LastCleanUpTime,
              whole.store->Settings().GetSetupRecord().LastCleanUpTime);
}

// An e-mail sender whose one job takes a fixed real time; it notes the program clock around it.
class SlowSender final : public QueueSender {
  public:
    SlowSender(core::OutputQueue& queue, const platform::Clock& clock) : queue_(queue), clock_(clock) {}
    void SendQueuedMessages() override {
        startMs = clock_.TickCountMs();
        std::this_thread::sleep_for(300ms);
        endMs = clock_.TickCountMs();
        for (auto m = queue_.FindNextQueuedMessage(core::kMessageEmail, nullptr); m;
             m = queue_.FindNextQueuedMessage(core::kMessageEmail, &*m)) {
            (void)queue_.FinishOutMessage(m->ticket, core::MessageEnd::Sent);
        }
    }
    TcpTransfer* Transfer() override { return nullptr; }
    std::atomic<std::uint64_t> startMs{0};
    std::atomic<std::uint64_t> endMs{0};

  private:
    core::OutputQueue& queue_;
    const platform::Clock& clock_;
};

TEST(TickRunner, ProgramTimeGoesAtRealSpeedWhileASenderWorks) {
    RunnerWorld world;
    SlowSender sender(world.Queue(), world.store->clock);
    comm::SchedulerPorts ports;
    ports.email = &sender;
    world.Plug(ports);
    ASSERT_GE(world.QueueMessage(core::kMessageEmail, "mail.txt"), 0);
    const std::uint64_t before = world.store->clock.TickCountMs();

    world.runner->Wait(120'000);
    ASSERT_NE(sender.endMs.load(), 0u) << "the sender ran";
    // Fast-forwarded, the two minutes would have passed during the job's 300 real milliseconds.
    EXPECT_LT(sender.endMs.load() - sender.startMs.load(), 30'000u);
    EXPECT_EQ(world.store->clock.TickCountMs() - before, 120'000u) << "the whole wait passes all the same";
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 0);
    world.scheduler.reset();  // before the sender goes
}

TEST(TickRunner, SettleRunsUntilTheSendersAreDoneOrTheTimeIsUp) {
    RunnerWorld world;
    SlowSender sender(world.Queue(), world.store->clock);
    comm::SchedulerPorts ports;
    ports.email = &sender;
    world.Plug(ports);
    world.runner->Wait(1'000);
    EXPECT_TRUE(world.runner->Settle(5'000)) << "nothing to send";

    ASSERT_GE(world.QueueMessage(core::kMessageEmail, "mail.txt", 0), 0);
    EXPECT_TRUE(world.runner->Settle(10'000));
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 0) << "settled means sent";
    EXPECT_FALSE(world.scheduler->AnyWorkerBusy());

    // A host that refuses: the message is tried every second and never goes.
    const testsupport::RefusingLoopbackPort refusing;
    const int closedPort = refusing.port();
    world.PointHostAt("127.0.0.1", closedPort);
    ASSERT_GE(world.QueueMessage(core::kMessageHostTest, ""), 0);
    EXPECT_FALSE(world.runner->Settle(1'500));
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 1);
    world.scheduler.reset();
}

}  // namespace
}  // namespace comm
