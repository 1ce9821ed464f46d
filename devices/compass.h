#pragma once

#include <cstdint>

#include "core/logs/diagnostics.h"
#include "inventory/compass_port.h"
#include "platform/compass_api.h"

namespace devices {

// The last compass reading and whether the compass is switched on.
struct CompassReading {
    int heading = -1;              // whole degrees 0-359, -1 when the compass gave none
    std::uint8_t compassOpen = 0;  // 1 between CompassOn and CompassOff
};

// The handheld's compass as the track inventories use it: switched on when two track inventories run,
// read at every vehicle tag while they do, switched off when two-track operation ends and at quit. Each
// step is written to the communication log ("Compass" channel, received). API failures are not detected:
// only the heading counts. User-interface thread only; both references must outlive the object.
class Compass final : public inventory::CompassPort {
  public:
    Compass(platform::CompassApi& api, core::Diagnostics& diagnostics);

    // Open, then connect with the value the open gave; "Compass opened". Also when already open.
    void CompassOn() override;
    // Only when open: disconnect, then close with the value the disconnect gave; "Compass closed".
    void CompassOff() override;
    // "Heading = %d degrees" or "No heading".
    int ReadCompassHeading() override;

    CompassReading GetCompassReading() const { return reading_; }

  private:
    platform::CompassApi& api_;
    core::Diagnostics& diagnostics_;
    CompassReading reading_;
};

}  // namespace devices
