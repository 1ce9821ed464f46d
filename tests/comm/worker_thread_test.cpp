/*
 * Exercises background jobs and the time limit on a network transfer. Jobs are held back by a
 * promise, so the checks made while one runs do not depend on thread timing, and the results are
 * read only after the worker reports that it is no longer busy. The transfer test runs on a manual
 * clock, so the limit passes without waiting.
 */
#include "comm/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "comm/tcp_transfer.h"
#include "core/logs/diagnostics.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace comm {
namespace {

using namespace std::chrono_literals;

// Waits (really, briefly) until the worker's job has ended.
bool EndsSoon(const WorkerThread& worker) {
    // Up to 500 sleeps of 2 ms give a job at least a second before the wait gives up, so a hung
    // job fails the test instead of blocking it here.
    for (int i = 0; i < 500 && worker.Busy(); ++i) std::this_thread::sleep_for(2ms);
    return !worker.Busy();
}

// Declaration order matters: `folder` is built from `dir`, and `diagnostics` from `folder`,
// `clock` and `shell`, so each must come after what it uses.
struct Logs {
    testsupport::TempFolder dir;
    platform::DataFolder folder{dir.Path()};
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics{folder, clock, shell};
};

TEST(WorkerThread, BusyFromStartUntilTheJobEndsAndOneAtATime) {
    WorkerThread worker("Test", nullptr);
    EXPECT_FALSE(worker.Busy());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int written = 0;  // plain data: the busy marker's ordering makes it visible to the scheduler
    ASSERT_TRUE(worker.Start([&] {
        // The job cannot end before `release` is set, which makes the `Busy` and second `Start`
        // checks below certain.
        released.wait();
        written = 42;
    }));
    EXPECT_TRUE(worker.Busy());
    EXPECT_FALSE(worker.Start([] {})) << "a second thread of the same kind while one runs";
    release.set_value();
    ASSERT_TRUE(EndsSoon(worker));
    EXPECT_EQ(written, 42);
    EXPECT_TRUE(worker.Start([&] { written = 7; })) << "the next one starts once the first has ended";
    ASSERT_TRUE(EndsSoon(worker));
    EXPECT_EQ(written, 7);
}

TEST(WorkerThread, AForgottenThreadRunsOnBesideTheNextAndIsJoinedAtTheEnd) {
    // Atomic because the forgotten job and its successor may both count here. It and the future
    // stand outside the inner block so that they outlive the worker whose jobs refer to them.
    std::atomic<int> finished{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        WorkerThread worker("Test", nullptr);
        ASSERT_TRUE(worker.Start([&] {
            released.wait();
            ++finished;
        }));
        worker.Forget();
        EXPECT_FALSE(worker.Busy());
        ASSERT_TRUE(worker.Start([&] { ++finished; }));
        ASSERT_TRUE(EndsSoon(worker));
        worker.Reap();  // the forgotten one is still running: Reap leaves it
        EXPECT_EQ(finished.load(), 1);
        // Must come before the block ends: the destructor joins the forgotten thread, which would
        // otherwise wait forever for this value.
        release.set_value();
    }  // the destructor joins the forgotten thread
    EXPECT_EQ(finished.load(), 2);
}

TEST(WorkerThread, AJobThatThrowsIsLoggedAndClearsTheMarker) {
    Logs logs;
    WorkerThread worker("E-mail", &logs.diagnostics);
    ASSERT_TRUE(worker.Start([] { throw std::runtime_error("disk gone"); }));
    ASSERT_TRUE(EndsSoon(worker));
    // The log is read as soon as `Busy` turns false, so the error has to be written before the
    // marker is cleared.
    EXPECT_NE(logs.dir.Read("maint log.txt").find("E-mail thread ended by an error: disk gone"), std::string::npos);
}

TEST(TransferWatchdog, CutsOffOnlyATransferRunningLongerThanTheLimit) {
    platform::ManualClock clock;
    testsupport::LoopbackListener listener;
    TcpTransfer transfer(clock);
    ASSERT_TRUE(transfer.client.Connect("127.0.0.1", listener.port(), 2s).ok());
    EXPECT_FALSE(transfer.CutOffIfStalled(kTransferLimitMs)) << "not started yet";

    transfer.watchdog.Started();
    clock.AdvanceMs(kTransferLimitMs);
    clock.Set(platform::LocalTime{2030, 1, 1, 0, 0, 0});  // a clock set meanwhile changes nothing
    EXPECT_FALSE(transfer.CutOffIfStalled(kTransferLimitMs)) << "exactly the limit is not more";
    EXPECT_FALSE(transfer.client.WasShutDown());
    clock.AdvanceMs(1);
    // One millisecond past the limit is enough. The jump to 2030 did not count, so the elapsed
    // time comes from the clock's advances and not from its date.
    EXPECT_TRUE(transfer.CutOffIfStalled(kTransferLimitMs));
    EXPECT_TRUE(transfer.client.WasShutDown());
    // The cut-off shuts the connection down but leaves the descriptor open, so the closing remains
    // with the thread that uses the client.
    EXPECT_GE(transfer.client.Descriptor(), 0) << "the worker closes";

    transfer.client.Close();
    transfer.watchdog.Stopped();
    clock.AdvanceMs(10 * kTransferLimitMs);
    EXPECT_FALSE(transfer.CutOffIfStalled(kTransferLimitMs)) << "a stopped transfer is never cut off";
}

}  // namespace
}  // namespace comm
