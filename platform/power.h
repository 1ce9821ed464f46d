#pragma once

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

}  // namespace platform
