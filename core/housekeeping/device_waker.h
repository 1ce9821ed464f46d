#pragma once

#include "core/records/options_record.h"
#include "platform/power.h"

namespace core {

// Keeps the device awake after every tag read, trigger and scan. Both references must outlive the object.
class DeviceWaker {
  public:
    DeviceWaker(platform::Power& power, const OptionsRecord& options);

    // Asks the platform for the full-power state; does nothing when the edition's NoDeviceServices switch
    // is 1 (an edition without power-state services). Main thread and device threads alike.
    void WakeDevice();

  private:
    platform::Power& power_;
    const OptionsRecord& options_;
};

}  // namespace core
