#include "devices/compass.h"

#include <cstdio>

namespace devices {

Compass::Compass(platform::CompassApi& api, core::Diagnostics& diagnostics) : api_(api), diagnostics_(diagnostics) {}

void Compass::CompassOn() {
    const int handle = api_.Open();
    (void)api_.Connect(handle);  // a compass that did not connect gives no heading, which is logged per read
    diagnostics_.WriteCommLog(core::kCommCompass, core::kCommReceived, "Compass opened");
    reading_.compassOpen = 1;
}

void Compass::CompassOff() {
    if (reading_.compassOpen != 1) return;
    const int handle = api_.Disconnect();
    (void)api_.Close(handle);  // switched off whatever the device answers
    diagnostics_.WriteCommLog(core::kCommCompass, core::kCommReceived, "Compass closed");
    reading_.compassOpen = 0;
}

int Compass::ReadCompassHeading() {
    reading_.heading = -1;
    int heading = -1;
    (void)api_.GetCalibratedHeading(&heading);  // a failed read leaves -1: "No heading" below
    // A device value outside a circle is no heading.
    reading_.heading = heading >= 0 && heading < 360 ? heading : -1;
    if (reading_.heading == -1) {
        diagnostics_.WriteCommLog(core::kCommCompass, core::kCommReceived, "No heading");
    } else {
        char line[48];
        std::snprintf(line, sizeof line, "Heading = %d degrees", reading_.heading);
        diagnostics_.WriteCommLog(core::kCommCompass, core::kCommReceived, line);
    }
    return reading_.heading;
}

}  // namespace devices
