#pragma once

#include <atomic>

namespace platform {

// The device's power state request.
class Power {
  public:
    virtual ~Power() = default;
    // Asks for the full-power state so that the device does not fall idle.
    virtual void RequestFullPower() = 0;
};

// A desktop has no power states to request.
class NoPower final : public Power {
  public:
    void RequestFullPower() override {}
};

// Counts the requests (tests).
class RecordingPower final : public Power {
  public:
    void RequestFullPower() override { requests_.fetch_add(1); }
    int Requests() const { return requests_.load(); }

  private:
    std::atomic<int> requests_{0};
};

}  // namespace platform
