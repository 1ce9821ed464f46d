#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound.h"

namespace testsupport {

// Records the names played. Safe to use from several threads.
class RecordingSound final : public platform::Sound {
  public:
    void PlaySync(std::string_view name) override {
        std::lock_guard lock(mutex_);
        played_.emplace_back(name);
    }
    std::vector<std::string> Played() const {
        std::lock_guard lock(mutex_);
        return played_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> played_;
};

}  // namespace testsupport
