/*
 * Runs the reader program inside the test process and checks where its clock comes from. A time
 * server on the loopback address supplies a fixed time, which must reach the log and later stamps;
 * without a configured server no time is requested. The fixture writes the accounts file before it
 * starts the program, and the tests then advance time with waits and read the log after quitting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/reader/program.h"
#include "core/settings/editions.h"
#include "core/settings/maker_accounts.h"
#include "platform/files.h"
#include "tests/comm/loopback_time_server.h"
#include "tests/support/temp_folder.h"

namespace {

using commtest::LoopbackTimeServer;

// The zone of a test (the headless clock takes the machine's), restored afterwards.
class ScopedZone {
  public:
    explicit ScopedZone(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // Copied, because the pointer from getenv may become invalid once the variable is changed.
        if (had_) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        if (had_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            // An unset TZ is not the same as an empty one, so it is removed again.
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool had_ = false;
    std::string saved_;
};

struct ClockRun {
    explicit ClockRun(const std::string& accounts) {
        config.dataDir = temp.Path() / "data";
        config.options = core::OptionsForEdition(1);
        config.startTime = platform::LocalTime{2025, 3, 21, 9, 5, 3};
        platform::DataFolder folder(config.dataDir);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a constructor.
        EXPECT_TRUE(folder.Create());
        if (!accounts.empty()) {
            EXPECT_TRUE(platform::WriteFileAtomically(folder.PathOf(core::kMakerAccountsFileName), accounts));
        }
        program = std::make_unique<app::Program>(config, app::ProgramObserver{});
        EXPECT_TRUE(program->Start());
    }
    std::string Read(const std::string& name) const {
        return platform::ReadWholeFile((config.dataDir / name).string()).value_or("");
    }

    // Declared first and so destroyed last, after the program that uses the folder.
    testsupport::TempFolder temp;
    app::ProgramConfig config;
    std::unique_ptr<app::Program> program;
};

TEST(ReaderClockTest, TheInternetTimeSetsTheHeadlessClockAndWhatIsRecordedAfterwards) {
    // With this zone, local stamps equal the UTC time the server sends.
    const ScopedZone zone("UTC0");
    LoopbackTimeServer nist(LoopbackTimeServer::Mode::kAnswerAtOnce,
                            "\n60857 25-06-12 14:03:27 50 0 0 611.2 UTC(NIST) * \n");
    // The internet clock update is the setup's default clock source.
    ClockRun run("nist_time_server = 127.0.0.1:" + std::to_string(nist.port()) + "\n");
    run.program->Wait(11'000);
    EXPECT_EQ(nist.Connections(), 0) << "the clock requests start every 12 seconds";
    // The total is now 13 seconds, past the first request at 12 and before a second one at 24.
    run.program->Wait(2'000);
    EXPECT_EQ(nist.Connections(), 1);
    run.program->Quit();
    const std::string maint = run.Read("maint log.txt");
    EXPECT_NE(maint.find("  System clock set to 06/12/2025 14:03:27 UTC\r\n"), std::string::npos) << maint;
    // Everything stamped afterwards carries the time received.
    const std::size_t closed = maint.find("  Program closed");
    ASSERT_NE(closed, std::string::npos);
    // The stamp is the 19 characters before the match. Comparing 16 leaves out the seconds, which
    // may have moved on.
    EXPECT_EQ(maint.substr(closed - 19, 16), "06/12/2025 14:03");
}

TEST(ReaderClockTest, AHeadlessRunAsksNoInternetTimeServerThatItWasNotGiven) {
    ClockRun run("");
    // Long enough for two request times, at 12 and 24 seconds.
    run.program->Wait(30'000);
    run.program->Quit();
    const std::string maint = run.Read("maint log.txt");
    EXPECT_EQ(maint.find("internet time"), std::string::npos) << maint;
    EXPECT_EQ(maint.find("System clock"), std::string::npos) << maint;
}

}  // namespace
