#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "office/office.h"
#include "platform/manual_clock.h"
#include "tests/support/temp_folder.h"

namespace officetest {

// The office program on a temp state folder (SQLite) and a fake clock, its receiving loop on a thread of
// its own from Run() until the fixture ends. The log lines are kept.
class RunningOffice {
  public:
    explicit RunningOffice(office::OfficeConfig config = Defaults()) : stop_(::eventfd(0, EFD_CLOEXEC)) {
        if (config.stateDir.empty()) config.stateDir = state.Path();
        office = std::make_unique<office::Office>(config, clock, [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            log_.push_back(line);
        });
    }
    ~RunningOffice() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
            thread_.join();
        }
        office->Stop();
        ::close(stop_);
    }
    static office::OfficeConfig Defaults() {
        office::OfficeConfig config;
        config.hostLink = "127.0.0.1:0";
        config.web.clear();
        return config;
    }
    // Starts the office without its loop: the test runs it (RunOnce), so that the fake clock decides.
    bool Start() {
        const platform::Status started = office->Start();
        if (!started.ok()) {
            std::lock_guard lock(mutex_);
            log_.push_back(std::string(started.message()));
        }
        return started.ok();
    }
    // Starts the office and its loop; false (with the reason in the log) when it would not start.
    bool Run() {
        if (!Start()) return false;
        thread_ = std::thread([this] {
            while (office->RunOnce(1000, stop_)) {
            }
        });
        return true;
    }
    std::vector<std::string> Log() {
        std::lock_guard lock(mutex_);
        return log_;
    }

    testsupport::TempFolder state;
    platform::ManualClock clock{platform::LocalTime{2025, 3, 21, 9, 5, 3}};
    std::unique_ptr<office::Office> office;

  private:
    int stop_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> log_;
};

}  // namespace officetest
