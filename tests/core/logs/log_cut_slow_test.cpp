// Writer threads keep appending to the comm and maintenance logs while the housekeeping cuts them: no
// line may be lost or torn.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/housekeeping/housekeeping.h"
#include "core/logs/log_cutter.h"
#include "core/queues/output_queue.h"
#include "tests/support/regex_text.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

constexpr int kCommWriters = 3;
constexpr int kRounds = 3;
constexpr int kLinesBetween = 20;  // each writer writes at least this many lines before and after each cut

std::string Number(int n) {
    std::string text = std::to_string(n);
    return std::string(6 - text.size(), '0') + text;
}

// 100-byte lines "prefill L000000 qqq...\r\n" making up more than the limit.
std::string Prefill() {
    std::string log;
    for (int n = 0; log.size() <= kLargeLogLimit.limit + 10000; ++n) {
        std::string line = "prefill L" + Number(n) + " ";
        line.resize(98, 'q');
        log += line + "\r\n";
    }
    return log;
}

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// Splits a log into its lines; fails the test for bytes after the last "\r\n" or a lone "\r" or "\n".
std::vector<std::string> WholeLines(const std::string& log, const char* what) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << what << ": unfinished last line: " << log.substr(start);
            break;
        }
        std::string line = log.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << what << ": torn line: " << line;
        lines.push_back(std::move(line));
        start = end + 2;
    }
    return lines;
}

// The numbers a writer's lines carry must run without a gap up to the last line it wrote.
void ExpectUnbroken(const std::vector<int>& numbers, int written, const std::string& writer) {
    ASSERT_FALSE(numbers.empty()) << writer;
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << writer << ": lines lost after L" << numbers[i - 1];
    }
    EXPECT_EQ(numbers.back(), written - 1) << writer;
}

TEST(LogCutSlowTest, WritersLoseNoLineWhileTheLogsAreCut) {
    auto store = std::make_unique<testsupport::TrackStoreFixture>();
    auto queue = std::make_unique<OutputQueue>(store->diag, store->clock);
    Housekeeping housekeeping(store->diag, store->folder, store->clock, *store->settings, *queue, *store->vehicles);
    const std::string commPath = store->folder.PathOf("comm log.txt");
    const std::string maintPath = store->folder.PathOf("maint log.txt");
    const std::string prefill = Prefill();
    std::ofstream(commPath, std::ios::binary) << prefill;
    std::ofstream(maintPath, std::ios::binary) << prefill;

    std::atomic<bool> stop{false};
    std::array<std::atomic<int>, kCommWriters + 1> written{};  // the last one writes the maintenance log
    std::vector<std::thread> writers;
    for (int w = 0; w <= kCommWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string padding(40, 'p');
            for (int n = 0; !stop.load(); ++n) {
                if (w < kCommWriters) {
                    store->diag.WriteCommLog(kCommTcpIp, kCommSent,
                                             "W" + std::to_string(w) + " L" + Number(n) + " " + padding);
                } else {
                    store->diag.WriteMaintLog("M L" + Number(n) + " " + padding);
                }
                written[w].store(n + 1);
            }
        });
    }
    // Waits (without a time limit: the writers never stop by themselves) until every writer has written
    // `lines` more lines than it had at the start and both logs are over their limit when asked.
    auto waitFor = [&](int lines, bool overLimit) {
        std::array<int, kCommWriters + 1> from{};
        for (int w = 0; w <= kCommWriters; ++w) from[w] = written[w].load();
        for (;;) {
            bool ready = true;
            for (int w = 0; w <= kCommWriters; ++w) ready = ready && written[w].load() >= from[w] + lines;
            if (overLimit) {
                ready = ready && SizeOf(commPath) > kLargeLogLimit.limit && SizeOf(maintPath) > kLargeLogLimit.limit;
            }
            if (ready) return;
            std::this_thread::yield();
        }
    };

    for (int round = 0; round < kRounds; ++round) {
        waitFor(kLinesBetween, true);
        store->clock.AdvanceMs(60000);
        housekeeping.CleanUp();
        // Both logs were cut in this round: the maintenance log holds the two lines with this round's stamp.
        const platform::LocalTime t = store->clock.NowLocal();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d  ", t.month, t.day, t.year, t.hour, t.minute,
                      t.second);
        const std::string maint = platform::ReadWholeFile(maintPath).value_or("");
        for (const char* log : {"comm", "maint"}) {
            const std::string line = std::string(stamp) + "\"" + log + " log.txt\" file reduced in size\r\n";
            EXPECT_NE(maint.find(line), std::string::npos) << "round " << round << ": " << line;
        }
    }
    waitFor(kLinesBetween, false);
    stop.store(true);
    for (std::thread& t : writers) t.join();

    const std::string commLine(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d T \(TCP/IP\) W(\d) L(\d{6}) p{40})");
    const std::string maintLine(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d  M L(\d{6}) p{40})");
    const std::string maintCut(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d  "(comm|maint) log.txt" file reduced in size)");
    const std::string prefillLine(R"(prefill L\d{6} q{82})");

    std::array<std::vector<int>, kCommWriters> commNumbers;
    for (const std::string& line : WholeLines(platform::ReadWholeFile(commPath).value_or(""), "comm log")) {
        std::vector<std::string> m;
        if (testsupport::RegexMatch(line, commLine, &m)) {
            commNumbers[std::stoi(m[1])].push_back(std::stoi(m[2]));
        } else if (!testsupport::RegexMatch(line, prefillLine)) {
            ADD_FAILURE() << "comm log: unexpected line: " << line;
        }
    }
    for (int w = 0; w < kCommWriters; ++w) ExpectUnbroken(commNumbers[w], written[w].load(), "W" + std::to_string(w));

    std::vector<int> maintNumbers;
    for (const std::string& line : WholeLines(platform::ReadWholeFile(maintPath).value_or(""), "maint log")) {
        std::vector<std::string> m;
        if (testsupport::RegexMatch(line, maintLine, &m)) {
            maintNumbers.push_back(std::stoi(m[1]));
        } else if (!testsupport::RegexMatch(line, maintCut) && !testsupport::RegexMatch(line, prefillLine)) {
            ADD_FAILURE() << "maint log: unexpected line: " << line;
        }
    }
    ExpectUnbroken(maintNumbers, written[kCommWriters].load(), "M");
}

}  // namespace
}  // namespace core
