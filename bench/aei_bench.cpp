// aei-bench: the speed and memory targets of the reader, measured on real parts (data files with fsync in a
// folder under /tmp). Run with scripts/bench.sh; the test suite never runs it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/reader/program.h"
#include "app/reader/script.h"
#include "app/reader/transcript.h"
#include "bench/bench_fixture.h"
#include "core/housekeeping/housekeeping.h"
#include "core/store/store.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"

namespace {

// Counts every heap allocation of the process, so that a benchmark can show that a path allocates nothing.
// operator new is process-wide by nature; this counter is the benchmark's only shared state.
std::atomic<long> allocationCount{0};

long Allocations() { return allocationCount.load(std::memory_order_relaxed); }

long MaxRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Decodes one read of the given tag in a loop. Target: microseconds per read and no allocation at all (the
// intake decodes every read of a trigger pull on the main thread).
void DecodeLoop(benchmark::State& state, const bench::Bytes& tag) {
    bench::Yard yard;
    if (tag.empty()) return state.SkipWithError("the tag could not be encoded");
    core::DecodedTagRecord record{};
    const long before = Allocations();
    for (auto _ : state) {
        const int kind = yard.Device().Decoder().DecodeTagData(tag.data(), record, tags::kEncodingSixBitBytes,
                                                               static_cast<int>(tag.size()));
        benchmark::DoNotOptimize(kind);
        benchmark::DoNotOptimize(record);
    }
    const long allocations = Allocations() - before;
    state.counters["allocs_per_read"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tag.size()));
    if (allocations != 0) state.SkipWithError("DecodeTagData allocated memory");
}

// Watches: a railcar read (encoding 4) decodes in microseconds without allocating.
void BM_DecodeRailcarRead(benchmark::State& state) {
    bench::Yard parts;
    DecodeLoop(state, bench::RailcarTag(parts.Formats(), "UP  ", 12345));
}
BENCHMARK(BM_DecodeRailcarRead);

// Watches: a dynamic locomotive read (format code 37, two frames) decodes in microseconds without allocating.
void BM_DecodeDynamicLocomotiveRead(benchmark::State& state) {
    bench::Yard parts;
    const int slot = parts.Formats().FindFormatByName("Locomotive Dynamic");
    if (slot < 0) return state.SkipWithError("no \"Locomotive Dynamic\" format");
    DecodeLoop(state,
               bench::EncodedTag(
                   parts.Formats(), slot,
                   {{"Equipment Initial", "BNSF"}, {"Locomotive Number", "4721"}, {tags::kFrameFieldName, "1"}}));
}
BENCHMARK(BM_DecodeDynamicLocomotiveRead);

// Watches: the per-read cost a clerk feels on a nearly full table. One railcar read on the active track with
// 1990 vehicles on 21 tracks: queued, decoded, dispatched to the inventory handlers (search for an earlier
// record, append to the track) and "railcar.ads" written with fsync, all inside one save batch as a timer
// tick runs it. The new vehicle is deleted again outside the timing so that every read sees 1990 vehicles.
void BM_VehicleReadNearlyFullTable(benchmark::State& state) {
    bench::Yard yard;
    yard.StartTrack("A1");
    bench::FillTracks(yard, 1980, 20, "A1");
    {
        const core::SaveBatch batch(yard.Store().GetStoreFiles());
        for (int i = 0; i < 10; ++i) yard.AddVehicle(200000 + i, "A1", 3600);
    }
    if (yard.InUseCount() != 1990) return state.SkipWithError("the table was not filled");

    int number = 500000;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int index = yard.LowestFreeIndex();
        yard.clock.AdvanceMs(3000);
        const bench::Bytes tag = bench::RailcarTag(yard.Formats(), "BNCH", number++);
        const long before = Allocations();
        state.ResumeTiming();

        yard.Read(tag);

        state.PauseTiming();
        allocations += Allocations() - before;
        const core::RailVehicleRecord added = yard.Store().GetVehicles().GetRailCarData(index);
        if (index < 0 || added.inUse != 1 || core::TextOf(added.track) != "A1") {
            state.SkipWithError("the read did not add a vehicle to the active track");
            break;
        }
        {
            const core::SaveBatch batch(yard.Store().GetStoreFiles());
            (void)yard.Store().GetVehicles().DeleteRailCarData(index, true);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["railcar_ads_bytes"] = static_cast<double>(yard.FileSize("railcar.ads"));
    state.counters["allocs_per_read"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VehicleReadNearlyFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// Watches: one program-level read through the script API on the whole headless program (the simulated
// reader's thread, the window timer's ticks with their save batch). The table grows to full and then the
// oldest vehicle makes room for each new one. Also shows the process's resident memory with a program up.
void BM_ProgramScriptRead(benchmark::State& state) {
    testsupport::TempFolder dir;
    bench::TagTexts texts;
    app::ProgramConfig config;
    config.dataDir = dir.Path() / "data";
    config.options = core::DefaultOptionsRecord();
    config.startTime = platform::LocalTime{2025, 3, 21, 9, 5, 3};
    app::ProgramObserver observer;
    observer.box = [](const testsupport::ScriptedShell::Box&) {};
    observer.dialog = [](const testsupport::ScriptedShell::Dialog&) {};
    observer.screen = [](int) {};
    observer.sound = [](std::string_view) {};
    app::Program program(config, std::move(observer));
    if (!program.Start()) return state.SkipWithError("the program did not start");
    std::ostringstream out;
    app::Transcript transcript(out);
    app::ScriptRunner runner(program, transcript);
    (void)runner.RunLine("read \"TRKS01A1\"", 1);

    int number = 300000;
    int line = 2;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string command = "read hex:" + texts.RailcarHex("PROG", number++);
        out.str("");
        state.ResumeTiming();
        if (!runner.RunLine(command, line++)) {
            state.SkipWithError("the script ended");
            break;
        }
    }
    // Every read was handled (no error or warning line) and the last one is the displayed vehicle.
    const std::string transcriptText = out.str();
    out.str("");
    (void)runner.RunLine("state", line);
    if (transcriptText.find("error") != std::string::npos || transcriptText.find("warning") != std::string::npos) {
        state.SkipWithError(transcriptText.c_str());
    } else if (state.iterations() > 0 && out.str().find(std::to_string(number - 1)) == std::string::npos) {
        state.SkipWithError("the last read is not the displayed vehicle");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["max_rss_kib"] = static_cast<double>(MaxRssKib());
}
BENCHMARK(BM_ProgramScriptRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Watches: a week of program time in one script wait (the longest one allowed) on the whole headless
// program with nothing to do: the idle ticks are left out, while the housekeeping still runs every five
// minutes of program time.
void BM_ProgramWaitAWeek(benchmark::State& state) {
    testsupport::TempFolder dir;
    app::ProgramConfig config;
    config.dataDir = dir.Path() / "data";
    config.options = core::DefaultOptionsRecord();
    config.startTime = platform::LocalTime{2025, 3, 21, 9, 5, 3};
    app::ProgramObserver observer;
    observer.box = [](const testsupport::ScriptedShell::Box&) {};
    observer.dialog = [](const testsupport::ScriptedShell::Dialog&) {};
    observer.screen = [](int) {};
    observer.sound = [](std::string_view) {};
    app::Program program(config, std::move(observer));
    if (!program.Start()) return state.SkipWithError("the program did not start");
    std::ostringstream out;
    app::Transcript transcript(out);
    app::ScriptRunner runner(program, transcript);
    int line = 1;
    for (auto _ : state) {
        if (!runner.RunLine("wait 604800", line++)) {
            state.SkipWithError("the script ended");
            break;
        }
    }
    if (!out.str().empty()) state.SkipWithError(out.str().c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProgramWaitAWeek)->Unit(benchmark::kMillisecond)->UseRealTime();

// A yard with a full table: 2000 vehicles on 20 tracks.
void FillFullTable(bench::Yard& yard) {
    yard.StartTrack("A1");
    bench::FillTracks(yard, core::kRailVehicleCount, 20, "A1");
}

// Watches: the save a vehicle change ends in at a full table (a field edited; the timer tick that follows
// saves the vehicle file and commits): the changed record goes to the journal, not the whole file.
void BM_SaveRailCarFile(benchmark::State& state) {
    bench::Yard yard;
    FillFullTable(yard);
    if (yard.InUseCount() != core::kRailVehicleCount) return state.SkipWithError("the table was not filled");
    core::RailVehicles& vehicles = yard.Store().GetVehicles();
    const core::DataFolderWrites before = yard.Store().GetJournaledFiles().Writes();
    int edit = 0;
    for (auto _ : state) {
        const int index = edit % core::kRailVehicleCount;
        core::RailVehicleRecord record = vehicles.GetRailCarData(index);
        // Each pass over the table gives every vehicle the other text.
        core::SetText(record.fields[core::kFieldStatus],
                      (edit / core::kRailVehicleCount) % 2 == 0 ? "BAD ORDER" : "OK");
        vehicles.UpdateRailCarData(index, record);
        yard.Device().Tick();
        ++edit;
    }
    const core::DataFolderWrites after = yard.Store().GetJournaledFiles().Writes();
    state.counters["railcar_ads_bytes"] = static_cast<double>(yard.FileSize("railcar.ads"));
    state.counters["data_bytes"] =
        benchmark::Counter(static_cast<double>(after.bytes - before.bytes), benchmark::Counter::kAvgIterations);
    state.counters["flushes"] =
        benchmark::Counter(static_cast<double>(after.flushes - before.flushes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveRailCarFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Watches: the atomic write of the settings file with the setup export, saved after every track change.
void BM_SaveOptionFile(benchmark::State& state) {
    bench::Yard yard;
    FillFullTable(yard);
    const std::string name(yard.Store().OptionFileName());
    for (auto _ : state) yard.Store().GetStoreFiles().SaveOptionFile();
    const std::uintmax_t size = yard.FileSize(name);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.counters["option_file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SaveOptionFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Watches: the start-up load of a full vehicle file with its checks and the link repair.
void BM_LoadRailCarFile(benchmark::State& state) {
    bench::Yard yard;
    FillFullTable(yard);
    yard.Store().GetStoreFiles().SaveRailCarFile();
    for (auto _ : state) yard.Loads().LoadRailCarFile();
    if (yard.InUseCount() != core::kRailVehicleCount) return state.SkipWithError("the load lost vehicles");
    const std::uintmax_t size = yard.FileSize("railcar.ads");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.counters["railcar_ads_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LoadRailCarFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Watches: a housekeeping run on a full table of which a third ages out (on tracks 31 days old, off tracks 4
// days old), as the program's tick runs it: each delete asks for a vehicle file save, and the run's save
// batch writes the file once. The table is restored from its file outside the timing.
void BM_CleanUp(benchmark::State& state) {
    bench::Yard yard;
    yard.StartTrack("A1");
    {
        const core::SaveBatch batch(yard.Store().GetStoreFiles());
        for (int t = 1; t <= 20; ++t) {
            char name[8];
            std::snprintf(name, sizeof name, "T%02d", t);
            (void)yard.EnsureTrack(name, "A1");
        }
        for (int i = 0; i < core::kRailVehicleCount; ++i) {
            char track[8];
            std::snprintf(track, sizeof track, "T%02d", i % 20 + 1);
            switch (i % 6) {
                case 0:
                    yard.AddVehicle(100000 + i, track, 31 * 86400);
                    break;
                case 3:
                    yard.AddVehicle(100000 + i, "", 4 * 86400);
                    break;
                case 5:
                    yard.AddVehicle(100000 + i, "", 3600);
                    break;
                default:
                    yard.AddVehicle(100000 + i, track, 3600);
                    break;
            }
        }
    }
    if (yard.InUseCount() != core::kRailVehicleCount) return state.SkipWithError("the table was not filled");
    const std::filesystem::path file = yard.dir.Path() / "railcar.ads";
    const std::string image = ReadBytes(file);
    core::Housekeeping& housekeeping = yard.Device().Housekeeping();

    long deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!WriteBytes(file, image)) {
            state.SkipWithError("cannot restore the vehicle file");
            break;
        }
        yard.Loads().LoadRailCarFile();
        yard.clock.AdvanceMs(61000);  // past the once-a-minute gate
        state.ResumeTiming();

        {
            const core::SaveBatch batch(yard.Store().GetStoreFiles());
            housekeeping.CleanUp();
        }

        state.PauseTiming();
        deleted += core::kRailVehicleCount - yard.InUseCount();
        state.ResumeTiming();
    }
    state.counters["vehicles_deleted"] =
        benchmark::Counter(static_cast<double>(deleted), benchmark::Counter::kAvgIterations);
    if (state.iterations() > 0 && deleted == 0) state.SkipWithError("no vehicle aged out");
}
BENCHMARK(BM_CleanUp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The replacements pair malloc with free; GCC sees only the new/free pair once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Peak memory (max RSS of the process): %ld KiB\n", MaxRssKib());
    return 0;
}
