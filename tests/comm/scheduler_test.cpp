#include "comm/scheduler.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/comm/scheduler_fixture.h"

namespace comm {
namespace {

using commtest::SchedulerWorld;

// The last value is included when the step lands on it: Range(10, 10, 30) gives 10, 20 and 30. The
// step must not be zero.
std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t step, std::uint32_t last) {
    std::vector<std::uint32_t> ticks;
    for (std::uint32_t t = first; t <= last; t += step) ticks.push_back(t);
    return ticks;
}

struct PortedWorld : SchedulerWorld {
    // withOem false: no OEM folder port.
    explicit PortedWorld(core::OptionsRecord options = core::DefaultOptionsRecord(), bool withOem = true)
        : SchedulerWorld(options) {
        comm::SchedulerPorts ports;
        ports.devices = &devices;
        ports.bluetooth = &bluetooth;
        ports.clockRequests = &clockRequests;
        ports.oem = withOem ? &oem : nullptr;
        Plug(ports);
    }
    ~PortedWorld() { scheduler.reset(); }  // before the ports go
    commtest::RecordingDevices devices{log};
    commtest::RecordingBluetooth bluetooth{log};
    commtest::RecordingClock clockRequests{log};
    commtest::RecordingOem oem{log};
};

TEST(Scheduler, TheFirstTickDoesTheStartUpWorkAndTheThirdStartsTheDevices) {
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.TestReads = 1;
    PortedWorld world(options);
    core::SetupRecord setup = world.store->Settings().GetSetupRecord();
    setup.VehicleReaderEnabled = 1;
    // Blanked before the first tick, so the number checked below must have been filled in by the
    // scheduler.
    core::SetText(setup.UnitSerialNumber, "");
    world.store->Settings().UpdateSetupRecord(setup);

    world.Tick();
    EXPECT_EQ(world.scheduler->StartUpState(), 1);
    EXPECT_EQ(world.handlers.vehicles, 2) << "the two test reads are handled on the first tick";
    EXPECT_EQ(core::TextOf(world.store->Settings().GetSetupRecord().UnitSerialNumber), "4146384932");
    EXPECT_NE(world.store->Settings().GetSetupRecord().LastCleanUpTime, 0u) << "the housekeeping ran";
    EXPECT_EQ(core::TextOf(world.store->Settings().GetDeviceNetworkIdentity().hostName), "handheld7");
    EXPECT_TRUE(world.store->LogHas("TCP/IP Initialized Name = \"handheld7\" IP = \"192.168.1.44\""));
    EXPECT_TRUE(world.log.TicksOf("StartRFReader").empty()) << "no device before the third tick";

    world.Ticks(2);
    EXPECT_EQ(world.scheduler->StartUpState(), kDevicesStarted);
    for (const char* start : {"StartRFReader", "OpenBluetoothTagPort", "StartVehicleReaderLink"}) {
        EXPECT_EQ(world.log.TicksOf(start), std::vector<std::uint32_t>{3}) << start;
    }
    EXPECT_EQ(world.log.TicksOf("ScannerTick"), std::vector<std::uint32_t>{3}) << "the scanner is opened";
    // The devices come up in this order, before the tick's own device work.
    std::vector<std::string> third;
    // The log keeps the calls in the order they were made, so filtering by tick also gives the
    // order within the tick.
    for (const auto& call : world.log.calls) {
        if (call.tick == 3) third.push_back(call.name);
    }
    EXPECT_EQ(third, (std::vector<std::string>{"StartRFReader", "OpenBluetoothTagPort", "StartVehicleReaderLink",
                                               "ScannerTick", "VehicleReaderTick", "RFReaderTick"}));

    // Runs long enough to show that later ticks do not start the devices again.
    world.Ticks(200);
    EXPECT_EQ(world.scheduler->StartUpState(), kStartUpDone);
    EXPECT_EQ(world.log.TicksOf("StartRFReader").size(), 1u) << "started once";
}

TEST(Scheduler, WithoutTheVehicleReaderItIsNeitherStartedNorTicked) {
    PortedWorld world;
    world.Ticks(20);
    EXPECT_TRUE(world.log.TicksOf("StartVehicleReaderLink").empty());
    EXPECT_TRUE(world.log.TicksOf("VehicleReaderTick").empty());
    // The RF reader is ticked from the first tick on, before the devices are started on the third.
    EXPECT_EQ(world.log.TicksOf("RFReaderTick"), Range(1, 1, 20));
}

TEST(Scheduler, EveryJobRunsAtItsPeriod) {
    PortedWorld world;
    core::SetupRecord setup = world.store->Settings().GetSetupRecord();
    setup.VehicleReaderEnabled = 1;
    world.store->Settings().UpdateSetupRecord(setup);
    // Five minutes of program time, so that even the once-a-minute folder scan comes up five
    // times.
    world.Ticks(3000);

    struct Case {
        const char* job;
        std::vector<std::uint32_t> ticks;
    };
    // The scanner runs once a second and has one extra call on tick 3, when the devices start.
    std::vector<std::uint32_t> scanner = Range(10, 10, 3000);
    scanner.insert(scanner.begin(), 3);
    const Case cases[] = {
        {"RFReaderTick", Range(1, 1, 3000)},
        {"VehicleReaderTick", Range(1, 1, 3000)},
        {"ScannerTick", scanner},
        {"SendBluetoothTagFile", Range(10, 10, 3000)},
        {"StartHostClockRequest", Range(120, 120, 3000)},
        {"StartNistClockRequest", Range(120, 120, 3000)},
        {"ScanOemFolder", Range(600, 600, 3000)},
    };
    for (const Case& c : cases) EXPECT_EQ(world.log.TicksOf(c.job), c.ticks) << c.job;
    EXPECT_EQ(world.scheduler->Connections().Record().state, 1) << "prepared by the connection tick";
}

TEST(Scheduler, TheHousekeepingRunsOnTheFirstTickAndEveryFiveMinutes) {
    SchedulerWorld world;
    world.Tick();
    const std::uint32_t first = world.store->Settings().GetSetupRecord().LastCleanUpTime;
    // One tick has already run, so this ends on tick 2999, the last before the housekeeping is
    // due.
    world.Ticks(2998);
    EXPECT_EQ(world.store->Settings().GetSetupRecord().LastCleanUpTime, first) << "tick 2999: not yet";
    world.Tick();
    // Only 2999 ticks, or 299.9 seconds, lie between the two runs, but the stamps count whole
    // seconds and differ by 300.
    EXPECT_EQ(world.store->Settings().GetSetupRecord().LastCleanUpTime, first + 300) << "tick 3000";
}

TEST(Scheduler, MessagesWithoutASenderStayQueuedQuietly) {
    SchedulerWorld world;
    world.Ticks(3);
    world.store->clock.AdvanceMs(5000);
    ASSERT_GE(world.QueueMessage(core::kMessageEmail, "KVT T94 A 0001.txt"), 0);
    ASSERT_GE(world.QueueMessage(core::kMessageFtp, "FTP KVT T94 A 0001.txt"), 0);
    // Taken after the messages are queued, so the comparison covers only the ten seconds of
    // waiting.
    const std::string logBefore = world.store->dir.Read("maint log.txt");
    world.Ticks(100);
    EXPECT_EQ(world.Queue().GetOutMessageCount(), 2);
    EXPECT_EQ(world.store->dir.Read("maint log.txt"), logBefore) << "nothing is logged every second";
    EXPECT_FALSE(world.scheduler->AnyWorkerBusy());
    EXPECT_FALSE(world.scheduler->HasSenderWork()) << "no sender can take them";
    EXPECT_FALSE(world.scheduler->Connections().AnyHolder());
}

// A sender that sends by finishing every message of its type.
class FinishingSender final : public QueueSender {
  public:
    FinishingSender(core::OutputQueue& queue, int type) : queue_(queue), type_(type) {}
    void SendQueuedMessages() override {
        ++runs;
        for (auto m = queue_.FindNextQueuedMessage(type_, nullptr); m; m = queue_.FindNextQueuedMessage(type_, &*m)) {
            (void)queue_.FinishOutMessage(m->ticket, core::MessageEnd::Sent);
        }
    }
    TcpTransfer* Transfer() override { return nullptr; }
    std::atomic<int> runs{0};

  private:
    core::OutputQueue& queue_;
    int type_;
};

TEST(Scheduler, EmailAndFtpSendersAreStartedWhileTheirMessagesWait) {
    struct Case {
        int type;
        std::int32_t holder;
        bool email;
    };
    const Case cases[] = {{core::kMessageEmail, kHolderEmail, true}, {core::kMessageFtpMaker, kHolderFtp, false}};
    for (const Case& c : cases) {
        SchedulerWorld world;
        FinishingSender sender(world.Queue(), c.type == core::kMessageEmail ? c.type : core::kMessageAnyFtp);
        comm::SchedulerPorts ports;
        (c.email ? ports.email : ports.ftp) = &sender;
        world.Plug(ports);
        world.Ticks(10);
        EXPECT_EQ(sender.runs.load(), 0) << "nothing to send";
        ASSERT_GE(world.QueueMessage(c.type, "file.txt"), 0);
        ASSERT_TRUE(world.TickUntil([&] { return world.Queue().GetOutMessageCount() == 0; }, 30));
        EXPECT_EQ(sender.runs.load(), 1);
        EXPECT_TRUE(world.scheduler->Connections().Holds(c.holder)) << "held while it sends";
        world.Ticks(10);
        EXPECT_FALSE(world.scheduler->Connections().Holds(c.holder)) << "released with nothing left";
        EXPECT_EQ(sender.runs.load(), 1);
        world.scheduler.reset();  // before the sender goes
    }
}

TEST(Scheduler, IdleTicksReachUpToTheNextJobThatDependsOnTimeAlone) {
    {
        PortedWorld withOem;
        EXPECT_EQ(withOem.scheduler->IdleTicksAhead(1000000), 0u) << "start-up";
        withOem.Ticks(20);  // start-up done, holders released

        withOem.clockRequests.idle = false;
        EXPECT_EQ(withOem.scheduler->IdleTicksAhead(1000000), 99u) << "tick 20: the clock requests at 120";
        EXPECT_EQ(withOem.scheduler->IdleTicksAhead(50), 50u) << "capped";
        withOem.clockRequests.idle = true;
        EXPECT_EQ(withOem.scheduler->IdleTicksAhead(1000000), 579u) << "the OEM folder scan at 600";
    }
    PortedWorld world(core::DefaultOptionsRecord(), false);
    world.Ticks(20);
    world.clockRequests.idle = true;
    EXPECT_EQ(world.scheduler->IdleTicksAhead(1000000), 2979u) << "the housekeeping at 3000";

    world.devices.idle = false;
    EXPECT_EQ(world.scheduler->IdleTicksAhead(1000000), 0u) << "a device at work";
    world.devices.idle = true;
    world.devices.scannerClosed = true;
    EXPECT_EQ(world.scheduler->IdleTicksAhead(1000000), 9u) << "a closed scanner is tried again at tick 30";
    world.devices.scannerClosed = false;

    // A queued host message may be sent any second: nothing is skipped, even in the second it was made.
    ASSERT_GE(world.QueueMessage(core::kMessageHostTest, "", 0), 0);
    EXPECT_EQ(world.scheduler->IdleTicksAhead(1000000), 0u);
    world.Queue().ClearOutQueue();

    tags::RawTagRead read{};
    read.inUse = 1;
    read.length = 1;
    ASSERT_GE(world.rawReads.AddMessageRFComm(read), 0);
    EXPECT_EQ(world.scheduler->IdleTicksAhead(1000000), 0u) << "a read waits";
}

TEST(Scheduler, SkippedTicksKeepEveryPeriodicJobAtItsProgramTimes) {
    // The same 6000 ticks run one by one and with every idle stretch skipped: the jobs that depend on time
    // alone run at the same ticks.
    std::vector<std::vector<std::uint32_t>> results;
    for (const bool skip : {false, true}) {
        PortedWorld world;
        world.devices.scannerClosed = true;  // its open is tried every second
        while (world.scheduler->TickCount() < 6000) {
            const std::uint64_t idle = skip ? world.scheduler->IdleTicksAhead(6000 - world.scheduler->TickCount()) : 0;
            if (idle > 0) {
                world.store->clock.AdvanceMs(static_cast<std::int64_t>(idle) * kTickMs);
                world.scheduler->SkipTicks(idle);
            } else {
                world.Tick();
            }
        }
        results.push_back(world.log.TicksOf("StartHostClockRequest"));
        results.push_back(world.log.TicksOf("ScanOemFolder"));
        results.push_back({world.store->Settings().GetSetupRecord().LastCleanUpTime});
        results.push_back(world.log.TicksOf("ScannerTick"));
        if (skip) {
            EXPECT_LT(world.log.TicksOf("RFReaderTick").size(), 1000u) << "the idle ticks were left out";
        }
    }
    EXPECT_EQ(results[0], results[4]);
    EXPECT_EQ(results[1], results[5]);
    EXPECT_EQ(results[2], results[6]) << "the last housekeeping at the same time";
    EXPECT_EQ(results[3], results[7]) << "the closed scanner's tries";
    EXPECT_EQ(results[4], Range(120, 120, 6000));
}

}  // namespace
}  // namespace comm
