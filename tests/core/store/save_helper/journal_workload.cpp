// The child program of journal_kill_slow_test: opens the store of a data folder as the program does at start
// (with small journal limits, so that checkpoints come often), finds the tick its files hold, and runs the
// workload of journal_workload.h from the next tick on, one save batch per tick, until it is killed. After
// each tick's batch has ended (its commit has returned) it prints the tick's number on a line of its own,
// followed by " c <microseconds the tick took>" when the tick's commit checkpointed the journal. Given a
// checkpoint step and a number n, it kills itself at the n-th time a checkpoint reaches that step.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/record_layout.h"
#include "core/saves/store_files.h"
#include "core/store/store.h"
#include "core/tables/rail_vehicles.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/unit_id.h"
#include "tests/core/store/save_helper/journal_workload.h"
#include "tests/support/scripted_shell.h"

namespace {

using core::SetText;
using core::TextOf;

int TickOf(core::Store& store) {
    const std::string company(TextOf(store.GetSettings().GetContactInformation().company));
    return company.rfind("tick ", 0) == 0 ? std::stoi(company.substr(5)) : 0;
}

void RunTick(core::Store& store, int t) {
    core::RailVehicles& vehicles = store.GetVehicles();
    if (t <= killtest::kVehicles) {
        core::RailVehicleRecord r;
        core::RailVehicles::InitRailCarRecord(r);
        r.inUse = 1;
        SetText(r.track, "201");
        SetText(r.fields[core::kFieldStatus], ("V" + std::to_string(t - 1)).c_str());
        r.recordTime = static_cast<std::uint32_t>(1000 + t);
        if (vehicles.AddRailCarData(r, true) != t - 1) std::exit(3);
        if (t % 5 == 0) {
            if (vehicles.SetCarComments(t - 1, "c" + std::to_string(t - 1)) != 1) std::exit(4);
            store.GetStoreFiles().SaveRailCarFile();
        }
    }
    core::RailVehicleRecord modified = vehicles.GetRailCarData(killtest::ModifiedVehicle(t));
    SetText(modified.fields[core::kFieldStatus], ("M" + std::to_string(t)).c_str());
    vehicles.UpdateRailCarData(killtest::ModifiedVehicle(t), modified);

    core::ContactInformation contact = store.GetSettings().GetContactInformation();
    SetText(contact.company, ("tick " + std::to_string(t)).c_str());
    store.GetSettings().UpdateContactInformation(contact);

    core::SerialNumberRecord serial = core::SerialNumberTable::EmptyRecord();
    core::SerialNumberTable::SetSlot(serial, 0, "S" + std::to_string(t), core::kSerialSlotScanned,
                                     static_cast<std::uint32_t>(t));
    store.GetSerialNumbers().UpdateSerialNumberData((t - 1) % killtest::kVehicles, serial);

    if (t % 3 == 0) {
        core::YardRecord yard = store.GetTracks().GetYardData(0);
        yard.inUse = 1;
        SetText(yard.name, ("Y" + std::to_string(t)).c_str());
        store.GetTracks().UpdateYardData(0, yard, core::Saving::Now);
    }
    if (t % 4 == 0) {
        core::OutputQueue& queue = store.GetOutputQueue();
        core::OutputMessage m = core::EmptyOutputMessage();
        m.messageType = core::kMessageNetworkTag;
        m.trackIndex = t;
        if (!queue.AddOutMessage(m)) std::exit(5);
        if (queue.GetOutMessageCount() > killtest::kQueuedMessages) {
            int oldest = -1;
            for (int i = 0; i < core::kOutputQueueSize; ++i) {
                const core::OutputMessage e = queue.GetMessageOutQue(i);
                if (e.inUse == 1 && (oldest < 0 || e.trackIndex < queue.GetMessageOutQue(oldest).trackIndex)) {
                    oldest = i;
                }
            }
            queue.RemoveOutMessage(oldest);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: journal_workload DATA_FOLDER [CHECKPOINT_STEP OCCURRENCE]\n");
        return 2;
    }
    platform::DataFolder folder(argv[1]);
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diagnostics(folder, clock, shell);
    platform::FixedUnitId unitId;
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.YardsEnabled = 1;
    core::JournalPolicy policy;
    policy.checkpointSize = 24 * 1024;
    policy.idleCheckpointSize = 1024;
    if (argc == 4) {
        // Killed by itself at that step of a checkpoint, the how-manieth time it comes.
        const int step = std::atoi(argv[2]);
        const int occurrence = std::atoi(argv[3]);
        policy.checkpointProbe = [step, occurrence, seen = 0](core::CheckpointStep at) mutable {
            if (static_cast<int>(at) == step && ++seen == occurrence) ::raise(SIGKILL);
        };
    }
    auto store = std::make_unique<core::Store>(options, diagnostics, folder, shell, clock, core::MakerAccounts{},
                                               unitId, nullptr, policy);
    store->LoadAtStart();
    if (store->GetTracks().FindTrackIndex("201") != 0) {
        core::TrackRecord track = store->GetTracks().GetTrackData(0);
        track.inUse = 1;
        SetText(track.name, "201");
        store->GetTracks().UpdateTrackData(0, track, core::Saving::Now);
    }
    int t = TickOf(*store);

    // The start-up is over: the test's kills land in the workload however slowly the start-up ran.
    std::fputs("S\n", stdout);
    std::fflush(stdout);
    for (;;) {
        ++t;
        // Now and then a quiet spell long enough for the checkpoint of an idle program.
        clock.AdvanceMs(t % killtest::kQuietEvery == 0 ? 11000 : 100);
        const std::uint64_t journalBefore = store->GetJournaledFiles().JournalSize();
        const auto began = std::chrono::steady_clock::now();
        {
            const core::SaveBatch tick(store->GetStoreFiles());
            RunTick(*store, t);
        }
        // A journal shorter than before was checkpointed in this tick.
        const bool checkpointed = store->GetJournaledFiles().JournalSize() < journalBefore;
        if (checkpointed) {
            const auto took = std::chrono::steady_clock::now() - began;
            std::printf("%d c %lld\n", t,
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
        } else {
            std::printf("%d\n", t);
        }
        std::fflush(stdout);
    }
}
