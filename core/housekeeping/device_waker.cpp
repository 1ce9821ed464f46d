/*
 * Requests full power for each wake, rereading the options so a changed switch counts immediately.
 */
#include "core/housekeeping/device_waker.h"

namespace core {

DeviceWaker::DeviceWaker(platform::Power& power, const OptionsRecord& options) : power_(power), options_(options) {}

void DeviceWaker::WakeDevice() {
    if (options_.NoDeviceServices == 1) return;
    power_.RequestFullPower();
}

}  // namespace core
