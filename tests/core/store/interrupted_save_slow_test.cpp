#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "core/store/data_file_images.h"
#include "tests/support/store_fixture.h"

// A program killed at any moment of a save (as a reset or a flat battery kills the handheld) leaves data
// files that load completely, without one repair (a journal group the kill cut short is ignored, as it
// should be), and hold either the state before that save or after it.
namespace {

using core::TextOf;

// Starts the saver and returns once it has finished its start-up and begun saving (or has died).
pid_t StartSaver(const std::string& folder) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const char* path = AEI_INTERRUPTED_SAVER;
        ::execl(path, path, folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char started = 0;
    while (pid > 0 && ::read(pipeFds[0], &started, 1) < 0 && errno == EINTR) {
    }
    ::close(pipeFds[0]);
    return pid;
}

// The number in a text "<prefix><n>", or -1.
int NumberAfter(std::string_view text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix || text.size() == prefix.size()) return -1;
    int n = 0;
    for (char c : text.substr(prefix.size())) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

struct SavedState {
    int vehicles = 0;
    int company = -1;  // the step of the last settings save
    int yard = -1;     // the step of the last yard save
};

// Loads the folder as a new start would and checks every file against the saver's steps; returns the
// vehicle count found.
SavedState CheckFolder(testsupport::StoreFixture& f, const SavedState& previous) {
    const int previousVehicles = previous.vehicles;
    SavedState state;
    f.ClearLog();
    f.Restart();
    std::size_t cutShort = 0;
    EXPECT_EQ(f.MaintLinesAfterKill(cutShort), std::vector<std::string>{})
        << "a file needed repair or could not be read";
    EXPECT_LE(cutShort, 1u);

    EXPECT_EQ(f.Read("option.ads").size(), 154290u);
    const core::ExchangeCheck exported = core::CheckSetupExchangeImage(f.Read("importsetup.ads"));
    EXPECT_EQ(exported.result, 0);

    // The vehicles: 0 to n-1, no holes, chained on track "201" in order.
    int n = 0;
    while (n < 2000 && f.Vehicles().RailCarTable()[n].inUse == 1) ++n;
    for (int i = n; i < 2000; ++i) EXPECT_EQ(f.Vehicles().RailCarTable()[i].inUse, 0) << i;
    EXPECT_GE(n, previousVehicles) << "a save that had completed was lost";
    std::vector<int> order;
    for (int i = f.Tracks().GetTrackStatus(0).firstVehicle; i >= 0 && order.size() < 2001;
         i = f.Vehicles().RailCarTable()[i].nextOnTrack) {
        order.push_back(i);
    }
    EXPECT_EQ(static_cast<int>(order.size()), n);
    for (int i = 0; i < n && i < static_cast<int>(order.size()); ++i) {
        EXPECT_EQ(order[i], i);
        const core::RailVehicleRecord& r = f.Vehicles().RailCarTable()[i];
        EXPECT_EQ(NumberAfter(TextOf(r.fields[core::kFieldStatus]), "V"), i);
        const std::string comment = f.Vehicles().GetCarComments(i);
        // The comment of the newest vehicle may still wait for its save.
        const std::string expected = i % 3 == 0 ? "c" + std::to_string(i) : "";
        if (i == n - 1) {
            EXPECT_TRUE(comment.empty() || comment == expected) << i;
        } else {
            EXPECT_EQ(comment, expected) << i;
        }
    }
    if (n > 0) {
        EXPECT_EQ(f.Tracks().GetTrackStatus(0).lastVehicle, n - 1);
        EXPECT_EQ(f.Settings().GetSetupRecord().LastVehicleIndex, n - 1);
    }

    // The serial records are saved after the vehicle they belong to.
    const int serials = f.store->GetSerialRecords().SerialFileCount();
    if (n > 0) {
        EXPECT_TRUE(serials == n || serials == n - 1) << serials << " serial records for " << n << " vehicles";
    }
    for (int i = 0; i < serials; ++i) {
        const core::SerialFileRecord record = f.store->GetSerialRecords().GetSerialFileRecord(i);
        EXPECT_EQ(record.bytes[0], i % 251) << i;
        EXPECT_EQ(record.bytes[1039], i % 251) << i;
    }

    // The settings and the yard are saved after the vehicle of the same step (a kill in between leaves them a
    // step behind, and the next run goes on from the vehicles), never ahead and never back.
    state.company = NumberAfter(TextOf(f.Settings().GetContactInformation().company), "save ");
    state.yard = NumberAfter(TextOf(f.Tracks().GetYardData(0).name), "Y");
    EXPECT_LE(state.company, n - 1);
    EXPECT_LE(state.yard, n - 1);
    EXPECT_GE(state.company, previous.company);
    EXPECT_GE(state.yard, previous.yard);
    state.vehicles = n;
    return state;
}

TEST(InterruptedSaveTest, AKillAtAnyMomentLeavesTheOldOrTheNewCompleteFiles) {
    auto f = std::make_unique<testsupport::StoreFixture>(testsupport::StoreFixture::Options(1, true));
    std::mt19937 rng(20250321);
    SavedState state;
    int kills = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    for (int round = 0; round < 40 && std::chrono::steady_clock::now() < deadline; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = StartSaver(f->dir.Path().string());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 260));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself with status " << WEXITSTATUS(status);
        ++kills;
        state = CheckFolder(*f, state);
        if (HasFailure()) break;
    }
    EXPECT_GE(kills, 20);
    EXPECT_GT(state.vehicles, 0) << "the saver never completed a save";
}

}  // namespace
