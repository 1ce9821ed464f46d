#pragma once

namespace inventory {

// The compass as the track inventories use it. The device layer implements it; the program's wiring
// plugs it in. User-interface thread only.
class CompassPort {
  public:
    virtual ~CompassPort() = default;

    // Opens and connects the compass. Called each time two-track operation is entered, also when it is
    // already open.
    virtual void CompassOn() = 0;
    // Disconnects and closes the compass; does nothing when it is not open.
    virtual void CompassOff() = 0;
    // One heading read: whole degrees 0-359, or -1 when the compass gives none. Does not wait or retry.
    virtual int ReadCompassHeading() = 0;
};

}  // namespace inventory
