#pragma once

#include <atomic>

#include "platform/power.h"

namespace testsupport {

// Counts the full-power requests. Safe to use from several threads.
class RecordingPower final : public platform::Power {
  public:
    void RequestFullPower() override { requests_.fetch_add(1); }
    int Requests() const { return requests_.load(); }

  private:
    std::atomic<int> requests_{0};
};

}  // namespace testsupport
