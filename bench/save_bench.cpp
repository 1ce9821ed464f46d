// The data folder's writes, side by side for the two ways of saving: through the write-ahead journal (the
// program's way) and each save written whole (the way the device saved before; Arg 1). Every benchmark
// reports the bytes handed to write() for the data files as the store counts them (data_bytes), the
// flushes, and the kernel's count of every byte the process wrote (process_wchar: the logs included), each
// per read or per run as its name says. The CPU column is the main thread's, which runs every save.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "core/store/journal_group.h"
#include "core/store/journal_writer.h"
#include "core/store/journaled_files.h"
#include "core/store/store.h"
#include "program/device.h"
#include "tags/find_earlier_rail_car.h"
#include "tags/raw_read_queue.h"
#include "tags/tag_format.h"
#include "tags/vehicle_identity.h"
#include "tests/support/temp_folder.h"

namespace {

core::JournalPolicy PolicyOf(const benchmark::State& state) {
    core::JournalPolicy policy;
    policy.method = state.range(0) == 1 ? core::SaveMethod::WholeFile : core::SaveMethod::Journal;
    return policy;
}

const char* MethodName(const benchmark::State& state) { return state.range(0) == 1 ? "whole file" : "journal"; }

// Every byte the process has handed to write() so far, as the kernel counts it.
std::uint64_t ProcessWriteBytes() {
    std::ifstream in("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (in >> key >> value) {
        if (key == "wchar:") return value;
    }
    return 0;
}

// The store's and the kernel's counts of writes between two points.
struct WriteMeter {
    explicit WriteMeter(core::Store& store) : store_(store) {}
    void Start() {
        before_ = store_.GetJournaledFiles().Writes();
        wcharBefore_ = ProcessWriteBytes();
    }
    void Stop() {
        const core::DataFolderWrites after = store_.GetJournaledFiles().Writes();
        bytes += after.bytes - before_.bytes;
        flushes += after.flushes - before_.flushes;
        wholeFiles += after.wholeFiles - before_.wholeFiles;
        wchar += ProcessWriteBytes() - wcharBefore_;
    }
    void Report(benchmark::State& state, bool perIteration) const {
        const auto flags = perIteration ? benchmark::Counter::kAvgIterations : benchmark::Counter::kDefaults;
        state.counters["data_bytes"] = benchmark::Counter(static_cast<double>(bytes), flags);
        state.counters["flushes"] = benchmark::Counter(static_cast<double>(flushes), flags);
        state.counters["whole_files"] = benchmark::Counter(static_cast<double>(wholeFiles), flags);
        state.counters["process_wchar"] = benchmark::Counter(static_cast<double>(wchar), flags);
    }

    std::uint64_t bytes = 0;
    std::uint64_t flushes = 0;
    std::uint64_t wholeFiles = 0;
    std::uint64_t wchar = 0;

  private:
    core::Store& store_;
    core::DataFolderWrites before_;
    std::uint64_t wcharBefore_ = 0;
};

// A full table: 2000 vehicles on 20 tracks, and the track "A1" being inventoried.
void FillFullTable(bench::Yard& yard) {
    yard.StartTrack("A1");
    bench::FillTracks(yard, core::kRailVehicleCount, 20, "A1");
    // Past the quiet spell, so that the fill's own checkpoint is behind the measured part.
    yard.clock.AdvanceMs(15000);
    yard.Device().Tick();
}

// Watches: one railcar read at a full table, as a timer tick handles it: the oldest vehicle makes room for
// the new one on the active track and the tick's saves are committed. Targets (journal): at most 4 KB
// written and 0.2 ms of CPU per read, the checkpoints of a full journal spread over the reads included.
void BM_SaveRailcarReadFullTable(benchmark::State& state) {
    bench::Yard yard(PolicyOf(state));
    FillFullTable(yard);
    if (yard.InUseCount() != core::kRailVehicleCount) return state.SkipWithError("the table was not filled");
    WriteMeter meter(yard.Store());
    int number = 500000;
    for (auto _ : state) {
        state.PauseTiming();
        yard.clock.AdvanceMs(3000);
        const bench::Bytes tag = bench::RailcarTag(yard.Formats(), "BNCH", number++);
        meter.Start();
        state.ResumeTiming();

        yard.Read(tag);

        state.PauseTiming();
        meter.Stop();
        state.ResumeTiming();
    }
    if (yard.InUseCount() != core::kRailVehicleCount ||
        !yard.HasVehicleOf(bench::RailcarTag(yard.Formats(), "BNCH", number - 1))) {
        state.SkipWithError("the reads did not replace the oldest vehicles");
    }
    state.SetLabel(MethodName(state));
    state.SetItemsProcessed(state.iterations());
    meter.Report(state, true);
}
// The journal's run is long enough for several checkpoints of a full journal (one in about 1100 reads).
BENCHMARK(BM_SaveRailcarReadFullTable)->Arg(0)->Iterations(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRailcarReadFullTable)->Arg(1)->Iterations(500)->Unit(benchmark::kMillisecond);

// Watches: a burst of 100 railcar reads queued by the reader between two ticks and handled by one tick at
// a full table: one commit for the whole burst.
void BM_SaveBurstOf100Reads(benchmark::State& state) {
    bench::Yard yard(PolicyOf(state));
    FillFullTable(yard);
    if (yard.InUseCount() != core::kRailVehicleCount) return state.SkipWithError("the table was not filled");
    WriteMeter meter(yard.Store());
    int number = 600000;
    for (auto _ : state) {
        state.PauseTiming();
        yard.clock.AdvanceMs(3000);
        const int first = number;
        for (int i = 0; i < 100; ++i) {
            const bench::Bytes tag = bench::RailcarTag(yard.Formats(), "BRST", number++);
            if (!yard.Device().RawReads().AddMessageRFComm(
                    testsupport::DeviceFixture::RfRead(tag, platform::LocalStamp32(yard.clock)))) {
                return state.SkipWithError("the reader's queue did not take 100 reads");
            }
        }
        meter.Start();
        state.ResumeTiming();

        yard.Device().Tick();

        state.PauseTiming();
        meter.Stop();
        for (const int n : {first, number - 1}) {
            if (!yard.HasVehicleOf(bench::RailcarTag(yard.Formats(), "BRST", n))) {
                return state.SkipWithError("one tick did not handle the whole burst");
            }
        }
        state.ResumeTiming();
    }
    state.SetLabel(MethodName(state));
    state.SetItemsProcessed(state.iterations() * 100);
    meter.Report(state, true);
}
BENCHMARK(BM_SaveBurstOf100Reads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Watches: an hour of program time with nothing to do on a full table (the clean-up runs every five
// minutes and stores its time stamp). Target (journal): under 64 KB written to the data folder an hour.
void BM_SaveIdleHour(benchmark::State& state) {
    bench::Yard yard(PolicyOf(state));
    FillFullTable(yard);
    WriteMeter meter(yard.Store());
    // The first hour after the fill is left out: its first clean-up changes the track records (and so the
    // setup export) once; the hours measured are those of a program that has nothing left to do.
    for (int t = 0; t < 36000; ++t) {
        yard.clock.AdvanceMs(100);
        yard.Device().Tick();
    }
    for (auto _ : state) {
        meter.Start();
        for (int t = 0; t < 36000; ++t) {
            yard.clock.AdvanceMs(100);
            yard.Device().Tick();
        }
        meter.Stop();
    }
    state.SetLabel(MethodName(state));
    meter.Report(state, true);
}
BENCHMARK(BM_SaveIdleHour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The data files' own writes (the journal left out) between two points, as the store counts them.
struct DataFileMeter {
    explicit DataFileMeter(core::Store& store) : files_(store.GetJournaledFiles()), before_(files_.DataFileWrites()) {}
    void Report(benchmark::State& state, double reads) const {
        const core::DataFolderWrites after = files_.DataFileWrites();
        const core::DataFolderWrites all = files_.Writes();
        state.counters["data_file_bytes_per_read"] = static_cast<double>(after.bytes - before_.bytes) / reads;
        state.counters["data_file_flushes"] = static_cast<double>(after.flushes - before_.flushes);
        state.counters["whole_files"] = static_cast<double>(after.wholeFiles - before_.wholeFiles);
        state.counters["in_place_files"] = static_cast<double>(after.inPlaceFiles - before_.inPlaceFiles);
        state.counters["journal_bytes_per_read"] =
            static_cast<double>((all.bytes - after.bytes) - (allBefore_.bytes - before_.bytes)) / reads;
    }
    void StartAll() { allBefore_ = files_.Writes(); }

  private:
    core::JournaledFiles& files_;
    core::DataFolderWrites before_;
    core::DataFolderWrites allBefore_;
};

// Watches: the CPU a railcar read costs at a fill of the table of range(1) per mille (0, 50%, 99.5%, full),
// as a timer tick handles it with its saves and commit. Below a full table the vehicle the read adds is
// deleted again outside the timing, so that every read sees the same fill; at a full table the oldest
// vehicle makes room. Target (journal): at most 0.05 ms of CPU per read at every fill.
void BM_ReadCpuAtFill(benchmark::State& state) {
    const int count = static_cast<int>(state.range(1) * core::kRailVehicleCount / 1000);
    bench::Yard yard(PolicyOf(state));
    yard.StartTrack("A1");
    if (count > 0) bench::FillTracks(yard, count, 20, "A1");
    yard.clock.AdvanceMs(15000);
    yard.Device().Tick();
    if (yard.InUseCount() != count) return state.SkipWithError("the table was not filled");
    int number = 900000;
    for (auto _ : state) {
        state.PauseTiming();
        yard.clock.AdvanceMs(3000);
        const bench::Bytes tag = bench::RailcarTag(yard.Formats(), "FILL", number++);
        const int index = yard.LowestFreeIndex();
        state.ResumeTiming();

        yard.Read(tag);

        state.PauseTiming();
        if (index >= 0) {
            const core::SaveBatch batch(yard.Store().GetStoreFiles());
            if (yard.Store().GetVehicles().DeleteRailCarData(index, true) != 0) {
                return state.SkipWithError("the added vehicle could not be deleted");
            }
        }
        state.ResumeTiming();
    }
    if (yard.InUseCount() != count) state.SkipWithError("the fill changed");
    state.SetLabel(std::string(MethodName(state)) + ", " + std::to_string(count) + " vehicles");
}
BENCHMARK(BM_ReadCpuAtFill)
    ->ArgsProduct({{0}, {0, 500, 995, 1000}})
    ->Args({1, 995})
    ->Args({1, 1000})
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// Watches: the search for a vehicle's earlier record at a full table, as each railcar read makes it: for a
// vehicle the table holds (Arg 1) and for one it does not (Arg 0), with the table unchanged between
// searches but one record changed before each, as a read changes it.
void BM_FindEarlierRailCarFullTable(benchmark::State& state) {
    bench::Yard yard;
    FillFullTable(yard);
    if (yard.InUseCount() != core::kRailVehicleCount) return state.SkipWithError("the table was not filled");
    core::RailVehicles& vehicles = yard.Store().GetVehicles();
    // The fill's vehicles are "FILL" 100000 on; the decoder gives the initial as four characters.
    const core::RailVehicleRecord sample = vehicles.GetRailCarData(1000);
    const std::string id = tags::GetCarID(yard.Formats(), yard.Device().Diagnostics(), sample.tag);
    const std::string wanted = state.range(0) == 1 ? id : "NONE999999";
    int found = -2;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        core::RailVehicleRecord r = vehicles.GetRailCarData(step % 1000);
        r.recordTime -= 1;
        vehicles.UpdateRailCarData(step++ % 1000, r);
        state.ResumeTiming();
        found = tags::FindEarlierRailCar(vehicles, yard.Formats(), yard.Device().Diagnostics(), yard.clock, wanted, -1,
                                         false);
        benchmark::DoNotOptimize(found);
    }
    if ((state.range(0) == 1) != (found >= 0)) state.SkipWithError("the search found the wrong record");
    state.SetLabel(state.range(0) == 1 ? "a vehicle the table holds" : "a new vehicle");
}
BENCHMARK(BM_FindEarlierRailCarFullTable)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Watches: a clerk walking a track: 600 railcar reads, one every range(1) seconds of program time with the
// program's 100 ms ticks between them, from a table of 1900 vehicles (the first 100 reads add vehicles, the
// others replace the oldest), ending with the Quit. Target (journal): at most 512 bytes written to the data
// files themselves per read, at one read every 3 s and every 30 s; the journal's bytes beside them.
void BM_SaveWalkOf600Reads(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        bench::Yard yard(PolicyOf(state));
        yard.StartTrack("A1");
        bench::FillTracks(yard, 1900, 20, "A1");
        yard.clock.AdvanceMs(15000);
        yard.Device().Tick();
        if (yard.InUseCount() != 1900) return state.SkipWithError("the table was not filled");
        DataFileMeter meter(yard.Store());
        meter.StartAll();
        state.ResumeTiming();
        for (int read = 0; read < 600; ++read) {
            yard.Read(bench::RailcarTag(yard.Formats(), "WALK", 800000 + read));
            for (int t = 0; t < seconds * 10 - 1; ++t) {
                yard.clock.AdvanceMs(100);
                yard.Device().Tick();
            }
            yard.clock.AdvanceMs(100);
        }
        yard.Device().Quit();
        state.PauseTiming();
        if (yard.InUseCount() != core::kRailVehicleCount ||
            !yard.HasVehicleOf(bench::RailcarTag(yard.Formats(), "WALK", 800599))) {
            return state.SkipWithError("the reads did not fill the table and replace the oldest vehicles");
        }
        meter.Report(state, 600.0);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(MethodName(state)) + ", a read every " + std::to_string(seconds) + " s");
}
BENCHMARK(BM_SaveWalkOf600Reads)
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({0, 30})
    ->Args({1, 30})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Watches: one journal commit of a read's size (214 bytes) and its fdatasync, on a journal that grows with
// each commit (Arg 0) and on one given its room in advance (Arg 1): a commit within the room leaves the
// file's size alone, so the flush writes the group's block and not the file's size as well.
void BM_JournalCommit(benchmark::State& state) {
    testsupport::TempFolder dir;
    const bool room = state.range(0) == 1;
    core::JournalWriter writer((dir.Path() / "journal.ads").string(), room ? 320 * 1024 : 0);
    core::JournalGroupWriter group;
    group.AddChange("railcar.ads", 1874516, std::vector<core::ByteRange>{{1000, 166}}, std::string(166, 'r'));
    if (!writer.StartFresh(nullptr, 0)) return state.SkipWithError("no journal");
    for (auto _ : state) {
        if (writer.Size() > 256 * 1024) {
            state.PauseTiming();
            if (!writer.StartFresh(nullptr, writer.LastSequence())) return state.SkipWithError("no new journal");
            state.ResumeTiming();
        }
        if (!writer.Append(group)) return state.SkipWithError("the commit failed");
    }
    state.SetLabel(room ? "room in advance" : "growing");
    state.counters["file_length"] = static_cast<double>(writer.FileLength());
}
BENCHMARK(BM_JournalCommit)->Arg(0)->Arg(1)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The files of a full table as a program left them when it stopped without its quit: with the journal, a
// journal of at least 256 KB not yet checkpointed (the most a running program leaves).
struct StoppedFolder {
    testsupport::TempFolder dir;

    explicit StoppedFolder(core::SaveMethod method) {
        core::JournalPolicy policy;
        policy.method = method;
        policy.checkpointSize = 1u << 30;  // the journal grows past the size of a checkpoint
        bench::Yard yard(policy);
        FillFullTable(yard);
        int number = 700000;
        while (method == core::SaveMethod::Journal && yard.Store().GetJournaledFiles().JournalSize() < 256 * 1024) {
            yard.clock.AdvanceMs(3000);
            yard.Read(bench::RailcarTag(yard.Formats(), "JRNL", number++));
        }
        journalBytes = yard.Store().GetJournaledFiles().JournalSize();
        for (const auto& entry : std::filesystem::directory_iterator(yard.dir.Path())) {
            std::filesystem::copy(entry.path(), dir.Path() / entry.path().filename());
        }
    }
    std::uint64_t journalBytes = 0;
};

// Watches: the program's start-up load on the files of a full table; with the journal, after a stop that
// left a 256 KB journal, whose groups the load applies. Target: under 50 ms.
void BM_StartUpFullFiles(benchmark::State& state) {
    const core::JournalPolicy policy = PolicyOf(state);
    const StoppedFolder stopped(policy.method);
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::TempFolder run;
        for (const auto& entry : std::filesystem::directory_iterator(stopped.dir.Path())) {
            std::filesystem::copy(entry.path(), run.Path() / entry.path().filename());
        }
        auto env = std::make_unique<bench::StartEnvironment>();
        program::DeviceConfig config{run.Path(), core::DefaultOptionsRecord()};
        config.journal = policy;
        state.ResumeTiming();

        auto device = std::make_unique<program::Device>(env->Environment(), config);
        device->Start();

        state.PauseTiming();
        int inUse = 0;
        for (const core::RailVehicleRecord& r : device->Store().GetVehicles().RailCarTable()) inUse += r.inUse;
        if (inUse != core::kRailVehicleCount) state.SkipWithError("the start did not load the full table");
        device.reset();
        state.ResumeTiming();
    }
    state.SetLabel(MethodName(state));
    state.counters["journal_bytes"] = static_cast<double>(stopped.journalBytes);
}
BENCHMARK(BM_StartUpFullFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
