// The yard office's database: 10,000 reports of 50 cars received (each read into its rows and committed with
// a full sync before its sender is answered, as the host link's ACK waits for), one after the other and from
// 16 handhelds at once (whose reports share commits), and a car search over them, on SQLite in a temp folder.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "office/parse/parsed_report.h"
#include "office/store/migrations.h"
#include "office/store/report_store.h"
#include "office/store/sqlite_database.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kReports = 10000;
constexpr int kCarsPerReport = 50;
constexpr int kCarPool = 20000;  // each car is then in about 25 reports

// An EDI text as the handheld writes it: track "T<n>", 50 cars of the pool, the report's own sequence.
std::string EdiReport(int n, std::mt19937& random) {
    char line[512];
    std::string text;
    std::snprintf(line, sizeof line, "START,\"0001\",\"%02d/%02d/2024 %02d:%02d:%02d\",\"%04d\"\r\n", 1 + n % 12,
                  1 + n % 28, n % 24, n % 60, (n / 60) % 60, n % 10000);
    text += line;
    std::snprintf(line, sizeof line, "TRACK,\"T%d\",\"NORTH\",\"SPOT\"\r\n", n % 400);
    text += line;
    text += "USER,\"User 1\",\"User 2\",\"User 3\",\"User 4\",\"User 5\",\"User 6\",\"User 7\"\r\n";
    std::uniform_int_distribution<int> car(0, kCarPool - 1);
    for (int p = 1; p <= kCarsPerReport; ++p) {
        const int c = car(random);
        const char* initial = c % 3 == 0 ? "ABC " : (c % 3 == 1 ? "UP  " : "TTX ");
        std::snprintf(line, sizeof line,
                      "RAIL1,\"%d\",\"19\",\"%s\",\"%06d\",\"03/05/2024 08:15:00\",\"A%d\",\"%d\",\"No\",\"0\",\"58\","
                      "\"4\",\"2\",\"3\",\"M1\",\"\",\"OK\",\"C1\"\r\n",
                      p, initial, c, p % 10, p % 10 + 1);
        text += line;
        std::snprintf(line, sizeof line,
                      "RAIL2,\"%d\",\"19\",\"%s\",\"%06d\",\"u1\",\"\",\"\",\"\",\"\",\"\",\"u7\"\r\n", p, initial, c);
        text += line;
    }
    std::snprintf(line, sizeof line, "END,\"%d\"\r\n", 3 + 2 * kCarsPerReport);
    return text + line;
}

std::vector<std::string> Reports() {
    std::mt19937 random(7);
    std::vector<std::string> reports;
    reports.reserve(kReports);
    for (int n = 0; n < kReports; ++n) reports.push_back(EdiReport(n, random));
    return reports;
}

struct OfficeDatabase {
    OfficeDatabase() {
        platform::Status status;
        database = office::SqliteDatabase::Open(folder.Path() / "office.db", status);
        if (!database || !office::Migrate(*database, 0).ok()) std::abort();
        store = std::make_unique<office::ReportStore>(*database);
    }
    // Receives every report, each by itself, from `senders` threads at once (handhelds sending at the same
    // time); false when one was not stored.
    bool ReceiveAll(const std::vector<std::string>& reports, int senders = 1) {
        std::atomic<bool> allStored{true};
        std::vector<std::thread> threads;
        for (int t = 0; t < senders; ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t i = static_cast<std::size_t>(t); i < reports.size();
                     i += static_cast<std::size_t>(senders)) {
                    const office::ReceiveOutcome outcome =
                        store->Receive({"host link", "RDR" + std::to_string(t), "41", "r.txt",
                                        static_cast<std::int64_t>(i), reports[i]});
                    if (!outcome.status.ok() || outcome.repeat || !outcome.parseError.empty()) allStored = false;
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        return allStored;
    }
    testsupport::TempFolder folder;
    std::unique_ptr<office::SqlDatabase> database;
    std::unique_ptr<office::ReportStore> store;
};

void BM_OfficeReceive10000Reports(benchmark::State& state) {
    const std::vector<std::string> reports = Reports();
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<OfficeDatabase>();
        state.ResumeTiming();
        if (!database->ReceiveAll(reports, static_cast<int>(state.range(0)))) {
            state.SkipWithError("a report was not stored");
        }
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.counters["reports"] = kReports;
    state.counters["cars"] = kReports * kCarsPerReport;
}
// Arg: the handhelds sending at once (1: one report after the other, each its own commit).
BENCHMARK(BM_OfficeReceive10000Reports)
    ->ArgName("senders")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_OfficeCarSearch(benchmark::State& state) {
    static OfficeDatabase* filled = [] {
        auto* database = new OfficeDatabase();
        if (!database->ReceiveAll(Reports(), 16)) std::abort();
        return database;
    }();
    std::size_t found = 0;
    int n = 0;
    for (auto _ : state) {
        const int c = (n++ * 7919) % kCarPool;
        const char* initial = c % 3 == 0 ? "ABC" : (c % 3 == 1 ? "UP" : "TTX");
        found += filled->store->SearchCar(office::CarKey(initial, std::to_string(c))).size();
    }
    state.counters["sightings_per_search"] =
        benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OfficeCarSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
