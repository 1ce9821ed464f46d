#include "comm/tick_pacer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "tests/comm/scheduler_fixture.h"

namespace comm {
namespace {

using commtest::SchedulerWorld;

struct PacedWorld : SchedulerWorld {
    explicit PacedWorld(bool withOem) {
        comm::SchedulerPorts ports;
        ports.devices = &devices;
        ports.bluetooth = &bluetooth;
        ports.clockRequests = &clockRequests;
        ports.oem = withOem ? &oem : nullptr;
        Plug(ports);
        pacer.emplace(*scheduler, store->clock);
    }
    ~PacedWorld() { scheduler.reset(); }  // before the ports go

    // The window's loop: the timer fires after the delay it was armed for, the tick runs, the timer is armed
    // again. Paced: for what the pacer says; else every 100 ms. Runs until tick `last` has run.
    void Run(std::uint32_t last, bool paced) {
        while (scheduler->TickCount() < last) {
            store->clock.AdvanceMs(delay_);
            if (paced) pacer->BeforeTick();
            scheduler->TimerExec();
            ++ticksRun;
            delay_ = paced ? pacer->AfterTick() : kTickMs;
        }
    }
    // A vehicle tag read, as the RF reader thread queues it.
    void QueueRead() {
        constexpr std::string_view kCar = "F7%*QAJ$6!@    (   S";
        tags::RawTagRead read{};
        read.inUse = 1;
        read.encoding = tags::kEncodingSixBitText;
        std::memcpy(read.data, kCar.data(), kCar.size());
        read.length = static_cast<std::int32_t>(kCar.size());
        ASSERT_GE(rawReads.AddMessageRFComm(read), 0);
    }

    commtest::RecordingDevices devices{log};
    commtest::RecordingBluetooth bluetooth{log};
    commtest::RecordingClock clockRequests{log};
    commtest::RecordingOem oem{log};
    std::optional<TickPacer> pacer;  // on the scheduler with the ports
    int ticksRun = 0;

  private:
    std::int64_t delay_ = 10;  // the first tick comes 10 ms after the start
};

TEST(TickPacer, ASleepingTimerRunsEveryJobAtTheTicksAndTimesOfOneArmedEvery100Ms) {
    struct Case {
        const char* name;
        bool oem;
        bool clockSource;    // a clock request may start every 12 s
        bool scannerClosed;  // its open is tried every second
        int mostTicksRun;    // of the 6000, in the paced run
    };
    const Case cases[] = {
        {"housekeeping only", false, false, false, 30},
        {"with the OEM folder", true, false, false, 40},
        {"with a clock source", true, true, false, 80},
        {"with a closed scanner", true, false, true, 630},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::uint32_t>> jobs[2];
        std::uint32_t cleanUpTime[2] = {};
        std::uint64_t endMs[2] = {};
        int ticksRun[2] = {};
        for (const bool paced : {false, true}) {
            PacedWorld world(c.oem);
            world.clockRequests.idle = !c.clockSource;
            world.devices.scannerClosed = c.scannerClosed;
            world.Run(6000, paced);
            for (const char* job : {"StartHostClockRequest", "StartNistClockRequest", "ScanOemFolder", "ScannerTick"}) {
                jobs[paced].push_back(world.log.TicksOf(job));
            }
            cleanUpTime[paced] = world.store->Settings().GetSetupRecord().LastCleanUpTime;
            endMs[paced] = world.store->clock.TickCountMs();
            ticksRun[paced] = world.ticksRun;
        }
        // A job that can do nothing (no clock source, an open scanner) may be slept over; the others must stay.
        if (c.clockSource) {
            EXPECT_EQ(jobs[1][0], jobs[0][0]) << c.name << ": the host clock requests";
            EXPECT_EQ(jobs[1][1], jobs[0][1]) << c.name << ": the NIST clock requests";
        }
        EXPECT_EQ(jobs[1][2], jobs[0][2]) << c.name << ": the OEM folder scans";
        if (c.scannerClosed) {
            EXPECT_EQ(jobs[1][3], jobs[0][3]) << c.name << ": the scanner's tries";
        }
        EXPECT_EQ(cleanUpTime[1], cleanUpTime[0]) << c.name << ": the last housekeeping, at the same time";
        EXPECT_EQ(endMs[1], endMs[0]) << c.name << ": tick 6000 at the same time";
        EXPECT_EQ(ticksRun[0], 6000) << c.name;
        EXPECT_LE(ticksRun[1], c.mostTicksRun) << c.name << ": the idle ticks were slept over";
        EXPECT_FALSE(jobs[0][2].empty() && c.oem) << c.name;
        EXPECT_FALSE(jobs[0][0].empty() && c.clockSource) << c.name;
    }
}

TEST(TickPacer, SomethingFromOutsideIsHandledAtTheTickAnAwakeTimerWouldHaveRun) {
    // Offsets into a sleep that began at the end of tick 20 and lasts up to the housekeeping at 3000.
    struct Case {
        std::int64_t afterMs;
        std::int64_t delayMs;  // what the timer is armed for at the wake
        std::uint32_t tick;    // the tick that handles the read
    };
    const Case cases[] = {
        {0, 100, 21},      {1, 99, 21},       {99, 1, 21},       {100, 100, 22},
        {250, 50, 23},     {61234, 66, 633},  {297899, 1, 2999}, {297900, 100, 3000},
        {297999, 1, 3000}, {298000, 0, 3000}, {305000, 0, 3000},
    };
    for (const Case& c : cases) {
        PacedWorld world(false);
        world.clockRequests.idle = true;
        world.Run(20, false);
        EXPECT_EQ(world.pacer->AfterTick(), 2980 * kTickMs);
        ASSERT_EQ(world.pacer->SleepingTicks(), 2979u) << "asleep up to the housekeeping";
        const std::uint64_t sleptAtMs = world.store->clock.TickCountMs();

        world.store->clock.AdvanceMs(c.afterMs);
        world.QueueRead();
        const std::int64_t delay = world.pacer->Wake();
        EXPECT_EQ(delay, c.delayMs) << c.afterMs;
        EXPECT_EQ(world.pacer->Wake(), -1) << "awake now";
        world.store->clock.AdvanceMs(delay);
        world.pacer->BeforeTick();
        world.scheduler->TimerExec();
        EXPECT_EQ(world.handlers.vehicles, 1) << c.afterMs;
        EXPECT_EQ(world.scheduler->TickCount(), c.tick) << c.afterMs;
        EXPECT_EQ(world.store->clock.TickCountMs() - sleptAtMs,
                  static_cast<std::uint64_t>(std::max<std::int64_t>(c.afterMs, (c.tick - 20) * kTickMs)))
            << c.afterMs;
    }
}

TEST(TickPacer, AWorkerAtWorkOrAReadWaitingKeepsTheTimerAwake) {
    PacedWorld world(true);
    world.clockRequests.idle = true;
    world.Run(20, false);
    EXPECT_EQ(world.pacer->AfterTick(), 580 * kTickMs) << "idle up to the OEM folder scan";
    world.devices.idle = false;
    EXPECT_EQ(world.pacer->AfterTick(), kTickMs) << "a device at work";
    world.devices.idle = true;
    world.QueueRead();
    EXPECT_EQ(world.pacer->AfterTick(), kTickMs) << "a read waits";
}

}  // namespace
}  // namespace comm
