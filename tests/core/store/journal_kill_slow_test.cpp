#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/records/record_layout.h"
#include "core/store/journaled_files.h"
#include "tests/core/store/save_helper/journal_workload.h"
#include "tests/support/store_fixture.h"

// A program killed at any moment of a long workload on the journal (commits, checkpoints of a full journal
// and of a quiet spell, as a reset or a flat battery kills the handheld) leaves data files and a journal
// that load to exactly the state after one whole tick: never a mix of two ticks, and never one older than
// the last tick whose commit had returned before the kill.
namespace {

using core::TextOf;

// The workload as a child process, and the tick numbers it prints once each tick's commit has returned.
class Workload {
  public:
    // Starts the workload and returns once it has loaded the folder and begun its ticks (or has died).
    // Given a checkpoint step and n, it kills itself at the n-th time a checkpoint reaches that step.
    explicit Workload(const std::string& folder, int step = -1, int occurrence = 0) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            const char* path = AEI_JOURNAL_WORKLOAD;
            if (step >= 0) {
                const std::string stepText = std::to_string(step);
                const std::string occurrenceText = std::to_string(occurrence);
                ::execl(path, path, folder.c_str(), stepText.c_str(), occurrenceText.c_str(),
                        static_cast<char*>(nullptr));
            } else {
                ::execl(path, path, folder.c_str(), static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        out_ = pipeFds[0];
        while (pid_ > 0 && !started_ && ReadSome()) {
        }
    }
    Workload(const Workload&) = delete;
    Workload& operator=(const Workload&) = delete;
    ~Workload() {
        if (out_ >= 0) ::close(out_);
    }

    pid_t Pid() const { return pid_; }
    // The last tick it said it had committed, -1 while it said none.
    int LastCommitted() const { return last_; }
    // How many of its ticks so far checkpointed the journal.
    int Checkpoints() const { return checkpoints_; }
    // How long its last checkpointing tick took, from its start to its line; 0 before one.
    int CheckpointMicros() const { return checkpointMicros_; }

    // Reads its lines until it has committed the tick given (false: it ended first).
    bool WaitForTick(int tick) {
        while (last_ < tick) {
            if (!ReadSome()) return false;
        }
        return true;
    }
    // Reads what it printed up to its end (after the kill).
    void ReadToEnd() {
        while (ReadSome()) {
        }
    }

  private:
    // Only whole lines count: a kill may cut the last one.
    bool ReadSome() {
        char buffer[4096];
        ssize_t n = 0;
        do {
            n = ::read(out_, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        std::size_t end = 0;
        while ((end = pending_.find('\n')) != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line == "S") {
                started_ = true;
            } else {
                std::istringstream fields(line);
                std::string mark;
                long long micros = 0;
                fields >> last_ >> mark >> micros;
                if (mark == "c") {
                    ++checkpoints_;
                    checkpointMicros_ = static_cast<int>(micros);
                }
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool started_ = false;
    int last_ = -1;
    int checkpoints_ = 0;
    int checkpointMicros_ = 0;
    std::string pending_;
};

// Loads the folder as a new start does and checks it against the workload's state after its tick; gives
// the tick (-1 when the state is not that of any tick).
int CheckFolder(testsupport::StoreFixture& f) {
    f.ClearLog();
    f.Restart();
    // A kill can cut an append short: the load ignores that group with one line and the ticks before it count.
    std::size_t cutShort = 0;
    EXPECT_EQ(f.MaintLinesAfterKill(cutShort), std::vector<std::string>{}) << "the load needed repairs or found damage";
    EXPECT_LE(cutShort, 1u);
    const std::string company(TextOf(f.Settings().GetContactInformation().company));
    const int tick = company.rfind("tick ", 0) == 0 ? std::stoi(company.substr(5)) : 0;
    const killtest::ExpectedState e = killtest::ExpectedAfterTick(tick);
    const core::RailVehicles& vehicles = f.Vehicles();
    int mismatches = 0;
    const auto same = [&mismatches](bool ok) { mismatches += ok ? 0 : 1; };
    int inUse = 0;
    for (int i = 0; i < core::kRailVehicleCount; ++i) inUse += vehicles.RailCarTable()[i].inUse == 1 ? 1 : 0;
    same(inUse == static_cast<int>(e.statuses.size()));
    for (std::size_t i = 0; i < e.statuses.size(); ++i) {
        const core::RailVehicleRecord& r = vehicles.RailCarTable()[i];
        same(r.inUse == 1 && TextOf(r.fields[core::kFieldStatus]) == e.statuses[i]);
        same(vehicles.GetCarComments(static_cast<int>(i)) == e.comments[i]);
        const core::SerialNumberRecord serial = f.store->GetSerialNumbers().GetSerialNumberData(static_cast<int>(i));
        same(serial.readTime[0] == e.serials[i]);
        same(core::SerialNumberTable::SlotText(serial, 0) ==
             (e.serials[i] == 0 ? "" : "S" + std::to_string(e.serials[i])));
        same(serial.slotUsed[0] == (e.serials[i] == 0 ? core::kSerialSlotFree : core::kSerialSlotScanned));
    }
    same(f.Vehicles().GetTrackCarCount(0) == static_cast<int>(e.statuses.size()));
    same(TextOf(f.Tracks().GetYardData(0).name) == e.yardName);
    std::vector<int> queued;
    const core::OutputQueue& queue = f.store->GetOutputQueue();
    for (int i = 0; i < core::kOutputQueueSize; ++i) {
        if (queue.GetMessageOutQue(i).inUse == 1) queued.push_back(queue.GetMessageOutQue(i).trackIndex);
    }
    std::sort(queued.begin(), queued.end());
    same(queued == e.queued);
    same(queue.GetMessageStatus(0).trackIndex == (e.queued.empty() ? -1 : e.queued.back()));
    EXPECT_EQ(mismatches, 0) << "the files hold a mix, not the state after tick " << tick;
    return mismatches == 0 ? tick : -1;
}

TEST(JournalKillTest, EveryLoadAfterAKillIsTheStateAfterTheLastCommittedTickOrTheOneAfter) {
    auto f = std::make_unique<testsupport::StoreFixture>(testsupport::StoreFixture::Options(1, true));
    f->store.reset();  // only the workload writes the folder while it runs
    std::mt19937 rng(18042026);
    int tick = 0;
    int checkpoints = 0;
    int checkpointMicros = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Workload child(f->dir.Path().string());
        ASSERT_GT(child.Pid(), 0);
        // Two kills in three land inside the tick after a quiet spell, which checkpoints the journal: a random
        // point of the time such a tick took last. The others fall a few ticks on, a few milliseconds after a
        // commit returned.
        const bool atCheckpoint = round % 3 != 0;
        constexpr int kQuiet = killtest::kQuietEvery;
        const int target = atCheckpoint ? tick + 1 + (2 * kQuiet - 1 - (tick + 1) % kQuiet) % kQuiet
                                        : tick + 1 + static_cast<int>(rng() % 12);
        const int window = atCheckpoint && checkpointMicros > 0 ? checkpointMicros : 4000;
        ASSERT_TRUE(child.WaitForTick(target)) << "the workload stopped by itself";
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(window)));
        ASSERT_EQ(::kill(child.Pid(), SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child.Pid(), &status, 0), child.Pid());
        ASSERT_TRUE(WIFSIGNALED(status)) << "the workload stopped by itself with status " << WEXITSTATUS(status);
        child.ReadToEnd();
        const int committed = child.LastCommitted();

        const int found = CheckFolder(*f);
        f->store.reset();
        ASSERT_GE(found, committed) << "a committed tick was lost";
        ASSERT_LE(found, committed + 1) << "a tick that had not begun";
        tick = found;
        checkpoints += child.Checkpoints();
        if (child.CheckpointMicros() > 0) checkpointMicros = child.CheckpointMicros();
    }
    EXPECT_GE(checkpoints, 5) << "the workload hardly ever checkpointed its journal";
}

// A kill at each step of a checkpoint, one after the other in the same folder: the tick whose commit began
// the checkpoint had committed, so the load finds exactly that tick, and the next run goes on from it.
TEST(JournalKillTest, ACheckpointKilledAtAnyOfItsStepsLoadsTheTickThatBeganIt) {
    auto f = std::make_unique<testsupport::StoreFixture>(testsupport::StoreFixture::Options(1, true));
    f->store.reset();
    const struct {
        core::CheckpointStep step;
        int occurrence;
    } cases[] = {
        {core::CheckpointStep::Marked, 1},      {core::CheckpointStep::WritingFile, 1},
        {core::CheckpointStep::WritingFile, 3}, {core::CheckpointStep::FileWritten, 2},
        {core::CheckpointStep::BeforeReset, 1}, {core::CheckpointStep::WritingFile, 2},
        {core::CheckpointStep::Marked, 2},      {core::CheckpointStep::FileWritten, 1},
    };
    // A first run sets the folder up (its start-up checkpoints the new files), killed a few ticks on.
    int tick = 0;
    {
        Workload first(f->dir.Path().string());
        ASSERT_TRUE(first.WaitForTick(3));
        ASSERT_EQ(::kill(first.Pid(), SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(first.Pid(), &status, 0), first.Pid());
        tick = CheckFolder(*f);
        f->store.reset();
        ASSERT_GE(tick, 3);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.step)) + " #" + std::to_string(c.occurrence));
        Workload child(f->dir.Path().string(), static_cast<int>(c.step), c.occurrence);
        ASSERT_GT(child.Pid(), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child.Pid(), &status, 0), child.Pid());
        ASSERT_TRUE(WIFSIGNALED(status)) << "the workload stopped by itself with status " << WEXITSTATUS(status);
        child.ReadToEnd();
        // The ticks go on from the one the folder held (a checkpoint in the run's first tick prints none).
        const int committed = std::max(child.LastCommitted(), tick);
        const int found = CheckFolder(*f);
        f->store.reset();
        ASSERT_EQ(found, committed + 1) << "not the tick whose commit the checkpoint followed";
        tick = found;
    }
}

}  // namespace
